// The loading overlay's dots and the change of scene through the exit: the next scene of the build, the
// first after the last, once however many exits are touched, with the record carried over.
#include <gtest/gtest.h>

#include "engine/Notices.h"
#include "engine/UI.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/SceneLoad.h"
#include "game/support/MoneyScene.h"

using namespace gametest;

namespace {

json overlay() {
    return {
        {"name", "Loading"},
        {"components", {{{"type", "Canvas"}}, {{"type", "LoadingScreen"}, {"LoadingText", "Loading/Text"}}}},
        {"children",
         {{{"name", "Text"}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}, {"text", "?"}}}}}}}};
}

json exitAt(const std::string& name, float x, const std::string& tag = "Scene") {
    return {{"name", name},
            {"tag", tag},
            {"position", {x, 0, 0}},
            {"components",
             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}}}}};
}

// The money scene (wallet, pile at the origin, player at (0, 0, -6)) with the exit on the player, two exits
// side by side at x 6 and 6.5, a trigger of another tag at x -6, and the overlay. `marker` names the scene.
json levelScene(const std::string& marker) {
    json s = moneyScene();
    object(s, "Player")["components"].push_back({{"type", "SceneLoad"}});
    s["objects"].push_back(exitAt("Exit", 6));
    s["objects"].push_back(exitAt("Exit2", 6.5f));
    s["objects"].push_back(exitAt("Shop", -6, "Shop"));
    s["objects"].push_back(overlay());
    s["objects"].push_back({{"name", marker}});
    return s;
}

std::vector<std::string> otherSceneLines() {
    std::vector<std::string> out;
    for (auto& l : eng::Debug::lines())
        if (l.rfind("OtherScene", 0) == 0) out.push_back(l);
    return out;
}

TEST(LoadingScreen, HidesAsItsSceneStartsAndCyclesItsDotsEveryFifthOfASecondOnceShown) {
    json s = moneyScene();
    s["objects"].push_back(overlay());
    GameFixture g(s, 0.125f);
    EXPECT_TRUE(g.find("Loading")->activeSelf()) << "active as loaded, so that it registers";
    g.step();
    EXPECT_FALSE(g.find("Loading")->activeSelf()) << "hidden before the first frame is drawn";
    auto* text = g.get<eng::Text>("Loading/Text");
    EXPECT_EQ(text->text, "Loading.  ");
    g.find("Loading")->SetActive(true);
    std::string seen;
    for (int i = 0; i < 14; ++i) {
        g.step();
        seen += std::to_string(text->text.find(' ') == std::string::npos ? 3 : text->text.find(' ') - 7);
        ASSERT_EQ(text->text.size(), 10u);
    }
    // One dot for the first 0.4 s and more (the set-up's text, then its first step), then two, three, one.
    EXPECT_EQ(seen, "11111222333111");
}

TEST(SceneLoad, TheExitLoadsTheNextSceneOnceAndCarriesTheRecordAndTheTimeScale) {
    GameFixture g(levelScene("First"), 0.02f, json::object(), {{"second", levelScene("Second")}});
    g.step();
    auto* wallet = g.get<mc::PlayerMoneyData>("Registry");
    wallet->setTotalMoney(100);
    g.world().setTimeScale(2);

    putPlayer(g, {-6, 0, 0});
    g.step(3);
    EXPECT_TRUE(otherSceneLines().empty()) << "another tag is no exit";
    EXPECT_FALSE(g.find("Loading")->activeSelf());

    // A money image still flying when the scene goes is credited to the record.
    auto* refs = g.get<mc::SceneReferences>("Registry");
    eng::Object* image = g.world().Instantiate(refs->moneyMoveImage, refs->moneyMoveCanvas.get());
    image->GetComponent<mc::MoneyMoveOnScreen>()->moveSpeed = 1;

    // Both exits overlap the player in the same frame: one change.
    putPlayer(g, {6.25f, 0, 0});
    g.step();
    EXPECT_EQ(otherSceneLines(), std::vector<std::string>{"OtherSceneExit"});
    EXPECT_TRUE(g.get<mc::SceneLoad>("Player")->started());
    EXPECT_TRUE(g.find("Loading")->activeSelf());
    ASSERT_NE(g.find("Exit"), nullptr);
    EXPECT_FALSE(g.find("Exit")->activeSelf()) << "the exit goes while the next scene loads";
    ASSERT_NE(g.find("Exit2"), nullptr);
    EXPECT_EQ(g.world().sceneName, "test");

    // Leaving and touching the second exit during the load starts nothing new.
    int frames = 0;
    while (g.world().sceneName == "test" && frames < 600) {
        putPlayer(g, frames % 2 ? eng::Vec3(6.5f, 0, 0) : eng::Vec3(0, 0, -6));
        g.step();
        ++frames;
    }
    ASSERT_EQ(g.world().sceneName, "second");
    EXPECT_EQ(otherSceneLines(), std::vector<std::string>{"OtherSceneExit"});
    EXPECT_EQ(g.find("First"), nullptr);
    ASSERT_NE(g.find("Second"), nullptr);
    EXPECT_EQ(g.scenes().activeSceneBuildIndex(), 1);
    EXPECT_FLOAT_EQ(g.world().timeScale(), 2);
    // Its first frame ran with the swap, so the first frame drawn has the new overlay hidden already.
    EXPECT_FALSE(g.find("Loading")->activeSelf()) << "the new scene's overlay hides itself";
    g.step();
    EXPECT_EQ(g.get<mc::PlayerMoneyData>("Registry")->TotalMoney(), 120);
    // The singletons are the new scene's.
    EXPECT_EQ(mc::LoadingScreen::instance.get(), g.get<mc::LoadingScreen>("Loading"));
    EXPECT_EQ(mc::PlayerMoneyData::instance.get(), g.get<mc::PlayerMoneyData>("Registry"));
    EXPECT_FALSE(g.get<mc::SceneLoad>("Player")->started());
}

TEST(SceneLoad, TheLastSceneOfTheBuildLeadsToTheFirst) {
    json last = levelScene("Last");
    object(last, "Player")["position"] = {6, 0, 0};  // on its exit from the start
    GameFixture g(levelScene("First"), 0.02f, json::object(), {{"second", last}});
    g.scenes().loadScene(1);
    EXPECT_NE(g.find("Last"), nullptr);
    ASSERT_TRUE(g.stepUntil([&] { return g.world().sceneName == "test"; }, 600));
    EXPECT_NE(g.find("First"), nullptr);
    EXPECT_EQ(g.scenes().activeSceneBuildIndex(), 0);
}

// A next scene that does not open: the scene is uncovered, the player is told why, the exit is back and
// taking it again (after stepping off it) tries again, and succeeds once the scene can open.
TEST(SceneLoad, AChangeThatFailsGivesTheExitBackTellsThePlayerAndALaterTouchTriesAgain) {
    json broken = levelScene("Second");
    object(broken, "Second")["components"] = {{{"type", "NoSuchComponent"}}};
    GameFixture g(levelScene("First"), 0.02f, json::object(), {{"second", broken}});
    auto failures = [] {
        int n = 0;
        for (auto& l : eng::Debug::lines()) n += l.rfind(mc::SceneLoad::kFailureNotice, 0) == 0;
        return n;
    };
    auto loadOver = [&] { return g.world().sceneName != "test" || !g.find("Loading")->activeSelf(); };
    const std::uint64_t noticesBefore = eng::Notices::posted();
    g.step();
    putPlayer(g, {6, 0, 0});
    g.step();
    ASSERT_TRUE(g.find("Loading")->activeSelf());
    ASSERT_TRUE(g.stepUntil(loadOver, 600));
    ASSERT_EQ(g.world().sceneName, "test");
    EXPECT_NE(g.find("First"), nullptr);
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(eng::Notices::posted(), noticesBefore + 1);
    EXPECT_EQ(eng::Notices::latest().rfind(mc::SceneLoad::kFailureNotice, 0), 0u) << eng::Notices::latest();
    EXPECT_NE(eng::Notices::latest().find("NoSuchComponent"), std::string::npos) << "the reason is given";
    ASSERT_NE(g.find("Exit"), nullptr);
    EXPECT_TRUE(g.find("Exit")->activeSelf()) << "the way on is back";
    EXPECT_FALSE(g.get<mc::SceneLoad>("Player")->started());

    // Standing on the exit it came back under does not retry every few frames.
    g.step(60);
    EXPECT_EQ(failures(), 1);
    EXPECT_FALSE(g.find("Loading")->activeSelf());

    // Off and on again: another try, which fails the same way and is told again.
    putPlayer(g, {0, 0, -6});
    g.step(2);
    putPlayer(g, {6, 0, 0});
    g.step();
    EXPECT_TRUE(g.find("Loading")->activeSelf());
    ASSERT_TRUE(g.stepUntil(loadOver, 600));
    EXPECT_EQ(failures(), 2);
    EXPECT_TRUE(g.find("Exit")->activeSelf());

    // Once the next scene can open, the same way on leads there.
    putPlayer(g, {0, 0, -6});
    g.step(2);
    g.writeScene("second", levelScene("Second"));
    putPlayer(g, {6, 0, 0});
    ASSERT_TRUE(g.stepUntil([&] { return g.world().sceneName == "second"; }, 600));
    EXPECT_NE(g.find("Second"), nullptr);
}

TEST(SceneLoad, AnExitThatCannotWorkIsAContentError) {
    // A build of one scene: the exit would load the scene it is in.
    EXPECT_NE(refusal(levelScene("Only"))
                  .find("object \"Player\": SceneLoad leads to the next scene of the build, "
                        "and the build lists 1 scene"),
              std::string::npos);
    json s = levelScene("First");
    s["objects"].erase(s["objects"].size() - 2);  // the overlay
    std::string why = refusal(s, json::object(), {{"second", levelScene("Second")}});
    EXPECT_NE(why.find("SceneLoad shows the loading overlay, and the scene has no LoadingScreen"),
              std::string::npos)
        << why;
    json two = levelScene("First");
    two["objects"].push_back(overlay());
    two["objects"].back()["name"] = "Loading2";
    component(two, "Loading2", "LoadingScreen")["LoadingText"] = "Loading/Text";
    why = refusal(two, json::object(), {{"second", levelScene("Second")}});
    EXPECT_NE(why.find("a second LoadingScreen"), std::string::npos) << why;
}

}  // namespace
