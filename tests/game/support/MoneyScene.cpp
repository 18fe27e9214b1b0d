/*
 * Builds a money scene as one JSON value: a fixed part parsed from text, then a pile whose
 * dimensions come from the caller. The registry ties the parts together by name, so the paths it
 * holds to the canvas, the wallet and the amount label must match the objects declared after it.
 */
#include "game/support/MoneyScene.h"

namespace gametest {

json moneyScene(int width, int length, int height) {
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
    // Added apart from the parsed text because its three sizes are arguments; they are passed on
    // unchecked. The collider reaches 1.5 from the origin, while the player's box, centred at z
    // -6, ends at -5.6, so the two do not overlap at the start.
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

}  // namespace gametest
