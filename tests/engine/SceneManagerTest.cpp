#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Recorder.h"
#include "engine/SceneCheck.h"
#include "engine/SceneManager.h"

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
    // new scene woke and ran its first frame in the same frame: what is drawn after it has started.
    Log log = takeLog();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ((Log(log.end() - 5, log.end())),
              (Log{"One.OnDestroy", "Two.Awake", "Two.OnEnable", "Two.Start", "Two.Update"}));
    scenes.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"Two.Update"}));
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

// The hook sees each scene that became current once, alive and in place; a change that fails starts none.
TEST(SceneManager, OnSceneStartedFiresOnceForEachSceneThatBecomesCurrent) {
    TempContent content;
    content.write("build.json", R"({"scenes": ["first", "second", "broken"]})");
    content.scene("first", R"({"objects": [{"name": "One", "components": [{"type": "Recorder"}]}]})");
    content.scene("second", R"({"objects": [{"name": "Two", "components": [{"type": "Recorder"}]}]})");
    content.scene("broken", R"({"objects": [{"name": "Bad", "components": [{"type": "NoSuchThing"}]}]})");
    std::vector<std::string> started;
    {
        eng::SceneManager scenes(content.content());
        scenes.onSceneStarted = [&](eng::World& w) {
            EXPECT_EQ(&w, &scenes.world()) << "called with the world that is now current";
            EXPECT_EQ(w.objectCount(), 1u) << w.sceneName << " is built and the old scene is gone";
            started.push_back(w.sceneName);
        };
        auto change = [&](int index) {
            auto op = scenes.LoadSceneAsync(index);
            for (int i = 0; i < 20 && !op->isDone; ++i) scenes.frame(0.1f);
            EXPECT_TRUE(op->isDone);
            return op->error;
        };
        scenes.loadScene("first");
        EXPECT_EQ(started, (Log{"first"}));
        EXPECT_NE(change(7), "") << "no such build index";
        EXPECT_NE(change(2), "") << "fails while built";
        EXPECT_EQ(started, (Log{"first"}));
        EXPECT_EQ(change(1), "");
        for (int i = 0; i < 5; ++i) scenes.frame(0.1f);
        EXPECT_EQ(started, (Log{"first", "second"}));
        scenes.loadScene(0);
        EXPECT_EQ(started, (Log{"first", "second", "first"}));
        EXPECT_THROW(scenes.loadScene("nowhere"), eng::ContentError);
        EXPECT_EQ(started.size(), 3u) << "a load that throws starts nothing";
        scenes.onSceneStarted = nullptr;
    }
    eng::Debug::clear();
    takeLog();
}

}  // namespace

namespace {

// Notes, as its fields are read, whether its own world is the current one: components are made and read
// with their world current, while the running world has it back between slices.
class BuildWitness : public eng::Component {
    ENG_COMPONENT(BuildWitness)
public:
    int n = 0;
    static int& readsInOwnWorld() {
        static int r = 0;
        return r;
    }
    static int& readsElsewhere() {
        static int r = 0;
        return r;
    }
    void reflect(eng::FieldIO& io) override {
        io("n", n);
        ++(eng::World::current() == gameObject()->world() ? readsInOwnWorld() : readsElsewhere());
    }
};
ENG_REGISTER_COMPONENT(BuildWitness);

// `count` roots named Big0..., each with a recorder (logging as "Big") and a witness; `patch` edits the
// description of object i.
template <class Patch>
std::string bigScene(int count, Patch patch) {
    eng::json objects = eng::json::array();
    for (int i = 0; i < count; ++i) {
        eng::json o = {
            {"name", "Big" + std::to_string(i)},
            {"components", {{{"type", "Recorder"}, {"label", "Big"}}, {{"type", "BuildWitness"}, {"n", i}}}}};
        patch(i, o);
        objects.push_back(o);
    }
    return eng::json{{"objects", objects}}.dump();
}
std::string bigScene(int count) {
    return bigScene(count, [](int, eng::json&) {});
}

// "first" (One, a recorder) and "big", a scene of many objects; build indices 0 and 1.
struct OldAndBig {
    TempContent content;
    explicit OldAndBig(const std::string& big = bigScene(300)) {
        content.write("build.json", R"({"scenes": ["first", "big", "second"]})");
        content.scene("first", R"({"objects": [{"name": "One", "components": [{"type": "Recorder"}]}]})");
        content.scene("big", big);
        content.scene("second", R"({"objects": [{"name": "Two", "components": [{"type": "Recorder"}]}]})");
    }
};

bool anyFrom(const Log& log, const std::string& who) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.rfind(who + ".", 0) == 0; });
}

// What a change looked like from the running game, frame by frame.
struct Watched {
    int frames = 0;
    std::vector<float> progress;
    int oldUpdates = 0;  // One's updates during the load
    bool oldAlwaysCurrent = true;
    bool newReachable = false;  // a Big object found through the old world
    bool newHookEarly = false;  // a hook of the new scene before the swap
};

Watched watch(eng::SceneManager& scenes, const std::shared_ptr<eng::AsyncOperation>& op,
              int maxFrames = 200) {
    Watched w;
    eng::World* old = &scenes.world();
    auto* one = old->find("One")->GetComponent<Recorder>();
    int before = one->updates;
    while (!op->isDone && w.frames < maxFrames) {
        scenes.frame(0.1f);
        ++w.frames;
        w.progress.push_back(op->progress);
        if (op->isDone) break;
        w.oldUpdates = one->updates - before;
        w.oldAlwaysCurrent = w.oldAlwaysCurrent && eng::World::current() == old && &scenes.world() == old;
        w.newReachable = w.newReachable || old->find("Big0") || old->find("Big299");
        w.newHookEarly = w.newHookEarly || anyFrom(takeLog(), "Big");
    }
    return w;
}

TEST(SceneManager, TheOldSceneRunsWhileALargeSceneIsBuiltASlicePerFrame) {
    OldAndBig s;
    eng::SceneManager scenes(s.content.content());
    scenes.slice = {50, 100};
    scenes.loadScene("first");
    scenes.frame(0.1f);
    takeLog();
    BuildWitness::readsInOwnWorld() = BuildWitness::readsElsewhere() = 0;

    auto op = scenes.LoadSceneAsync(1);
    Watched w = watch(scenes, op);
    ASSERT_TRUE(op->isDone) << op->error;
    EXPECT_TRUE(op->error.empty()) << op->error;
    // Several slices of objects and of fields, each with a frame of the old scene.
    EXPECT_GE(w.frames, 12);
    EXPECT_EQ(w.oldUpdates, w.frames - 1) << "the old scene steps every frame until the swap";
    EXPECT_TRUE(w.oldAlwaysCurrent);
    EXPECT_FALSE(w.newReachable);
    EXPECT_FALSE(w.newHookEarly);
    EXPECT_EQ(BuildWitness::readsInOwnWorld(), 300);
    EXPECT_EQ(BuildWitness::readsElsewhere(), 0);

    ASSERT_EQ(w.progress.size(), size_t(w.frames));
    EXPECT_TRUE(std::is_sorted(w.progress.begin(), w.progress.end()));
    EXPECT_GT(w.progress.front(), 0.f);
    EXPECT_LT(w.progress[w.progress.size() - 2], 1.f);
    EXPECT_FLOAT_EQ(w.progress.back(), 1.f);
    // More than a few distinct values: the bar moves with the work, not in a jump at the end.
    EXPECT_GE(std::set<float>(w.progress.begin(), w.progress.end()).size(), 6u);

    // The swap, before the frame's updates: the old scene's last hook, the whole new scene's creation and
    // enable hooks, then its first frame with its start hooks, in that one frame.
    EXPECT_EQ(eng::World::current(), &scenes.world());
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 1);
    EXPECT_EQ(scenes.world().frameCount(), 1u);
    EXPECT_EQ(scenes.world().find("One"), nullptr);
    EXPECT_NE(scenes.world().find("Big299"), nullptr);
    EXPECT_FALSE(scenes.world().building);
    Log log = takeLog();
    ASSERT_EQ(log.size(), 1201u);
    EXPECT_EQ(log.front(), "One.OnDestroy");
    for (const char* hook : {"Big.Awake", "Big.OnEnable", "Big.Start", "Big.Update"})
        EXPECT_EQ(std::count(log.begin(), log.end(), hook), 300) << hook;
    auto firstStart = std::find(log.begin(), log.end(), "Big.Start");
    EXPECT_EQ(std::find(firstStart, log.end(), "Big.OnEnable"), log.end()) << "every object woke before any started";
    scenes.frame(0.1f);
    Log next = takeLog();
    EXPECT_EQ(std::count(next.begin(), next.end(), "Big.Start"), 0);
    EXPECT_EQ(std::count(next.begin(), next.end(), "Big.Update"), 300);
}

// The frames a change takes follow from the scene and the slice size alone, never from the clock, so
// replays of a run with a change hash the same everywhere.
TEST(SceneManager, TheFramesAChangeTakesDependOnlyOnTheContentAndTheSlice) {
    OldAndBig s;
    auto framesWith = [&](eng::BuildSlice slice) {
        eng::SceneManager scenes(s.content.content());
        scenes.slice = slice;
        scenes.loadScene("first");
        auto op = scenes.LoadSceneAsync(1);
        Watched w = watch(scenes, op, 5000);
        EXPECT_TRUE(op->isDone && op->error.empty()) << op->error;
        takeLog();
        return w.frames;
    };
    int normal = framesWith({});
    EXPECT_EQ(framesWith({}), normal);
    int whole = framesWith(eng::BuildSlice::whole());
    int small = framesWith({16, 32});
    EXPECT_LT(whole, normal);
    EXPECT_LT(normal, small);
    // A slice builds whole roots: one past the budget still makes progress.
    EXPECT_GT(framesWith({0, 0}), small);
}

TEST(SceneManager, AChangeAskedForDuringALoadReturnsTheOneUnderWay) {
    OldAndBig s;
    eng::SceneManager scenes(s.content.content());
    scenes.loadScene("first");
    // The exit is touched again every frame of the load, as the player stands on it.
    std::vector<std::shared_ptr<eng::AsyncOperation>> asked;
    scenes.world().find("One")->GetComponent<Recorder>()->onUpdate = [&](Recorder&) {
        asked.push_back(eng::SceneManager::instance()->LoadSceneAsync(2));
    };
    auto op = scenes.LoadSceneAsync(1);
    EXPECT_EQ(scenes.LoadSceneAsync(2), op);
    EXPECT_TRUE(scenes.loading());
    Watched w = watch(scenes, op);
    ASSERT_TRUE(op->isDone);
    // Every frame of the old scene during the load; the swap's frame is the new scene's.
    EXPECT_EQ(asked.size(), size_t(w.frames - 1));
    for (auto& a : asked) EXPECT_EQ(a, op);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 1);
    EXPECT_FALSE(scenes.loading());
    // Once done, the next change is a new one.
    auto next = scenes.LoadSceneAsync(2);
    EXPECT_NE(next, op);
    for (int i = 0; i < 20 && !next->isDone; ++i) scenes.frame(0.1f);
    EXPECT_NE(scenes.world().find("Two"), nullptr);
    takeLog();
}

// A change that fails at any stage of the build leaves the running scene as it was, and the next change
// still works.
TEST(SceneManager, AChangeThatFailsMidBuildKeepsTheSceneRunning) {
    const std::string kCheck = "test: no object named Forbidden";
    eng::SceneChecks::add(kCheck, [](const eng::World& w, std::vector<std::string>& out) {
        if (eng::Object* o = w.find("Forbidden")) out.push_back("object \"" + o->path() + "\": not here");
    });
    struct Case {
        const char* what;
        std::string scene;
        const char* error;  // in the message, after "big.json"
    };
    const Case cases[] = {
        {"a bad field in a late object",
         bigScene(300,
                  [](int i, eng::json& o) {
                      if (i == 280) o["components"][1]["m"] = 1;
                  }),
         "object \"Big280\": component BuildWitness: unknown field \"m\""},
        {"an unknown component in a late object",
         bigScene(300,
                  [](int i, eng::json& o) {
                      if (i == 280) o["components"].push_back({{"type", "Nope"}});
                  }),
         "object \"Big280\": unknown component \"Nope\""},
        {"a failed scene check",
         bigScene(300,
                  [](int i, eng::json& o) {
                      if (i == 299) o["name"] = "Forbidden";
                  }),
         "object \"Forbidden\": not here"},
        {"a broken file", bigScene(300).substr(0, 5000), "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldAndBig s(c.scene);
        eng::SceneManager scenes(s.content.content());
        std::vector<std::uint64_t> made;
        scenes.onNewWorld = [&](eng::World& w) { made.push_back(w.serial()); };
        scenes.loadScene("first");
        eng::World* old = &scenes.world();
        takeLog();
        eng::Debug::clear();

        auto op = scenes.LoadSceneAsync(1);
        Watched w = watch(scenes, op);
        ASSERT_TRUE(op->isDone);
        EXPECT_NE(op->error.find("big.json"), std::string::npos) << op->error;
        EXPECT_NE(op->error.find(c.error), std::string::npos) << op->error;
        ASSERT_EQ(eng::Debug::lines().size(), 1u);
        EXPECT_EQ(eng::Debug::lines()[0], "Scene change failed: " + op->error);
        EXPECT_LT(op->progress, 1.f);
        EXPECT_TRUE(std::is_sorted(w.progress.begin(), w.progress.end()));
        // The old scene is untouched and current, the half-built world is gone, and nothing of it ran.
        EXPECT_EQ(&scenes.world(), old);
        EXPECT_EQ(eng::World::current(), old);
        EXPECT_FALSE(scenes.loading());
        ASSERT_EQ(made.size(), 2u);
        EXPECT_FALSE(eng::World::alive(made[1]));
        EXPECT_FALSE(anyFrom(takeLog(), "Big"));
        int updates = old->find("One")->GetComponent<Recorder>()->updates;
        scenes.frame(0.1f);
        EXPECT_EQ(old->find("One")->GetComponent<Recorder>()->updates, updates + 1);

        auto again = scenes.LoadSceneAsync(2);
        EXPECT_NE(again, op);
        for (int i = 0; i < 20 && !again->isDone; ++i) scenes.frame(0.1f);
        EXPECT_TRUE(again->error.empty()) << again->error;
        EXPECT_NE(scenes.world().find("Two"), nullptr);
        takeLog();
    }
    eng::SceneChecks::remove(kCheck);
}

// Front-ends size the new world before anything is built in it; the global time scale, set during the
// load, carries over at the swap.
TEST(SceneManager, TheNewWorldIsSetUpBeforeItsSceneIsBuilt) {
    OldAndBig s;
    eng::SceneManager scenes(s.content.content());
    scenes.loadScene("first");
    size_t objectsWhenNew = 99;
    scenes.onNewWorld = [&](eng::World& w) {
        objectsWhenNew = w.objectCount();
        w.setScreenSize(640, 360);
    };
    auto op = scenes.LoadSceneAsync(1);
    scenes.frame(0.1f);
    scenes.world().setTimeScale(0);  // paused while the bar fills
    watch(scenes, op);
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(objectsWhenNew, 0u);
    EXPECT_EQ(scenes.world().screenWidth(), 640);
    EXPECT_FLOAT_EQ(scenes.world().timeScale(), 0);
    scenes.onNewWorld = nullptr;
    takeLog();
}

// A direct load during a change replaces both: the change ends, and never swaps in later.
TEST(SceneManager, ADirectLoadDuringAChangeEndsTheChange) {
    OldAndBig s;
    takeLog();  // what earlier tests' scenes said as they ended
    eng::SceneManager scenes(s.content.content());
    scenes.loadScene("first");
    auto op = scenes.LoadSceneAsync(1);
    scenes.frame(0.1f);
    scenes.frame(0.1f);
    scenes.loadScene("second");
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->error.empty());
    for (int i = 0; i < 30; ++i) scenes.frame(0.1f);
    EXPECT_NE(scenes.world().find("Two"), nullptr);
    EXPECT_FALSE(anyFrom(takeLog(), "Big"));
}

}  // namespace
