#pragma once
#include <string>

#include "game/support/GameFixture.h"
#include "game/support/MoneyScene.h"

namespace gametest {

// The money scene with the spawner (the game's customer templates, spawning at "Entrance" (0, 0, -10)),
// the staff registry, and a path parent "Paths/NAME" per call of addPath.
json courtScene(int vipRatio = 3);

std::string addPath(json& scene, const std::string& name, const std::vector<eng::Vec3>& points);

// A table at (x, 0, z) with `seats` seats (left and right, then front and back), each with its own paths
// from the entrance and out to (x, 0, -12); shown unless `hidden`. Its pile is the scene's "Pile".
void addTable(json& scene, const std::string& name, float x, float z, int seats,
              const std::string& meal = "Hotdog", bool hidden = false);

// A hamburger truck "Truck" whose line holds `places` places along -z from (8, 0, 4), a station "Grill"
// that the test stocks itself (no template to cook), and its pile "TruckPile".
void addTruck(json& scene, int places, std::vector<int> capacity = {3, 4, 5});

}  // namespace gametest
