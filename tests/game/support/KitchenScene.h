/*
 * Builds the JSON for a kitchen scene and the template it needs, and can put items on the player's
 * back before loading. kitchenScene assembles the carrier, three stations made by stationObject, a
 * box container and a counter; the parts refer to each other by object name or slash path, so
 * renaming an object means changing the strings that point at it. holdItems edits a finished scene
 * in place, so it belongs after kitchenScene and before the load.
 */
#pragma once
#include <string>

#include "game/support/GameFixture.h"

namespace gametest {

// A small kitchen for the carry-stack tests, far enough apart that no two volumes touch: the carrier
// "Player" (with a mover reading the joystick input) stands in none of them at the start.
//   HotDog station at (0, 0, 0), volume x/z −2…2          Boxes (supply-box station) at (10, 0, 0)
//   Container (4 box places) at (−10, 0, 0)                Pizza station fed by Container at (−10, 0, 10)
//   Counter (serving counter for hot dogs) at (0, 0, 10)   Player at (0, 0, −6)
inline json stationObject(const std::string& name, eng::Vec3 at, const std::string& meal,
                          const std::string& tmpl, int places) {
    // The three lists handed to the HotDogCreator run in parallel: entry i of each belongs to
    // place Pi, so they must keep the same length.
    json placeList = json::array(), info = json::array(), waiting = json::array(), children = json::array();
    for (int i = 0; i < places; ++i) {
        placeList.push_back(name + "/P" + std::to_string(i));
        info.push_back(0);
        waiting.push_back(nullptr);
        // Places run along x in steps of 0.6 from -0.6: three places lie at -0.6, 0 and 0.6, while
        // the sixth of the pizza station lies at 2.4, past the volume's edge at 2.
        children.push_back({{"name", "P" + std::to_string(i)}, {"position", {-0.6 + 0.6 * i, 1, 0.5}}});
    }
    children.push_back({{"name", "Spawn"}, {"position", {1, 1.2, 0}}});
    // The order of the two components matters: kitchenScene reaches the pizza station's
    // HotDogCreator as component 1.
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {4, 2, 4}}},
              {{"type", "HotDogCreator"},
               {"hotDogCreatePos", name + "/Spawn"},
               {"HotDogPlaces", placeList},
               {"HotDogPlaceInfo", info},
               {"waitingMeals", waiting},
               {"HotDog", tmpl},
               {"_mealType", meal}}}},
            {"children", children}};
}

// The capacity is the carrier's single carry level. It is not checked against the six slots built
// below; the default 5 leaves one slot spare.
inline json kitchenScene(int capacity = 5) {
    json slots = json::array(), slotPaths = json::array(), meals = json::array();
    for (int i = 0; i < 6; ++i) {
        // Slots climb by 0.25 from y 1, so S0 is the bottom at 1 and S5 the top at 2.25. Paths and
        // null meals are added in the same order, which holdItems relies on.
        slots.push_back({{"name", "S" + std::to_string(i)}, {"position", {0, 1 + 0.25 * i, -0.5}}});
        slotPaths.push_back("Player/Back/S" + std::to_string(i));
        meals.push_back(nullptr);
    }
    json icons = json::array(), iconPaths = json::array();
    for (int i = 0; i < 4; ++i) {
        icons.push_back({{"name", "I" + std::to_string(i)}, {"active", false}});
        iconPaths.push_back("Player/Bar/I" + std::to_string(i));
    }
    // The ground box is 1 high and centred at y -0.5, so its top is at y 0, where the player
    // stands. Its layer 6 is the one listed in the mover's groundAndObstacles, so the two numbers
    // change together.
    json scene = json::parse(R"({"objects": [
      {"name": "Main Camera", "position": [0, 10, -8.5], "rotation": [50, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Registry", "components": [
        {"type": "SceneData", "tableEatTimePerUpgrade": [2], "customerMoveSpeedPerUpgrade": [3],
         "VIPEatMoneyDropPerLevel": [10], "stuffMaxStack": [3], "stuffMoveSpeed": [3]},
        {"type": "SceneReferences", "moneyMoveCanvas": "Canvas", "HandFullImage": "notice"},
        {"type": "CommonFunctions"},
        {"type": "GameData"},
        {"type": "PlayerAIdatabase"}]},
      {"name": "Upgrades", "components": [{"type": "UpgradeController2", "SceneIndex": 0}]},
      {"name": "Ground", "layer": 6, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}]}
    ]})");
    json player = {{"name", "Player"},
                   {"tag", "Player"},
                   {"position", {0, 0, -6}},
                   {"components",
                    {{{"type", "BoxCollider"}, {"center", {0, 0.9, 0}}, {"size", {0.8, 1.8, 0.8}}},
                     {{"type", "CharacterMover"}, {"moveSpeed", 4}, {"groundAndObstacles", {6}}},
                     {{"type", "CharacterStackManager"},
                      {"StackPlaces", slotPaths},
                      {"FillBarInside", iconPaths},
                      {"stackMeals", meals},
                      {"carryCapacityPerUpgrade", {capacity}},
                      {"chargeSpeedPerUpgrade", {1}},
                      {"RealPlayer", true},
                      {"SupplyBoxGiving", 0.5},
                      {"hotDogTakeCanvas", "Player/Bar"},
                      {"hotDogTakeFillImage", "Player/Bar/Fill"}}}},
                   {"children",
                    {{{"name", "Back"}, {"children", slots}},
                     {{"name", "Bar"},
                      {"active", false},
                      {"components", {{{"type", "Canvas"}, {"renderMode", "WorldSpace"}}}},
                      {"children",
                       json::array({{{"name", "Fill"},
                                     {"components",
                                      {{{"type", "UIRect"}}, {{"type", "Image"}, {"fillAmount", 0}}}}}})}}}}};
    // Child 1 is Bar, so Back and Bar must keep their order. The icons go in before the push
    // below, because push_back stores a copy of player and later edits would not reach the scene.
    for (auto& i : icons) player["children"][1]["children"].push_back(i);
    scene["objects"].push_back(player);
    scene["objects"].push_back(stationObject("HotDog", {0, 0, 0}, "Hotdog", "hotdog", 3));
    scene["objects"].push_back(stationObject("Boxes", {10, 0, 0}, "SupplyBox", "supplybox", 3));
    json pizza = stationObject("Pizza", {-10, 0, 10}, "Pizza", "pizza", 6);
    pizza["components"][1]["_supplyBoxContainer"] = "Container";
    pizza["components"][1]["perBoxMealCount"] = 3;
    scene["objects"].push_back(pizza);
    scene["objects"].push_back(json::parse(R"(
      {"name": "Container", "tag": "SupplyBoxContainer", "position": [-10, 0, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]},
                      {"type": "SupplyBoxContainer", "boxPlaces": ["Container/C0", "Container/C1", "Container/C2", "Container/C3"]}],
       "children": [{"name": "C0", "position": [0, 0.2, 1]}, {"name": "C1", "position": [0, 0.6, 1]},
                    {"name": "C2", "position": [0, 1.0, 1]}, {"name": "C3", "position": [0, 1.4, 1]}]})"));
    scene["objects"].push_back(json::parse(R"(
      {"name": "Counter", "position": [0, 0, 10],
       "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]},
                      {"type": "ServingCounter", "_mealType": "Hotdog", "servingPlace": "Counter/Plate"}],
       "children": [{"name": "Plate", "position": [0, 0.8, 0]}]})"));
    return scene;
}

// The hand-full notice of the test kitchen stays where it is created, so notices can be counted.
inline json kitchenTemplates() {
    // The key must equal the HandFullImage value in kitchenScene's registry.
    return {{"notice", json::parse(R"({"name": "Notice", "components": [
        {"type": "UIRect"}, {"type": "Image"},
        {"type": "HandFullImageMove", "BG": "", "moveSpeed": 0, "currentAlpha": 1, "currentAlphaGoneSpeed": 0}]})")}};
}

// Items already on the carrier's back at the start: kinds by template name, bottom first.
inline void holdItems(json& scene, const std::vector<std::string>& templates) {
    // Both lookups return references, so the edits land in the caller's scene. Slots are found by
    // bare name, which works because only the player has objects called S0 to S5 here; a seventh
    // template would have no slot.
    json& stack = component(scene, "Player", "CharacterStackManager");
    for (size_t i = 0; i < templates.size(); ++i) {
        std::string slot = "S" + std::to_string(i);
        json& s = object(scene, slot);
        s["children"] = json::array({{{"name", "Held"}, {"template", templates[i]}}});
        stack["stackMeals"][i] = "Player/Back/" + slot + "/Held";
    }
    // Keeps the count in step with the filled entries: two templates give S0/Held and S1/Held,
    // four entries left null and a count of 2.
    stack["currentStack"] = int(templates.size());
}

}  // namespace gametest
