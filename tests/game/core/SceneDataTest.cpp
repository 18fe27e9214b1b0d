/*
 * Checks the scene-wide singletons, the values derived from saved upgrade levels, and two helpers
 * that depend on the camera. registryScene() supplies the JSON scene, GameFixture builds it, and a
 * first step lets the start hooks run before values are read. To change a level, a test writes the
 * save record through setLevels() and then has SceneData read it, either by CheckUpgrades() or by
 * starting another scene. The singletons are static pointers shared by all worlds, so several
 * tests check which world's component they point to.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/UI.h"
#include "game/core/CommonFunctions.h"
#include "game/core/GameData.h"
#include "game/core/SceneData.h"
#include "game/core/SceneReferences.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"
#include "game/support/GameFixture.h"
#include "game/upgrades/UpgradeController2.h"

using namespace gametest;

namespace {

json registryScene(int sceneIndex) {
    json s = json::parse(R"({"objects": [
      {"name": "Main Camera", "position": [0, 10, -8.5], "rotation": [50, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Registry", "components": [
        {"type": "SceneData", "hotDogQueuWaitTimer": 4, "tableEatTimePerUpgrade": [10, 9, 8],
         "customerMoveSpeedPerUpgrade": [2, 2.5, 3, 3.5], "VIPEatMoneyDropPerLevel": [10, 15, 20],
         "sittingEatMoneyDropAmount": 5, "standEatMoneyDropAmount": 3, "stuffMaxStack": [3], "stuffMoveSpeed": [3]},
        {"type": "SceneReferences", "moneyMoveCanvas": "Canvas"},
        {"type": "CommonFunctions"},
        {"type": "GameData", "BotMoveSpeed": 3, "BotEatSpeed": 2}]},
      {"name": "Station", "components": [{"type": "UpgradeController2"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}]},
      {"name": "Spot", "position": [2, 0, 3]}
    ]})");
    // Index 2 is the Station object, found by its place in the list above. Extra objects therefore
    // belong at the end, where the LookAtCamera test pushes its bar.
    s["objects"][2]["components"][0]["SceneIndex"] = sceneIndex;
    return s;
}

// What an upgrade station does on a purchase: raise the level in the record and save it.
void setLevels(const std::vector<std::pair<int, int>>& slotLevels) {
    // Loading first means the listed slots are changed on top of the saved record, and slots not
    // listed keep their levels.
    mc::SaveLoadSystem::Load();
    for (auto [slot, level] : slotLevels) mc::SaveLoadSystem::instance->upgrades2[size_t(slot)] = level;
    mc::SaveLoadSystem::Save();
}

TEST(SceneData, DerivesItsValuesFromTheLevelsOfItsScenesBlock) {
    // In scene 0 slot 3 holds the VIP tip level, 8 the eating speed and 9 the move speed; scene 1
    // has the same rows ten slots further on. So {3, 2} picks entry 2 of [10, 15, 20], which is
    // 20, and level 7 in that slot gives 20 as well, since it is held to the last entry.
    struct Case {
        const char* what;
        int sceneIndex;
        std::vector<std::pair<int, int>> levels;  // upgrades2 slot, level
        float eat, move;
        int vip;
    } cases[] = {
        {"all at level 0", 0, {}, 10, 2, 10},
        {"VIP tips level 2", 0, {{3, 2}}, 10, 2, 20},
        {"eat and move speed", 0, {{8, 1}, {9, 3}}, 9, 3.5f, 10},
        {"scene 1 reads slots 13, 18, 19",
         1,
         {{3, 2}, {8, 2}, {9, 2}, {13, 1}, {18, 2}, {19, 1}},
         8,
         2.5f,
         15},
        {"scene 0 ignores scene 1's block", 0, {{13, 1}, {18, 2}, {19, 1}}, 10, 2, 10},
        {"levels past the tables read the last entries", 0, {{3, 7}, {8, 5}, {9, 4}}, 8, 3.5f, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture g(registryScene(c.sceneIndex), 0.125f);
        g.step();
        mc::SceneData* data = mc::SceneData::instance;
        ASSERT_EQ(data, g.get<mc::SceneData>("Registry"));
        // With no levels raised yet, the start hook has taken entry 0 of the table.
        EXPECT_FLOAT_EQ(data->tableEatTime, 10);
        setLevels(c.levels);
        // setLevels() touches only the record; the fields of SceneData follow when this call reads
        // it.
        data->CheckUpgrades();  // as the stations call it after a purchase
        EXPECT_FLOAT_EQ(data->tableEatTime, c.eat);
        EXPECT_FLOAT_EQ(data->customerMoveSpeed, c.move);
        EXPECT_EQ(data->sittingEatMoneyDropAmountVIP, c.vip);
        EXPECT_EQ(data->standEatMoneyDropAmountVIP, c.vip);
        // Set per scene object, never derived.
        EXPECT_EQ(data->sittingEatMoneyDropAmount, 5);
        EXPECT_EQ(data->standEatMoneyDropAmount, 3);
        EXPECT_FLOAT_EQ(data->hotDogQueuWaitTimer, 4);
    }
}

TEST(SceneData, TheStartHookReadsTheSavedLevels) {
    json scene = registryScene(0);
    GameFixture first(scene, 0.125f);
    first.step();
    setLevels({{8, 2}, {3, 1}});
    // A second scene in the same data folder reads the record at its start.
    std::string data = first.dataDir();
    // Kept to show that the second scene's component takes over the static pointer while the first
    // scene is still alive.
    mc::SceneData* before = mc::SceneData::instance;
    {
        GameFixture second(scene, 0.125f);
        // The folder has to be set before the first step, because that is when the start hook
        // reads the record. Nobody calls CheckUpgrades() here: level 2 gives 8 and level 1 gives
        // 15 from the hook alone.
        eng::Application::setPersistentDataPath(data);
        second.step();
        EXPECT_NE(mc::SceneData::instance, before);
        EXPECT_FLOAT_EQ(mc::SceneData::instance->tableEatTime, 8);
        EXPECT_EQ(mc::SceneData::instance->sittingEatMoneyDropAmountVIP, 15);
    }
}

TEST(SceneData, MoneyAmountsBySeatAndVip) {
    GameFixture g(registryScene(0), 0.125f);
    g.step();
    setLevels({{3, 1}});
    mc::SceneData* d = mc::SceneData::instance;
    d->CheckUpgrades();
    // VIP level 1 gives 15 whether seated or standing; the ordinary amounts, 5 and 3, come
    // straight from the scene.
    struct Case {
        bool seated, vip;
        int amount;
    } cases[] = {{true, true, 15}, {true, false, 5}, {false, true, 15}, {false, false, 3}};
    for (auto c : cases) EXPECT_EQ(d->moneyDropAmount(c.seated, c.vip), c.amount) << c.seated << c.vip;
}

TEST(SceneData, SpaceAndBSetTheTimeScale) {
    struct Case {
        // The cases share one world, so each starts from the scale the one before left. X expects
        // 10 because it changes nothing after Space, and with both keys down in one frame B wins.
        std::vector<std::string> keys;
        float scale;
    } cases[] = {{{"Space"}, 10}, {{"X"}, 10}, {{"B"}, 1}, {{"Space", "B"}, 1}};  // in turn
    GameFixture g(registryScene(0), 0.125f);
    g.step();
    for (const auto& c : cases) {
        for (auto& k : c.keys) g.world().input().pressKey(k);
        g.step();
        EXPECT_FLOAT_EQ(g.world().timeScale(), c.scale)
            << c.keys.front() << " (" << c.keys.size() << " keys)";
    }
    // Everything that runs on frame time runs ten times as fast.
    g.world().input().pressKey("Space");
    g.step();
    // Time is taken after the frame that handled the key, so the next step is measured wholly at
    // the new scale: 0.125 s times 10 is 1.25 s.
    float t = g.world().time();
    g.step();
    EXPECT_FLOAT_EQ(g.world().time() - t, 1.25f);
}

TEST(SceneRegistry, SingletonsAreSetOnCreationAndClearedWithTheirScene) {
    {
        GameFixture g(registryScene(0), 0.125f);
        // Creation hooks have run; no frame yet.
        EXPECT_EQ(mc::SceneData::instance, g.get<mc::SceneData>("Registry"));
        EXPECT_EQ(mc::SceneReferences::instance, g.get<mc::SceneReferences>("Registry"));
        EXPECT_EQ(mc::CommonFunctions::instance, g.get<mc::CommonFunctions>("Registry"));
        EXPECT_EQ(mc::GameData::instance, g.get<mc::GameData>("Registry"));
        EXPECT_EQ(mc::UpgradeController2::instance, g.get<mc::UpgradeController2>("Station"));
        // The station numbers the scene for the save record's slot layout, and is read on every use.
        EXPECT_EQ(mc::UpgradeSlots::currentSceneIndex(), 0);
        // The eating speed row is slot 8 in scene 0, so index 1 moves it to 18 with no step in
        // between. The index is put back before the first frame runs.
        g.get<mc::UpgradeController2>("Station")->SceneIndex = 1;
        EXPECT_EQ(mc::UpgradeSlots::sceneSlot(mc::UpgradeSlots::kEatSpeedRow), 18);
        g.get<mc::UpgradeController2>("Station")->SceneIndex = 0;
        // The starting money arrives with the first frame, not on creation.
        EXPECT_EQ(mc::SceneReferences::instance->CurrentMoneyAmount, 0);
        g.step();
        EXPECT_EQ(mc::SceneReferences::instance->CurrentMoneyAmount, 500);
        EXPECT_FLOAT_EQ(mc::GameData::instance->BotMoveSpeed, 3);
    }
    // The fixture went out of scope with the block above, and its components must have cleared
    // their pointers, or later tests would reach into a destroyed world.
    EXPECT_EQ(mc::SceneData::instance, nullptr);
    EXPECT_EQ(mc::SceneReferences::instance, nullptr);
    EXPECT_EQ(mc::CommonFunctions::instance, nullptr);
    EXPECT_EQ(mc::GameData::instance, nullptr);
    EXPECT_EQ(mc::UpgradeController2::instance, nullptr);
    EXPECT_FALSE(mc::UpgradeSlots::sceneKnown());
    // Without a station, asking for the index throws instead of falling back to scene 0;
    // sceneKnown() is the question to ask first.
    EXPECT_THROW(mc::UpgradeSlots::currentSceneIndex(), std::logic_error);
}

TEST(SceneRegistry, AContentCheckDuringPlayLeavesTheGamesSingletonsAlone) {
    // Scene 1: the check's last scratch worlds number theirs 0.
    GameFixture g(registryScene(1), 0.125f);
    g.step();
    // The check builds the same scene in scratch worlds, whose singletons claim in their creation hooks.
    auto problems = eng::Content::shared().check();
    // The condition in the message keeps front() from being called on an empty list.
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    // The current world must be the game's again, as the scratch worlds were made and dropped
    // during the check.
    ASSERT_EQ(eng::World::current(), &g.world());
    EXPECT_EQ(mc::SceneData::instance, g.get<mc::SceneData>("Registry"));
    EXPECT_EQ(mc::UpgradeController2::instance, g.get<mc::UpgradeController2>("Station"));
    EXPECT_EQ(mc::UpgradeSlots::currentSceneIndex(), 1);
    g.step();
    EXPECT_EQ(mc::SceneReferences::instance->CurrentMoneyAmount, 500);
}

TEST(CommonFunctions, CreateAnyUIPlacesTheTemplateOverTheWorldPoint) {
    json notice = json::parse(R"({"name": "Tag", "components": [{"type": "UIRect"}, {"type": "Image"}]})");
    GameFixture g(registryScene(0), 0.125f, {{"tag", notice}});
    g.step();
    // "tag" is the key the fixture was given for the template, while the object made from it
    // carries the name "Tag" from its JSON.
    eng::Prefab p = eng::Content::shared().loadTemplate("tag");
    mc::CommonFunctions::instance->CreateAnyUI(p, g.find("Spot"), g.find("Canvas"));
    eng::Object* made = g.find("Canvas/Tag");
    ASSERT_NE(made, nullptr);
    eng::Vec3 screen = g.world().mainCamera()->WorldToScreenPoint({2, 0, 3});
    // The distance covers x, y and z, so the element must take over the depth of the projected
    // point too.
    EXPECT_NEAR(glm::distance(made->position(), screen), 0, 1e-3f);
    EXPECT_GT(screen.z, 0);
}

TEST(LookAtCamera, KeepsTheWidgetTurnedToTheCamera) {
    json s = registryScene(0);
    s["objects"].push_back(
        json::parse(R"({"name": "Bar", "position": [3, 2, 4], "components": [{"type": "LookAtCamera"}]})"));
    GameFixture g(s, 0.125f);
    g.step();
    eng::Object* bar = g.find("Bar");
    // Positions are read at each call, so the second check uses the places of camera and bar after
    // both were moved. The dot product of two unit vectors reaches 1 only when they point the same
    // way.
    auto towards = [&] { return glm::normalize(g.find("Main Camera")->position() - bar->position()); };
    EXPECT_NEAR(glm::dot(bar->forward(), towards()), 1, 1e-5f);
    g.find("Main Camera")->setPosition({-6, 4, 0});
    bar->translate({1, 0, 0});
    g.step();
    EXPECT_NEAR(glm::dot(bar->forward(), towards()), 1, 1e-5f);
    EXPECT_NEAR(bar->right().y, 0, 1e-5f);  // world up stays up
}

}  // namespace
