#pragma once
#include <string>

#include "game/support/CourtScene.h"
#include "game/support/StaffScene.h"

namespace gametest {

// The court scene with both upgrade stations and a player who carries:
//   the restaurant station "Upgrades" at (10, 0, 0), volume x 8.5…11.5, its canvas "UpgradeCanvas" with rows
//   "UpgradeCanvas/Row<k>" (a button, the price label "Price" inside), the hint "UpgradeCanvas/Hint";
//   prices: carry {0, 100, 200}, collect {50, 150}, line {80}, VIP {60, 120}, rows 4…7 {10}, {10}, {}, {10},
//   eat {70}, walk {90};
//   the staff station "Staff" at (-10, 0, 0), canvas "StaffCanvas", rows "StaffCanvas/Row<k>", hires
//   {100, 200, 300, 400, 500}, capacity {50, 60}, speed {70}; four bots "Bot0"…"Bot3" far off at z = 20;
//   a truck line (CourtScene's addTruck) and a failed purchase's notice template "no-money".
// `sceneIndex` is the stations' scene number.
json upgradeScene(int sceneIndex = 0);
json upgradeTemplates();

// The player steps onto a station (triggers see it in the next frame).
inline const eng::Vec3 kAtRestaurant{10, 0, 0}, kAtStaff{-10, 0, 0}, kAway{0, 0, -6};

}  // namespace gametest
