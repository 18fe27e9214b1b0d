#pragma once
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "game/core/SceneReferences.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyStackable.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/GameFixture.h"

namespace gametest {

// A small money scene: the registry with the wallet, the money canvas with the wallet's place at the top
// right, a pile at the origin (its volume x/z -1.5...1.5) and the player at (0, 0, -6), outside it.
json moneyScene(int width = 2, int length = 3, int height = 2);

// Saves that reached the file so far; the file is written in the background, so wait for it first.
inline std::uint64_t savesSoFar() {
    mc::SaveLoadSystem::waitForWrites();
    return eng::Application::filesWritten();
}

inline eng::Prefab templateNamed(const std::string& name) {
    return eng::Content::shared().loadTemplate(name);
}

// A bill made at `at` and sent to the pile, as a thrower sends one.
inline mc::MoneyStackable* sendBill(GameFixture& g, mc::MoneyCollectPlaces* pile, eng::Vec3 at) {
    eng::Object* o = g.world().Instantiate(templateNamed("bill"), at, eng::Quat(1, 0, 0, 0));
    auto* bill = o->GetComponent<mc::MoneyStackable>();
    bill->StartMove(pile);
    return bill;
}

// Moves the player; triggers see it in the next frame.
inline void putPlayer(GameFixture& g, eng::Vec3 at) { g.find("Player")->setPosition(at); }

}  // namespace gametest
