/*
 * Adds a bot to a scene as two separate objects: a group of route points and the bot itself. The
 * bot's legs refer to the points by path, and as the points are not the bot's children they stay
 * put while it walks.
 */
#include "game/support/StaffScene.h"

namespace gametest {

namespace {
json at(const eng::Vec3& p) { return {p.x, p.y, p.z}; }
}  // namespace

void addBot(json& scene, const std::string& name, int botIndex, const BotPoints& points,
            const std::string& brain, int slots) {
    const std::string root = name + "Points";
    json pointObjects = json::array({{{"name", "Middle"}, {"position", at(points.middle)}},
                                     {{"name", "Station"}, {"position", at(points.station)}},
                                     {{"name", "Hold"}, {"position", at(points.hold)}}});
    // Hold comes first, so table t sits at index t + 1: two tables give Hold, Table0, Table1. With
    // no tables the list is just Hold.
    json movePaths = json::array({root + "/Hold"});
    for (size_t t = 0; t < points.tables.size(); ++t) {
        pointObjects.push_back({{"name", "Table" + std::to_string(t)}, {"position", at(points.tables[t])}});
        movePaths.push_back(root + "/Table" + std::to_string(t));
    }
    scene["objects"].push_back({{"name", root}, {"children", pointObjects}});
    json back = json::array(), slotPaths = json::array(), meals = json::array();
    // Slots, paths and empty meals are filled together so that entry i of each means the same
    // slot.
    for (int i = 0; i < slots; ++i) {
        back.push_back({{"name", "S" + std::to_string(i)}, {"position", {0, 1 + 0.25 * i, -0.45}}});
        slotPaths.push_back(name + "/Back/S" + std::to_string(i));
        meals.push_back(nullptr);
    }
    // The bot starts exactly on its Hold point. The paths to its back and body begin with its
    // name, so each bot in a scene needs a name of its own.
    scene["objects"].push_back(
        {{"name", name},
         {"position", at(points.hold)},
         {"components",
          {{{"type", "BoxCollider"}, {"center", {0, 0.8, 0}}, {"size", {0.6, 1.6, 0.6}}},
           {{"type", "Animator"}},
           {{"type", "AnimationController"}, {"anim", name}},
           {{"type", "NavMeshAgent"}, {"speed", 3}, {"stoppingDistance", 0.01}},
           {{"type", "CharacterStackManager"},
            {"StackPlaces", slotPaths},
            {"stackMeals", meals},
            {"RealPlayer", false}},
           {{"type", brain}, {"RealAI", name + "/Body"}, {"botIndex", botIndex}},
           {{"type", "PlayerAITakeOrder"},
            {"MovePathMiddle", root + "/Middle"},
            {"MoveToHotDogPath", root + "/Station"},
            {"moveSpeed", 3}},
           {{"type", "PlayerAISendTable"}, {"MovePaths", movePaths}, {"moveSpeed", 3}}}},
         {"children",
          {{{"name", "Body"}, {"active", false}},
           {{"name", "Back"}, {"children", back}}}}});
}

}  // namespace gametest
