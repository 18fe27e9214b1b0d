// `--record`: a run's input written as a script that `sim --input` replays to the same world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/InputRecorder.h"
#include "runner/InputScript.h"
#include "runner/Options.h"
#include "runner/Replay.h"
#include "support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The staff demo's purchases and a hire, with taps, keys and axes that do not print short: thirds,
// tenths, a negative zero, an axis past the edge that the reader clamps.
const char* kStaffRun = R"({"t": 0, "joy": [0.1, 0.33333334]}
{"t": 0.2, "tap": [640.25, 100.125]}
{"t": 0.5, "joy": [0.2468, 0.9691]}
{"t": 1.01, "joy": [-0.0, 0.7]}
{"t": 1.5, "joy": [2.5, -0.3]}
{"t": 2.0, "key": "S"}
{"t": 2.0, "key": "B"}
{"t": 2.4, "joy": [0.2468, 0.9691]}
{"t": 3.133, "joy": [0, 0]}
{"t": 3.533, "press": "RestaurantUpgradeCanvas/Panel/R0/Buy"}
{"t": 3.683, "press": "RestaurantUpgradeCanvas/Panel/R8/Buy"}
{"t": 3.833, "key": "C"}
{"t": 4.133, "press": "RestaurantUpgradeCanvas/Panel/R1/Buy"}
{"t": 4.133, "tap": [12.5, 700]}
{"t": 4.533, "joy": [0.9916, 0.1296]}
{"t": 5.283, "joy": [0, 0]}
{"t": 5.683, "press": "StaffUpgradeCanvas/Panel/R0/Buy"}
)";

// In the process's own scratch services, as the pinned replays run: each run from an empty data folder.
mc::ReplayResult sim(const testsupport::TempDir& tmp, const std::string& data,
                     std::vector<std::string> args) {
    return mc::replaySim(args, (tmp.path / data).string());
}

TEST(Record, ARecordedRunReplaysToTheSameDumpAndRecordsItselfAgain) {
    testsupport::TempDir tmp("record");
    const std::string script = tmp.write("staff.jsonl", kStaffRun);
    const std::string rec = (tmp.path / "rec.jsonl").string(), again = (tmp.path / "again.jsonl").string();
    auto run = [&](const std::string& input, const std::string& data, const std::string& record) {
        std::vector<std::string> args = {"--scene", "staff-demo", "--seconds", "7",
                                         "--size",  "1000x600",   "--input",   input};
        if (!record.empty()) args.insert(args.end(), {"--record", record});
        mc::ReplayResult r = sim(tmp, data, args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.hash;
    };
    const std::string original = run(script, "d1", rec);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(run(rec, "d2", again), original);
    // Written as read: the replay's recording is the recording, byte for byte.
    EXPECT_EQ(readFile(again), readFile(rec));
    // And the run without any recording is the same run.
    EXPECT_EQ(run(script, "d3", ""), original);

    std::vector<mc::ScriptEvent> events;
    ASSERT_EQ(mc::readInputScript(rec, events), "");
    ASSERT_FALSE(events.empty());
    // As long as the run, and everything at the start of the frame that took it.
    EXPECT_EQ(events.back().t, 7.0);
    int presses = 0, keys = 0, taps = 0;
    for (const auto& e : events) {
        EXPECT_NEAR(e.t * 60, std::round(e.t * 60), 1e-9) << "line " << e.line;
        presses += e.kind == mc::ScriptEvent::Kind::Press;
        keys += e.kind == mc::ScriptEvent::Kind::Key;
        taps += e.kind == mc::ScriptEvent::Kind::Tap;
    }
    EXPECT_EQ(presses, 4);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(taps, 2);
}

// Each axis and tap comes back from the script as the very float the world held, signed zero included.
TEST(Record, NumbersReadBackBitForBit) {
    const float values[] = {0.0f,        -0.0f,        1.0f,  -1.0f,    0.1f, 1.0f / 3.0f,
                            0.70710677f, -0.99999994f, 1e-7f, 1.4e-45f, 0.5f, -0.2468f};
    for (float h : values) {
        eng::Input in;
        in.setJoystick(h, -h);
        in.tap({h * 1000.0f, h});
        mc::InputRecorder r;
        r.openInMemory();
        r.record(1.0 / 60.0, in);
        auto events = mc::parseInputScript(r.script(0.5), "r");
        ASSERT_EQ(events.size(), 3u) << r.script(0.5);
        EXPECT_EQ(events[0].t, 1.0 / 60.0);
        auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        EXPECT_TRUE(same(events[0].h, h) && same(events[0].v, -h)) << h << ": " << r.text();
        EXPECT_TRUE(same(events[1].h, h * 1000.0f) && same(events[1].v, h)) << h << ": " << r.text();
    }
    // Whole times of many frames stay on their frame.
    for (std::uint64_t f : {1ull, 7ull, 59ull, 61ull, 123457ull, 2159999ull}) {
        double t = double(f) / 60.0;
        EXPECT_EQ(std::strtod(mc::formatTime(t).c_str(), nullptr), t) << f;
    }
}

TEST(Record, AxesAreWrittenWhenTheyChangeAndEveryPressAsItComes) {
    mc::InputRecorder r;
    r.openInMemory();
    eng::Input in;
    for (int f = 0; f < 4; ++f) r.record(f / 60.0, in);
    in.setJoystick(-0.0f, 0);  // a flip of the sign is a change the game can see
    r.record(4 / 60.0, in);
    in.pressKey("C");
    in.pressButton("Canvas/Go");
    in.pressButton("Canvas/Go");
    in.tap({3, 4});
    r.record(5 / 60.0, in);
    in.sample();
    r.record(6 / 60.0, in);
    auto events = mc::parseInputScript(r.script(7 / 60.0), "r");
    using K = mc::ScriptEvent::Kind;
    std::vector<K> kinds;
    for (auto& e : events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Joy, K::Joy, K::Key, K::Press, K::Press, K::Tap, K::Joy}))
        << r.text();
    EXPECT_TRUE(std::signbit(events[1].h));
    EXPECT_EQ(events.back().t, 7 / 60.0);
}

// What a crash leaves: the file holds every line older than a second.
TEST(Record, TheFileIsNeverMoreThanASecondBehind) {
    testsupport::TempDir tmp("record-flush");
    const std::string file = (tmp.path / "r.jsonl").string();
    mc::InputRecorder r;
    ASSERT_EQ(r.open(file), "");
    eng::Input in;
    for (int f = 0; f < 200; ++f) {
        in.setJoystick(float(f % 7) / 7.0f, 0);
        r.record(f / 60.0, in);
        double now = f / 60.0;
        auto written = mc::parseInputScript(readFile(file), file);
        double newest = written.empty() ? -1 : written.back().t;
        if (now >= 1.0) ASSERT_GE(newest, now - 1.0 - 1e-9) << "frame " << f;
    }
    ASSERT_TRUE(r.finish(200 / 60.0));
    auto all = mc::parseInputScript(readFile(file), file);
    EXPECT_EQ(all.size(), 201u);
}

TEST(Record, AFileThatCannotBeWrittenIsSaidAndNothingIsLost) {
    testsupport::TempDir tmp("record-bad");
    const std::string script = tmp.write("in.jsonl", "{\"t\":0,\"joy\":[1,0]}\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--record", (tmp.path / "no/such/folder/r.jsonl").string()}, "cannot write record file "},
        {{"--record", tmp.path.string()}, "cannot write record file " + tmp.path.string()},
        {{"--input", script, "--record", script}, "--record would write over the --input script"},
        {{"--input", script, "--record", (tmp.path / "." / "in.jsonl").string()}, "would write over"},
        // Every write fails: said after the run, not taken for a recording.
        {{"--record", "/dev/full"}, "cannot write record file /dev/full (No space left on device)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--scene", "walk-demo", "--seconds", "1.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        mc::ReplayResult r = sim(tmp, "data", args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
    EXPECT_EQ(readFile(script), "{\"t\":0,\"joy\":[1,0]}\n");
}

TEST(Record, TheReplayCommandRunsTheRecordedLength) {
    EXPECT_EQ(mc::replayCommand("level-1", 743, 1280, 720, "run.jsonl"),
              "mealcourt sim --scene level-1 --seconds 12.383 --size 1280x720 --input run.jsonl");
    EXPECT_EQ(mc::replayCommand("level-1", 60, 320, 180, "my run's.jsonl"),
              "mealcourt sim --scene level-1 --seconds 1.000 --size 320x180 --input 'my run'\\''s.jsonl'");
    mc::RunOptions o;
    ASSERT_EQ(mc::parseSimOptions({"--scene", "s", "--seconds", "12.383"}, o), "");
    EXPECT_EQ(mc::simFrames(o), 743u);
}

}  // namespace
