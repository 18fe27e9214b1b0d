#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Recorder.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TempContent;
using Log = std::vector<std::string>;

namespace {

struct TwoScenes {
    TempContent content;
    TwoScenes() {
        content.write("build.json", R"({"scenes": ["first", "second"]})");
        content.scene("first", R"({"objects": [{"name": "One", "components": [{"type": "Recorder"}]}]})");
        content.scene("second", R"({"objects": [{"name": "Two", "components": [{"type": "Recorder"}]}]})");
    }
};

TEST(SceneManager, AsyncLoadReplacesTheSceneBetweenFramesAfterShowingProgress) {
    TwoScenes s;
    eng::SceneManager scenes(s.content.content());
    scenes.loadScene(0);
    scenes.world().setScreenSize(300, 500);
    scenes.world().setTimeScale(10);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 0);
    EXPECT_EQ(scenes.sceneCountInBuildSettings(), 2);
    scenes.frame(0.1f);
    takeLog();

    auto op = scenes.LoadSceneAsync(1);
    std::vector<float> progress;
    for (int i = 0; i < 10 && !op->isDone; ++i) {
        scenes.frame(0.1f);
        progress.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 1);
    EXPECT_EQ(eng::World::current(), &scenes.world());
    EXPECT_EQ(scenes.world().find("One"), nullptr);
    ASSERT_NE(scenes.world().find("Two"), nullptr);
    EXPECT_EQ(scenes.world().screenWidth(), 300);
    EXPECT_FLOAT_EQ(scenes.world().timeScale(), 10) << "the time scale is global, not the scene's";
    // The old scene's objects were destroyed (the last frames of "first" ran their updates), then the
    // new scene woke; its starts come with its first frame.
    Log log = takeLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ((Log(log.end() - 3, log.end())), (Log{"One.OnDestroy", "Two.Awake", "Two.OnEnable"}));
    scenes.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"Two.Start", "Two.Update"}));
}

TEST(SceneManager, AFailedChangeIsLoggedAndKeepsTheScene) {
    TwoScenes s;
    eng::SceneManager scenes(s.content.content());
    scenes.loadScene("first");
    eng::Debug::clear();
    auto op = scenes.LoadSceneAsync(7);
    for (int i = 0; i < 10 && !op->isDone; ++i) scenes.frame(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(scenes.world().find("One"), nullptr);
    ASSERT_EQ(eng::Debug::lines().size(), 1u);
    EXPECT_NE(eng::Debug::lines()[0].find("Scene change failed"), std::string::npos);
}

TEST(World, EndingAScratchWorldHandsCurrentBackToTheOneItInterrupted) {
    eng::World outer;
    {
        eng::World scratch;
        EXPECT_EQ(eng::World::current(), &scratch);
    }
    EXPECT_EQ(eng::World::current(), &outer);
    outer.setTimeScale(2);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 2);
}

}  // namespace

namespace {

// A scratch manager (the pinned replay inside the running game) hands "instance" back when it ends,
// whatever order managers end in.
TEST(SceneManager, AManagerMadeInsideAnotherHandsTheInstanceBack) {
    TwoScenes s;
    eng::SceneManager outer(s.content.content());
    {
        eng::SceneManager inner(s.content.content());
        EXPECT_EQ(eng::SceneManager::instance(), &inner);
    }
    EXPECT_EQ(eng::SceneManager::instance(), &outer);
    auto a = std::make_unique<eng::SceneManager>(s.content.content());
    auto b = std::make_unique<eng::SceneManager>(s.content.content());
    a.reset();
    EXPECT_EQ(eng::SceneManager::instance(), b.get());
    b.reset();
    EXPECT_EQ(eng::SceneManager::instance(), &outer);
    takeLog();
}

TEST(SceneManager, OnWorldEndSeesEachWorldBeforeTheNextReplacesIt) {
    TwoScenes s;
    std::vector<std::string> ended;
    {
        eng::SceneManager scenes(s.content.content());
        scenes.onWorldEnd = [&](eng::World& w) {
            ended.push_back(w.sceneName + " " + std::to_string(w.frameCount()));
        };
        scenes.loadScene("first");
        scenes.frame(0.1f);
        scenes.frame(0.1f);
        scenes.loadScene("second");
        EXPECT_EQ(ended, (std::vector<std::string>{"first 2"}));
        scenes.onWorldEnd = nullptr;
    }
    takeLog();
}

}  // namespace
