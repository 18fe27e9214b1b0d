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
inline json moneyScene(int width = 2, int length = 3, int height = 2) {
    json scene = json::parse(R"({"objects": [
      {"name": "Main Camera", "position": [0, 10, -8.5], "rotation": [50, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Registry", "components": [
        {"type": "SceneData", "tableEatTimePerUpgrade": [2], "customerMoveSpeedPerUpgrade": [3],
         "VIPEatMoneyDropPerLevel": [10], "sittingEatMoneyDropAmount": 5, "standEatMoneyDropAmount": 3},
        {"type": "SceneReferences", "moneyMoveCanvas": "MoneyCanvas", "moneyTargetMoveImage": "MoneyCanvas/Wallet",
         "moneyMoveImage": "money-image", "moneyMoveImage2": "money-image-out"},
        {"type": "CommonFunctions"},
        {"type": "GameData"},
        {"type": "PlayerMoneyData", "totalMoney": "MoneyCanvas/Wallet/Amount"}]},
      {"name": "Upgrades", "components": [{"type": "UpgradeController2", "SceneIndex": 0}]},
      {"name": "Ground", "layer": 6, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0, -6], "components": [
        {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.8, 1.8, 0.8]}]},
      {"name": "MoneyCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Wallet", "components": [{"type": "UIRect", "anchored": true, "anchor": [0.8, 0.9], "size": [200, 80]}],
         "children": [{"name": "Amount", "components": [{"type": "UIRect"}, {"type": "Text", "text": "?"}]}]}]}
    ]})");
    scene["objects"].push_back(
        {{"name", "Pile"},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {3, 2, 3}}},
           {{"type", "MoneyCollectPlaces"},
            {"width", width},
            {"length", length},
            {"height", height},
            {"model", "money-slot"}}}}});
    return scene;
}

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
