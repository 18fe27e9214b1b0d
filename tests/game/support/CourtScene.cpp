/*
 * Builds scene descriptions for the customer and staff tests as plain JSON; nothing is loaded
 * here. courtScene comes first, because the other functions add to what it returns and addPath
 * throws without its "Paths" object. Tables and trucks are then appended, tied to their paths,
 * seats and piles by name strings. A test can still patch the result before it loads the scene.
 */
#include "game/support/CourtScene.h"

namespace gametest {

json courtScene(int vipRatio) {
    json scene = moneyScene(4, 4, 4);
    // This reference points into the scene's object list. Appending to that list may move its
    // elements, so the registry's components are added before the new objects below.
    json& reg = object(scene, "Registry");
    reg["components"].push_back({{"type", "PlayerAIdatabase"}});
    reg["components"].push_back({{"type", "AIcreator"},
                                 {"allAI", {"customer", "customer-vip"}},
                                 {"AIstartPos", {"Entrance"}},
                                 {"VIPcustomerRatio", vipRatio}});
    component(scene, "Registry", "SceneData")["hotDogQueuWaitTimer"] = 4;
    scene["objects"].push_back({{"name", "Entrance"}, {"position", {0, 0, -10}}});
    scene["objects"].push_back({{"name", "Paths"}, {"children", json::array()}});
    return scene;
}

// Adds the points as children W0, W1 and so on, in walking order, and returns the name by which
// components refer to the path: "TruckIn" gives "Paths/TruckIn". Points are in scene coordinates,
// since neither parent gets a position. Names should be unique, as lookups go by name.
std::string addPath(json& scene, const std::string& name, const std::vector<eng::Vec3>& points) {
    json children = json::array();
    for (size_t i = 0; i < points.size(); ++i)
        children.push_back(
            {{"name", "W" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
    object(scene, "Paths")["children"].push_back({{"name", name}, {"children", children}});
    return "Paths/" + name;
}

void addTable(json& scene, const std::string& name, float x, float z, int seats, const std::string& meal,
              bool hidden) {
    // Seat places relative to the table. There are five, so a sixth seat would land on the first
    // one again.
    const eng::Vec3 offsets[] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 2}};
    json children = json::array(), seatPaths = json::array();
    for (int s = 0; s < seats; ++s) {
        eng::Vec3 at = eng::Vec3(x, 0, z) + offsets[s % 5];
        // The way in passes a point 3 units before the seat along z, and the way out starts from
        // that same point. For the first seat of a table at (-6, 0, 0) the way in is (0, 0, -10),
        // (-7, 0, -3), (-7, 0, 0), and the way out is (-7, 0, -3), (-6, 0, -12).
        std::string in =
            addPath(scene, name + "S" + std::to_string(s) + "In", {{0, 0, -10}, {at.x, 0, at.z - 3}, at});
        std::string out =
            addPath(scene, name + "S" + std::to_string(s) + "Out", {{at.x, 0, at.z - 3}, {x, 0, -12}});
        // The food's spot lies 35% of the way from the table's middle to the seat, 0.8 up: (-0.35,
        // 0.8, 0) for the first seat. Seats and spots are children of the table, so their
        // positions are relative to it, unlike the path points.
        eng::Vec3 spot = offsets[s % 5] * 0.35f + eng::Vec3(0, 0.8f, 0);
        children.push_back({{"name", "Seat" + std::to_string(s)},
                            {"position", {offsets[s % 5].x, 0, offsets[s % 5].z}},
                            {"components",
                             {{{"type", "SeatData"},
                               {"enterPath", in},
                               {"exitPath", out},
                               {"sandwichPlace", name + "/Spot" + std::to_string(s)}}}}});
        children.push_back({{"name", "Spot" + std::to_string(s)}, {"position", {spot.x, spot.y, spot.z}}});
        seatPaths.push_back(name + "/Seat" + std::to_string(s));
    }
    // The trigger reaches 1.7 to each side and 1.3 to front and back, from the floor up to 2.
    // Every table starts as TableID 0; a test that needs another number patches the component.
    scene["objects"].push_back(
        {{"name", name},
         {"active", !hidden},
         {"position", {x, 0, z}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {3.4, 2, 2.6}}},
           {{"type", "TableManager"},
            {"Seats", seatPaths},
            {"TableID", 0},
            {"_moneyCollectPlaces", "Pile"},
            {"_mealType", meal}}}},
         {"children", children}});
}

// Three places stand at z 4, 3 and 2, all at x 8. The way out runs along x 6, beside the line.
void addTruck(json& scene, int places, std::vector<int> capacity) {
    json line = json::array();
    for (int i = 0; i < places; ++i)
        line.push_back(
            {{"name", "P" + std::to_string(i)}, {"position", {8, 0, 4 - 1.0 * i}}, {"rotation", {0, 90, 0}}});
    scene["objects"].push_back({{"name", "Line"}, {"children", line}});
    std::string in = addPath(scene, "TruckIn", {{0, 0, -10}, {8, 0, -8}});
    std::string out = addPath(scene, "TruckOut", {{6, 0, 4}, {6, 0, -12}});
    // The station has a single place, so its three lists hold one entry each; a change to one
    // needs the same change in the others.
    scene["objects"].push_back({{"name", "Grill"},
                                {"position", {10, 0, 6}},
                                {"components",
                                 {{{"type", "HotDogCreator"},
                                   {"HotDogPlaces", {"Grill/P0"}},
                                   {"HotDogPlaceInfo", {0}},
                                   {"waitingMeals", {nullptr}},
                                   {"HotDog", "burger"},
                                   {"_mealType", "Hamburger"},
                                   {"collectSpeedMultiply", 0}}}},
                                {"children", {{{"name", "P0"}, {"position", {0, 1, 0}}}}}});
    scene["objects"].push_back({{"name", "TruckPile"},
                                {"position", {5, 0, 4}},
                                {"components",
                                 {{{"type", "MoneyCollectPlaces"},
                                   {"width", 3},
                                   {"length", 3},
                                   {"height", 3},
                                   {"model", "money-slot"}}}}});
    // The names used here must match the objects and paths added above, and the meal type is the
    // same as the grill's.
    scene["objects"].push_back({{"name", "Truck"},
                                {"components",
                                 {{{"type", "HotDogQueuManager"},
                                   {"queuPlaceHolder", "Line"},
                                   {"enterPath", in},
                                   {"exitPath", out},
                                   {"_moneyCollectPlaces", "TruckPile"},
                                   {"_mealType", "Hamburger"},
                                   {"_hotDogCreator", "Grill"},
                                   {"MaxQueuPerUpgrade", capacity}}}}});
}

}  // namespace gametest
