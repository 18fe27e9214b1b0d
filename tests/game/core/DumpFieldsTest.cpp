/*
 * Builds a small valid scene around one component type at a time and checks that the component's
 * dumped fields contain each name in a list kept by hand. No frame is run, so the dump shows the
 * state right after creation. Only names are compared, not values, and extra fields pass, so a
 * field added to a component is covered only once it is listed here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/support/GameFixture.h"

using namespace gametest;

namespace {

// Every field a component keeps, private ones included, shows in the world dump by its game name, so a dump
// tells the whole state of a frame.
TEST(DumpFields, EveryComponentShowsAllItsFields) {
    // One entry per table is enough for level 0, the only level a new record needs, and the eating
    // time of 5 stays above the 0.2 seconds that the content check demands.
    const char* kSceneData = R"({"tableEatTimePerUpgrade": [5], "customerMoveSpeedPerUpgrade": [2],
        "VIPEatMoneyDropPerLevel": [10], "stuffMaxStack": [2], "stuffMoveSpeed": [3]})";
    // The settings hold the least that the content check accepts. PlayerUpgradeController, for
    // example, needs a template and a canvas, and the canvas reference simply names It, the very
    // object that the component sits on.
    struct Case {
        const char* type;
        std::vector<std::string> fields;
        const char* settings = "{}";  // what the content check asks of a lone component
    } cases[] = {
        {"CharacterMover",
         {"_joystick", "moveSpeed", "moveSpeedDefault", "_animationController", "_isMoving", "Hit",
          "groundAndObstacles"}},
        {"AnimationController",
         {"anim", "_characterStackManager", "currentAnim", "playingAnim", "beforeWalkingSpeed"}},
        {"CharacterStackManager",
         {"StackPlaces", "totalStack", "FillBarInside", "stackMeals", "currentStack", "_stackable", "_dropable",
          "collectTimer", "givingTimer", "_characterMover", "carryCapacityPerUpgrade", "chargeSpeedPerUpgrade",
          "RealPlayer", "CapacityFullTimer", "_stackEvent", "IdropTransform", "colliderHitPoint",
          "CollectSpeedMultiply", "SupplyBoxGivingPlace", "SupplyBoxGiving", "SupplyBoxGivingTimerDefault",
          "_currentSupplyBoxContainer", "hotDogTakeCanvas", "hotDogTakeFillImage", "defaultHotDogTime"}},
        {"MoveAbleMeal",
         {"defaultPos", "MoveTimer", "MoveAble", "_mealType", "_moveEvent", "_animationCurve", "realHotDog",
          "upDownPower", "MoveSpeed", "defRot", "parantingOBJ"}},
        {"HandFullImageMove", {"BG", "TXT", "moveSpeed", "currentAlpha", "currentAlphaGoneSpeed"}},
        {"HotDogCreator",
         {"hotDogCreatePos", "HotDogPlaces", "HotDogPlaceInfo", "waitingMeals", "HotDog", "hotDogCookTimer",
          "_mealType", "collectSpeedMultiply", "_supplyBoxContainer", "perBoxMealCount", "currentMealCount",
          "currentPlace"},
         R"({"HotDog": "hotdog"})"},
        {"SupplyBoxContainer", {"boxPlaces", "BoxCount", "Boxes"}},
        {"PlayerAIdatabase", {"AllPlayerAIlist"}},
        {"CameraFollow",
         {"defaultRot", "_cam", "offSet", "lastPos", "lastRot", "hotDogLookPlace", "LookTimer", "_camEvent",
          "currentStuff"}},
        {"PlayerUpgradeController",
         {"upgradeInstantiateCanvas", "playerAI", "UpgradesOnPlayer"},
         R"({"UpgradesOnPlayer": "upgrade-notice", "upgradeInstantiateCanvas": "It"})"},
        {"UpgradeController2", {"SceneIndex"}},
        {"SceneData",
         {"allPlayerAI", "allTruck", "hotDogQueuWaitTimer", "hotDogQueuMaxCount", "tableEatTimePerUpgrade",
          "tableEatTime", "customerMoveSpeedPerUpgrade", "customerMoveSpeed", "VIPEatMoneyDropPerLevel",
          "sittingEatMoneyDropAmountVIP", "standEatMoneyDropAmountVIP", "sittingEatMoneyDropAmount",
          "standEatMoneyDropAmount", "stuffMaxStack", "stuffMoveSpeed", "GameSpeed"},
         kSceneData},
        {"SceneReferences",
         {"moneyMoveCanvas", "moneyTargetMoveImage", "moneyMoveImage", "moneyMoveImage2", "moneyMoveImage2Target",
          "TotalMoneyText", "CurrentMoneyAmount", "HandFullImage", "eatingParticle"}},
        {"GameData", {"BotMoveSpeed", "BotEatSpeed"}},
        {"LookAtCamera", {"_cam"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is added to the parsed settings, so a row gives the type once and leaves the
        // settings out when it needs none.
        json component = json::parse(c.settings);
        component["type"] = c.type;
        json scene = {{"objects", {{{"name", "It"}, {"components", {component}}}}}};
        // The scene registry, which a scene with game components needs, less the component under test.
        json registry = json::array();
        // These five are the registry members that the content check asks of a scene with game
        // components. If that rule gains a member, this list needs it too, or the scenes below
        // stop loading.
        for (const char* member :
             {"SceneData", "SceneReferences", "CommonFunctions", "GameData", "UpgradeController2"}) {
            // A scene may hold just one of each singleton, so a member that is itself under test
            // must not appear a second time on the Registry object.
            if (std::string(member) == c.type) continue;
            // SceneData is the one member that cannot load with empty settings, because its tables
            // must have entries.
            json m = std::string(member) == "SceneData" ? json::parse(kSceneData) : json::object();
            m["type"] = member;
            registry.push_back(m);
        }
        scene["objects"].push_back({{"name", "Registry"}, {"components", registry}});
        // CameraFollow is refused in a scene without a camera, and the other types are not
        // disturbed by having one.
        scene["objects"].push_back({{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}}}});
        GameFixture g(scene, 0.125f);
        json f = g.fields("It", c.type);
        // Stops here if the component was not found, instead of reporting every field of it as
        // missing.
        ASSERT_TRUE(f.is_object());
        for (const auto& name : c.fields) EXPECT_TRUE(f.contains(name)) << name;
    }
}

}  // namespace
