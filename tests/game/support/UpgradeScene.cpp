/*
 * Turns the court scene into one where upgrades can be bought: it sets the level tables, gives the
 * player a carry stack, rebuilds the restaurant station and adds a staff station, two button
 * canvases and four bots. A row number links the parts: stationCanvas binds method k to the button
 * of row k, and labels lists the price text of the same row. Method lists and label lists must
 * therefore keep the same rows in the same order.
 */
#include "game/support/UpgradeScene.h"

namespace gametest {

namespace {

// A canvas of `rows` buttons, each calling `methods[k]` on the station and holding its price label.
json stationCanvas(const std::string& name, const std::string& station, const std::string& type,
                   const std::vector<std::string>& methods) {
    json rows = json::array();
    // Rows go down by 150 from y 1700, so row 9 is at 350. The button stays component 1, since a
    // test reaches its onClick list by that index.
    for (size_t k = 0; k < methods.size(); ++k)
        rows.push_back({{"name", "Row" + std::to_string(k)},
                        {"position", {200, 1700 - 150.0 * k, 0}},
                        {"components",
                         {{{"type", "UIRect"}, {"size", {300, 120}}},
                          {{"type", "Button"},
                           {"onClick", {{{"target", station}, {"component", type}, {"method", methods[k]}}}}}}},
                        {"children",
                         {{{"name", "Price"}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}}}}}}}});
    rows.push_back({{"name", "Hint"}, {"components", {{{"type", "UIRect"}}, {{"type", "Image"}}}}});
    return {{"name", name}, {"components", {{{"type", "Canvas"}}}}, {"children", rows}};
}

// The row count must equal the number of methods given to stationCanvas, 10 and 3 here; otherwise
// a path names a row that does not exist or a row goes without a label.
json labels(const std::string& canvas, int rows) {
    json out = json::array();
    for (int k = 0; k < rows; ++k) out.push_back(canvas + "/Row" + std::to_string(k) + "/Price");
    return out;
}

}  // namespace

json upgradeScene(int sceneIndex) {
    json s = courtScene();
    json& data = component(s, "Registry", "SceneData");
    // Entry 0 is the level before any purchase, so each table is one longer than its price list:
    // two eat times for the one price 70, three VIP amounts for 60 and 120.
    data["tableEatTimePerUpgrade"] = {2, 1.5};
    data["customerMoveSpeedPerUpgrade"] = {3, 3.5};
    data["VIPEatMoneyDropPerLevel"] = {10, 12, 14};
    data["stuffMaxStack"] = {3, 4, 5};
    data["stuffMoveSpeed"] = {3, 3.5};
    addTruck(s, 5, {3, 4});

    // This reference, like restaurant below, points into the scene. Both are used up before the
    // next push onto the objects list, which can move its elements and leave such references
    // dangling.
    json& player = object(s, "Player");
    json slots = json::array(), slotPaths = json::array(), meals = json::array();
    for (int i = 0; i < 6; ++i) {
        slots.push_back({{"name", "S" + std::to_string(i)}, {"position", {0, 1 + 0.25 * i, -0.5}}});
        slotPaths.push_back("Player/Back/S" + std::to_string(i));
        meals.push_back(nullptr);
    }
    player["children"] = {{{"name", "Back"}, {"children", slots}}};
    player["components"].push_back({{"type", "CharacterStackManager"},
                                    {"StackPlaces", slotPaths},
                                    {"stackMeals", meals},
                                    {"carryCapacityPerUpgrade", {3, 4, 5, 6}},
                                    {"chargeSpeedPerUpgrade", {1, 0.9, 0.8}},
                                    {"RealPlayer", true}});
    player["components"].push_back({{"type", "PlayerUpgradeController"},
                                    {"upgradeInstantiateCanvas", "MoneyCanvas"},
                                    {"UpgradesOnPlayer", "upgrade-notice"}});

    json& restaurant = object(s, "Upgrades");
    restaurant["position"] = {10, 0, 0};
    // Replaces the whole component list, so the trigger box has to be listed along with the
    // controller. The carry row alone begins with a price of 0, and the empty list makes row 6
    // read MAX from the start.
    restaurant["components"] = {
        {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {3, 2, 3}}},
        {{"type", "UpgradeController2"},
         {"SceneIndex", sceneIndex},
         {"upgradeCanvas", "UpgradeCanvas"},
         {"notEnoughMoneyText", "no-money"},
         {"clickImage", "UpgradeCanvas/Hint"},
         {"allUpgrades", labels("UpgradeCanvas", 10)},
         {"characterCarryCapacityMoney", {0, 100, 200}},
         {"CollectChargeSpeedIncreaseMoney", {50, 150}},
         {"HotDogLineCapacityIncreaseMoney", {80}},
         {"VIPtipsMoney", {60, 120}},
         {"PizzaLineCapacityIncreaseMoney", {10}},
         {"HotDogTruckDecorationUpgradeMoney", {10}},
         {"HamburgerTruckDecorationUpgradeMoney", json::array()},
         {"PizzaTruckDecorationUpgradeMoney", {10}},
         {"CustomerEatSpeedIncreaseMoney", {70}},
         {"CustomerMoveSpeedIncreaseMoney", {90}}}};
    s["objects"].push_back(stationCanvas(
        "UpgradeCanvas", "Upgrades", "UpgradeController2",
        {"CharacterCarryCapacityIncrease", "CollectChargeSpeedIncrease", "HotDogLineCapacityIncrease",
         "VIPupgradeButton", "PizzaLineCapacityIncrease", "HotDogTruckDecorationUpgrade",
         "HamburgerTruckDecorationUpgrade", "PizzaTruckDecorationUpgrade", "CustomerEatSpeedIncrease",
         "CustomerMoveSpeedIncrease"}));

    s["objects"].push_back(
        {{"name", "Staff"},
         {"position", {-10, 0, 0}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {3, 2, 3}}},
           {{"type", "UpgradeController"},
            {"UpgradeCanvas", "StaffCanvas"},
            {"notEnoughMoneyText", "no-money"},
            {"allUpgrades", labels("StaffCanvas", 3)},
            {"HireStuffCosts", {100, 200, 300, 400, 500}},
            {"MaxCapacityCost", {50, 60}},
            {"StuffMoveSpeedCost", {70}}}}}});
    s["objects"].push_back(stationCanvas("StaffCanvas", "Staff", "UpgradeController",
                                         {"EnableHotDogAI", "IncreaseMaxCapacity", "IncreaseMoveSpeed"}));
    s["objects"].back()["active"] = false;  // the staff station only shows it
    json list = json::array();
    // The bots stand at x -6, -2, 2 and 6. Their tables stay empty, so MovePaths holds just the
    // Hold point, and their order in the list matches botIndex.
    for (int i = 0; i < 4; ++i) {
        std::string name = "Bot" + std::to_string(i);
        float x = -6.0f + 4.0f * float(i);
        addBot(s, name, i, {.middle = {x, 0, 16}, .station = {x, 0, 18}, .hold = {x, 0, 20}});
        list.push_back(name);
    }
    component(s, "Registry", "PlayerAIdatabase")["AllPlayerAIlist"] = list;
    return s;
}

json upgradeTemplates() {
    // The key must match notEnoughMoneyText at both stations, while the tests count the created
    // objects by the name NoMoney.
    return {{"no-money", json::parse(R"({"name": "NoMoney", "components": [{"type": "UIRect"}]})")}};
}

}  // namespace gametest
