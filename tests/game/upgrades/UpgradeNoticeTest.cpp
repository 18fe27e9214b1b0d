/*
 * Builds a kitchen scene whose player also carries the upgrade controller and the camera follower,
 * calls the controller as the game would, and reads the resulting notices back as text from the
 * children of Canvas. noticeScene supplies the scene as JSON, which a test may edit before a
 * GameFixture turns it into a world; noticeTexts then inspects that world. The controller is
 * reached through its static instance, so the fixture has to exist before a call is made. Time
 * advances through g.step, at 0.125 s a step.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/CameraFollow.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/KitchenScene.h"
#include "game/upgrades/PlayerUpgradeController.h"

using namespace gametest;

namespace {

json noticeScene() {
    json s = kitchenScene(5);
    json& stack = component(s, "Player", "CharacterStackManager");
    // The saved level indexes these tables from zero: capacity level 0 gives 5 and level 2 gives
    // 6. The entries all differ, so a read from the wrong index shows up in the result.
    stack["carryCapacityPerUpgrade"] = {5, 4, 6};
    stack["chargeSpeedPerUpgrade"] = {1, 0.9, 0.8};
    json& player = object(s, "Player");
    // Growing the components array may move its elements, so the edits through the stack reference
    // have to come before these pushes.
    player["components"].push_back({{"type", "PlayerUpgradeController"},
                                    {"upgradeInstantiateCanvas", "Canvas"},
                                    {"UpgradesOnPlayer", "upgrade-notice"}});
    player["components"].push_back({{"type", "CameraFollow"}, {"hotDogLookPlace", "Upgrades"}});
    return s;
}

// Returns the captions in child order, empty when no notice is up. Canvas must exist, and a notice
// must keep its Text on its first child.
std::vector<std::string> noticeTexts(GameFixture& g) {
    std::vector<std::string> out;
    eng::Object* c = g.find("Canvas");
    for (int i = 0; i < c->childCount(); ++i)
        if (c->child(i)->name == "UpgradeNotice")
            out.push_back(c->child(i)->child(0)->GetComponent<eng::Text>()->text);
    return out;
}

// The ten calls run with no step between them, so none has faded when the texts are read. Ids
// outside 0 to 6, negative ones included, still produce a notice, worded "Null".
TEST(UpgradeNotices, WordingById) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {{0, "Your Capacity +1"},
                 {1, "Your Charge Speed + 10%"},
                 {2, "Customer Eat Speed +10%"},
                 {3, "Customer Move Speed +10%"},
                 {4, "VIP tip increased"},
                 {5, "Stuff Capacity +1"},
                 {6, "Stuff Speed +10%"},
                 {7, "Null"},
                 {-1, "Null"},
                 {100, "Null"}};
    GameFixture g(noticeScene(), 0.125f, kitchenTemplates());
    g.step();
    std::vector<std::string> expect;
    for (auto c : cases) {
        mc::PlayerUpgradeController::instance->InstantiatePrefabsOnPlayer(c.id);
        expect.push_back(c.text);
    }
    EXPECT_EQ(noticeTexts(g), expect);  // each call a notice of its own
}

TEST(UpgradeNotices, ABotsCopyNeverBecomesTheInstance) {
    json s = noticeScene();
    json bot = {{"name", "BotCopy"},
                {"components", {{{"type", "PlayerUpgradeController"}, {"playerAI", true}}}}};
    s["objects"].push_back(bot);  // created after the player's copy
    {
        // The inner scope ends this world before the next one is built; otherwise the player's
        // controller could still be the instance when the null check runs.
        GameFixture g(s, 0.125f, kitchenTemplates());
        EXPECT_EQ(mc::PlayerUpgradeController::instance, g.get<mc::PlayerUpgradeController>("Player"));
    }
    json alone = json::parse(
        R"({"objects": [{"name": "BotCopy", "components": [{"type": "PlayerUpgradeController", "playerAI": true}]}]})");
    // With no rival controller in the scene, null shows that the bot's copy declines the place
    // rather than losing it to another.
    GameFixture g2(alone, 0.125f);
    EXPECT_EQ(mc::PlayerUpgradeController::instance, nullptr);
}

TEST(UpgradeNotices, ACarryUpgradeReachesTheCarryStack) {
    GameFixture g(noticeScene(), 0.125f, kitchenTemplates());
    g.step();
    auto* stack = g.get<mc::CharacterStackManager>("Player");
    EXPECT_EQ(stack->TotalStack(), 5);
    // What the restaurant station does on a purchase: raise the level, save, tell the readers.
    mc::SaveLoadSystem::Load();
    // Entry 0 is the carry capacity level and entry 1 the charge speed level: level 2 picks 6 from
    // {5, 4, 6}, and level 1 picks 0.9 from {1, 0.9, 0.8}.
    mc::SaveLoadSystem::instance->upgrades2[0] = 2;
    mc::SaveLoadSystem::instance->upgrades2[1] = 1;
    mc::SaveLoadSystem::Save();
    EXPECT_EQ(stack->TotalStack(), 5);  // values are not pushed
    mc::PlayerUpgradeController::instance->characterStackUpgradeChanged();
    EXPECT_EQ(stack->TotalStack(), 6);
    EXPECT_FLOAT_EQ(g.fields("Player", "CharacterStackManager")["defaultHotDogTime"].get<float>(), 0.9f);
}

// The camera event changes within the call, before any step. Seven steps are 0.875 s, too early
// for the notice; two more make 1.125 s, so the test does not depend on which step the full second
// lands.
TEST(UpgradeNotices, TheLineNoticeComesOneSecondAfterTheCameraTurns) {
    GameFixture g(noticeScene(), 0.125f, kitchenTemplates());
    g.step();
    mc::PlayerUpgradeController::instance->InstantiatePrefabsOnLine();
    EXPECT_EQ(mc::CameraFollow::instance->camEvent(), mc::CameraFollow::CamEvent::GoToHogLine);
    g.step(7);
    EXPECT_TRUE(noticeTexts(g).empty());
    g.step(2);
    EXPECT_EQ(noticeTexts(g), (std::vector<std::string>{"Hot Dog Line Capacity +1"}));
    EXPECT_EQ(mc::CameraFollow::instance->camEvent(), mc::CameraFollow::CamEvent::GoToHogLine);
}

// The scene data names the target, component, method and arguments as strings, so renaming the
// method in C++ alone would compile and still break this path.
TEST(UpgradeNotices, SceneButtonsReachTheOperations) {
    json s = noticeScene();
    object(s, "Canvas")["children"] = json::array({{{"name", "Buy"},
                                                    {"components",
                                                     {{{"type", "UIRect"}},
                                                      {{"type", "Button"},
                                                       {"onClick",
                                                        {{{"target", "Player"},
                                                          {"component", "PlayerUpgradeController"},
                                                          {"method", "InstantiatePrefabsOnPlayer"},
                                                          {"args", {4}}}}}}}}}});
    GameFixture g(s, 0.125f, kitchenTemplates());
    g.step();
    g.world().input().pressButton("Canvas/Buy");
    g.step();
    EXPECT_EQ(noticeTexts(g), (std::vector<std::string>{"VIP tip increased"}));
}

}  // namespace

namespace {

// The levels' queue: a notice waits until the one before is gone (the template fades out in 2 s), or has
// shown noticeGap seconds, whichever comes first; the order of the calls is kept.
TEST(UpgradeNotices, WithAGapNoticesWaitTheirTurnInOrderUntilTheOneBeforeIsGone) {
    // With no gap all three show at once. A gap of 1 s runs out before the 2 s fade, so the second
    // shows at 1 s; a gap of 5 s does not, so the second follows the fade, at 2 s plus two steps.
    struct Case {
        float gap;
        float secondAt;  // when the second notice shows, in steps of 1/8 s
    } cases[] = {{0, 0}, {1, 1}, {5, 2.25f}};
    for (const Case& c : cases) {
        json s = noticeScene();
        component(s, "Player", "PlayerUpgradeController")["noticeGap"] = c.gap;
        GameFixture g(s, 0.125f, kitchenTemplates());
        g.step();
        auto* notices = mc::PlayerUpgradeController::instance.get();
        notices->InstantiatePrefabsOnPlayer(0);
        notices->InstantiatePrefabsOnPlayer(1);
        notices->InstantiatePrefabsOnPlayer(2);
        std::vector<std::string> seen;
        float secondAt = -1;
        // Each pass looks before it steps, so t = 0 is the state right after the calls. Texts are
        // recorded on first sight, which works because the three differ.
        for (float t = 0; t <= 8; t += 0.125f) {
            for (const std::string& n : noticeTexts(g))
                if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
                    seen.push_back(n);
                    if (seen.size() == 2) secondAt = t;
                }
            // Only gaps at least as long as the fade keep notices from sharing the screen; at 1 s
            // two of them overlap.
            if (c.gap >= 2) EXPECT_LE(noticeTexts(g).size(), 1u) << "gap " << c.gap << " at " << t;
            g.step();
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"Your Capacity +1", "Your Charge Speed + 10%",
                                                  "Customer Eat Speed +10%"}))
            << "gap " << c.gap;
        EXPECT_NEAR(secondAt, c.secondAt, 1e-4f) << "gap " << c.gap;
        EXPECT_EQ(notices->queuedNotices(), 0u);
    }
}

}  // namespace
