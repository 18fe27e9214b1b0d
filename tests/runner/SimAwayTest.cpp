// The runner's wall clock and its simulated absences (--away): the clock moves with the frames from when
// the court was last seen, an absence before the run moves its start, and one during the run closes the
// game as a quit does and starts the player's level again as a new process would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Recorder.h"
#include "engine/Reflect.h"
#include "engine/World.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "runner/SimCommand.h"
#include "runner/TwoSceneBuild.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::json;

namespace simaway {

struct Seen {
    std::string what;  // "start", "update", "quit", "destroy"
    std::string scene;
    double clock = 0;
    int money = -1;  // the record's wallet as the hook found it in memory (start only)
};
std::vector<Seen>& seen() {
    static std::vector<Seen> log;
    return log;
}

// Notes the wall clock at each hook. As the game's own court does, it tells the court when it was last
// seen as the game quits; and it leaves a change in the record in memory, never saved, as the world goes:
// a game started again after a quit must not find it.
class AwayWitness : public eng::Component {
    ENG_COMPONENT(AwayWitness)
public:
    void Start() override {
        mc::SaveLoadSystem& r = mc::SaveLoadSystem::current();
        note("start", r.TotalMoney);
        mc::SaveLoadSystem::Save();
    }
    void Update() override { note("update"); }
    void OnApplicationQuit() override {
        note("quit");
        mc::SaveLoadSystem::current().TotalMoney += 5;
        mc::SaveLoadSystem::Save();
        mc::SavedCourt::update([](mc::Court& c) { c.leftAt = eng::Application::wallClock(); });
    }
    void OnDestroy() override {
        note("destroy");
        if (mc::SaveLoadSystem::instance) mc::SaveLoadSystem::instance->TotalMoney += 1000;
    }
    void reflect(eng::FieldIO&) override {}

private:
    void note(const char* what, int money = -1) {
        seen().push_back({what, gameObject()->world()->sceneName, eng::Application::wallClock(), money});
    }
};
ENG_REGISTER_COMPONENT(AwayWitness);

double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::vector<Seen> only(const char* what) {
    std::vector<Seen> out;
    for (const Seen& s : seen())
        if (s.what == what) out.push_back(s);
    return out;
}

// Two levels of a build, each with a button that leads on as an exit does, and a demo outside the build.
struct AwayCourt {
    enginetest::TempContent content;
    testsupport::TempDir tmp{"simaway"};
    AwayCourt() {
        runnertest::writeTwoSceneBuild(content, tmp, [](const char*) {
            return json{{"name", "Witness"}, {"components", {{{"type", "AwayWitness"}}}}};
        });
    }
    // Runs sim with `more` on the data folder `data`; the scene the run ended in.
    std::string run(const std::string& scene, const std::string& data, std::vector<std::string> more,
                    bool press = false) {
        seen().clear();
        std::vector<std::string> args = {"sim",  "--scene", scene,
                                         "--dt", "0.5",     "--data-dir",
                                         data,   "--dump",  (tmp.path / "d.json").string()};
        args.insert(args.end(), more.begin(), more.end());
        if (press) args.insert(args.end(), {"--input", (tmp.path / "press.jsonl").string()});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream e;
        auto* old = std::cerr.rdbuf(e.rdbuf());
        mc::SaveLoadSystem::instance.reset();  // a new process
        mc::SavedCourt::forget();
        int rc = mc::runSimCommand(int(argv.size()), argv.data());
        std::cerr.rdbuf(old);
        EXPECT_EQ(rc, 0) << e.str();
        return json::parse(std::ifstream(tmp.path / "d.json"))["scene"];
    }
    std::string folder(const std::string& name) const { return (tmp.path / name).string(); }
};

}  // namespace simaway

namespace {

using simaway::only;
using simaway::seen;

// The clock steps a frame's time with each frame, from the real time on a folder that has never seen the
// court, to the end of the run's world; the device's clock is back after the run.
TEST(SimAway, TheRunsClockMovesWithItsFramesAndTheDevicesComesBackAfter) {
    simaway::AwayCourt c;
    const double before = simaway::realNow();
    c.run("first", c.folder("fresh"), {"--seconds", "2"});
    auto updates = only("update");
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_GE(updates[0].clock, before - 1);
    EXPECT_LE(updates[0].clock, simaway::realNow() + 1);
    for (size_t i = 1; i < updates.size(); ++i) EXPECT_EQ(updates[i].clock - updates[i - 1].clock, 0.5);
    EXPECT_EQ(only("start")[0].clock, updates[0].clock);
    // The world the run leaves ends after its dump, still on the run's clock.
    ASSERT_EQ(only("destroy").size(), 1u);
    EXPECT_EQ(only("destroy")[0].clock, updates[0].clock + 2);
    EXPECT_LT(std::fabs(eng::Application::wallClock() - simaway::realNow()), 5);
}

// An absence at a game time: the quit hooks run at the time the game closed, the old world goes then, and
// the player's level starts again that many seconds later, with the record as its file holds it (the quit's
// change saved, the dying world's unsaved one not). A folder whose court was last seen then starts a later
// run there, and an absence before the run moves that start, backwards too.
TEST(SimAway, AnAbsenceDuringTheRunClosesTheGameAndStartsItAgainLater) {
    simaway::AwayCourt c;
    const std::string data = c.folder("data");
    EXPECT_EQ(c.run("first", data, {"--seconds", "3", "--away", "3600@1"}), "first");
    auto starts = only("start");
    ASSERT_EQ(starts.size(), 2u);
    const double c0 = starts[0].clock;
    EXPECT_EQ(starts[0].money, 0);
    ASSERT_EQ(only("quit").size(), 1u);
    EXPECT_EQ(only("quit")[0].clock, c0 + 1);
    ASSERT_GE(only("destroy").size(), 1u);
    EXPECT_EQ(only("destroy")[0].clock, c0 + 1);
    EXPECT_EQ(starts[1].clock, c0 + 1 + 3600);
    EXPECT_EQ(starts[1].money, 5)
        << "the quit's save landed, and nothing of the old process stayed in memory";
    EXPECT_EQ(only("update").back().clock, c0 + 3600 + 2.5);
    EXPECT_EQ(mc::SavedCourt::get().leftAt, c0 + 1);

    struct Case {
        const char* name;
        std::vector<std::string> more;
        double startsAt;  // from when the court was last seen
    } cases[] = {
        {"no absence: when the court was last seen", {}, 0},
        {"an hour away", {"--away", "3600"}, 3600},
        {"the clock ran backwards", {"--away", "-90.5"}, -90.5},
        {"absences before the run add up", {"--away", "60", "--away", "-10", "--away", "5@1"}, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(c.folder("again"));
        fs::copy(data, c.folder("again"));
        c.run("first", c.folder("again"), k.more);
        ASSERT_FALSE(only("start").empty());
        EXPECT_EQ(only("start")[0].clock, c0 + 1 + k.startsAt);
    }
}

// The game starts again on the player's level, the one its exit led to; a scene outside the build starts
// again as itself. Absences come in the order of their times, each once, however they were given.
TEST(SimAway, TheGameStartsAgainOnThePlayersLevelAndAbsencesComeInTimeOrder) {
    simaway::AwayCourt c;
    EXPECT_EQ(c.run("first", c.folder("level"), {"--seconds", "3", "--dt", "0.05", "--away", "100@2"}, true),
              "second");
    auto starts = only("start");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].scene, "second");
    EXPECT_EQ(starts[2].scene, "second");
    EXPECT_NEAR(starts[2].clock, starts[0].clock + 2 + 100, 1e-6);

    EXPECT_EQ(c.run("outside", c.folder("demo"), {"--seconds", "3", "--away", "100@2", "--away", "-30@1"}),
              "outside");
    starts = only("start");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].scene, "outside");
    EXPECT_EQ(starts[1].clock, starts[0].clock + 1 - 30);
    EXPECT_EQ(starts[2].clock, starts[0].clock + 2 - 30 + 100);
    EXPECT_EQ(only("quit").size(), 2u);

    // At the run's end: the world the run leaves is the one started again.
    c.run("first", c.folder("end"), {"--seconds", "1", "--away", "10@1"});
    EXPECT_EQ(only("quit").size(), 1u);
    EXPECT_EQ(only("start").size(), 1u) << "started again, but no frame ran after";
}

}  // namespace
