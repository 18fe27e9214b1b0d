/*
 * Runs the sim command inside the test process on the walk demo and judges it by what it leaves:
 * exit code, stdout, stderr and the JSON dump. Most tests write a small input script to a
 * temporary folder, run the command through one helper that captures both streams, then read the
 * dump back. Runs that are compared get data folders of their own, so one cannot start from what
 * another saved. The later tests cover the dump's hash and the frame profile, the last two calling
 * the profile formatter and the run function directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/Recorder.h"
#include "runner/Sim.h"
#include "runner/SimCommand.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("sim") {}
};

// Adds the command name, runs the command and returns its exit code. Both streams are captured on
// each call, and those the caller passes no string for are dropped. The argv pointers aim into
// args, which must not change before the command returns.
int runCommand(std::vector<std::string> args, std::string* err = nullptr, std::string* out = nullptr) {
    args.insert(args.begin(), "sim");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int rc = mc::runSimCommand(int(argv.size()), argv.data());
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    if (out) *out = o;
    return rc;
}

// Read in binary, so the text has the exact bytes of the file; the hash test depends on that.
std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A missing or malformed dump makes the parse throw, which fails the test at once.
eng::json readJson(const std::string& file) {
    std::ifstream in(file);
    return eng::json::parse(in);
}

// Finds an object of the dump by its full path, or returns nullptr if there is none. The result
// points into the dump passed in, so that must be a variable that outlives it and not a temporary.
const eng::json* object(const eng::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(Sim, WalkRightEndsBeforeTheWallFacingPlusX) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl", "{\"t\":0,\"joy\":[1,0]}\n");
    std::string dump = (tmp.path / "d.json").string();
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "3", "--input", input, "--dump", dump,
                          "--data-dir", (tmp.path / "data").string()}),
              0);
    eng::json d = readJson(dump);
    const eng::json* player = object(d, "Player");
    ASSERT_NE(player, nullptr);
    float x = (*player)["position"][0].get<float>();
    EXPECT_GT(x, 4.0f);
    EXPECT_LT(x, 5.5f);
    EXPECT_EQ((*player)["rotation"][1].get<float>(), 90.0f);
}

// The script changes direction, presses a key and stops, so that more than one straight walk has
// to repeat exactly. The dumps are compared as text, where even a difference in the last printed
// digit counts.
TEST(Sim, SameSceneInputAndSeedGiveIdenticalDumps) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl",
                                  "{\"t\":0,\"joy\":[0.4,1]}\n"
                                  "{\"t\":0.7,\"joy\":[-1,0.2]}\n"
                                  "{\"t\":1.2,\"key\":\"Space\"}\n"
                                  "{\"t\":1.5,\"joy\":[0,-1]}\n"
                                  "{\"t\":2.5,\"joy\":[0,0]}\n");
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        std::string dump = (tmp.path / ("d" + std::to_string(i) + ".json")).string();
        // Each run has its own data folder, or the second could begin from a save made by the
        // first and differ for that reason.
        ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "4", "--dt", "0.02", "--input", input,
                              "--seed", "7", "--dump", dump, "--data-dir",
                              (tmp.path / ("data" + std::to_string(i))).string()}),
                  0);
        std::ifstream in(dump);
        texts[i].assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two dumps that could not be read would both be empty and compare equal, so this has to be
    // checked first.
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(Sim, JoystickEventsTakeEffectFromTheirTime) {
    TempDir tmp;
    // With 0.05 s frames the stick is held for 10 of them, from 1 s to 1.5 s: 10 * 0.05 * 4 = 2
    // units. One frame too many or too few shifts the result by 0.2, far more than the tolerance
    // of 0.001.
    std::string input = tmp.write("in.jsonl", "{\"t\":1,\"joy\":[1,0]}\n{\"t\":1.5,\"joy\":[0,0]}\n");
    std::string dump = (tmp.path / "d.json").string();
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "2", "--dt", "0.05", "--input", input,
                          "--dump", dump, "--data-dir", (tmp.path / "data").string()}),
              0);
    eng::json d = readJson(dump);
    // Half a second of walking at 4 units per second.
    EXPECT_NEAR((*object(d, "Player"))["position"][0].get<float>(), 2.0f, 1e-3f);
}

TEST(Sim, BadCommandLinesAndInputFilesExitTwoWithAClearMessage) {
    TempDir tmp;
    struct Case {
        std::vector<std::string> args;
        std::string input;  // written to in.jsonl and passed with --input when not empty
        std::string message;
    } cases[] = {
        {{"--scene", "walk-demo", "--bogus"}, "", "unknown option \"--bogus\""},
        {{"--seconds", "1"}, "", "--scene is required"},
        {{"--scene", "walk-demo", "--seconds", "soon"}, "", "--seconds needs a time"},
        {{"--scene", "walk-demo", "--dt", "0"}, "", "--dt needs a frame time"},
        {{"--scene", "walk-demo", "--input"}, "", "--input needs a file"},
        {{"--scene", "walk-demo", "--input", "/nonexistent/in.jsonl"}, "", "cannot read input file"},
        {{"--scene", "walk-demo"}, "{\"t\":0,\"joy\":[1,0]}\nnot json\n", "in.jsonl:2: not a JSON object"},
        {{"--scene", "walk-demo"}, "{\"joy\":[1,0]}\n", "in.jsonl:1: needs a time"},
        {{"--scene", "walk-demo"}, "{\"t\":1,\"jump\":true}\n", "in.jsonl:1: unknown event \"jump\""},
        {{"--scene", "walk-demo"}, "{\"t\":1,\"joy\":[1]}\n", "\"joy\" must be [horizontal, vertical]"},
        {{"--scene", "walk-demo"},
         "{\"t\":2,\"key\":\"B\"}\n{\"t\":1,\"key\":\"B\"}\n",
         "in.jsonl:2: events must be in time order"},
        {{"--scene", "walk-demo"}, "{\"t\":1,\"key\":\"B\",\"press\":\"UI/X\"}\n", "one event per line"},
        {{"--scene", "walk-demo", "--autoplay"}, "{\"t\":1,\"key\":\"B\"}\n", "--autoplay plays by itself"},
        {{"--scene", "walk-demo", "--report", "r.html"}, "", "--report writes what an autoplayed run did"},
        {{"--scene", "walk-demo", "--autoplay", "--report"}, "", "--report needs a file"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        // An empty input means that no --input is added at all, which leaves the options as the
        // case's only fault.
        if (!c.input.empty()) {
            args.push_back("--input");
            args.push_back(tmp.write("in.jsonl", c.input));
        }
        SCOPED_TRACE(c.message);
        std::string err;
        EXPECT_EQ(runCommand(args, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Usage is expected when the fault lies in the options. Cases with a script are left out,
        // and so is the unreadable input file, known by the word "cannot" in its message, since
        // its command line is well formed.
        bool optionError = c.input.empty() && c.message.find("cannot") == std::string::npos;
        if (optionError) {
            EXPECT_NE(err.find("usage:"), std::string::npos) << "option errors print the usage";
        }
    }
}

TEST(Sim, UnknownSceneIsAContentError) {
    std::string err;
    // A scene that does not exist gives exit code 1, apart from the 2 of bad options and scripts:
    // the command line is valid, but the content cannot satisfy it.
    EXPECT_EQ(runCommand({"--scene", "no-such-scene", "--seconds", "0.1"}, &err), 1);
    EXPECT_NE(err.find("no scene \"no-such-scene\""), std::string::npos) << err;
}

// One run writes the dump and a second prints only the hash, because the two options exclude each
// other. The comparison thus also needs both runs to end in the same state.
TEST(Sim, HashIsTheFnv1aOfTheDumpTextItWouldWrite) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl", "{\"t\":0,\"joy\":[1,0.5]}\n");
    std::vector<std::string> run = {"--scene", "walk-demo", "--seconds", "1", "--input", input};
    std::string dump = (tmp.path / "d.json").string(), out, err;
    auto args = run;
    args.insert(args.end(), {"--dump", dump, "--data-dir", (tmp.path / "a").string()});
    ASSERT_EQ(runCommand(args, &err), 0) << err;
    args = run;
    args.insert(args.end(), {"--hash", "--data-dir", (tmp.path / "b").string()});
    ASSERT_EQ(runCommand(args, &err, &out), 0) << err;
    // Stdout must hold the hash and a line break and nothing else, so that a script can use it as
    // it is.
    EXPECT_EQ(out, eng::hashHex(eng::fnv1a64(readText(dump))) + "\n");
    // regex_match has to cover the whole text, so this fixes the width at 16 lower-case digits; a
    // hash with leading zeros must keep them.
    EXPECT_TRUE(std::regex_match(out, std::regex("[0-9a-f]{16}\n"))) << out;
    // The 64-bit FNV-1a of the empty text and of "a", as its authors give them.
    EXPECT_EQ(eng::hashHex(eng::fnv1a64("")), "cbf29ce484222325");
    EXPECT_EQ(eng::hashHex(eng::fnv1a64("a")), "af63dc4c8601ec8c");
    // One or the other: the hash is of the dump that is not written.
    EXPECT_EQ(runCommand({"--scene", "walk-demo", "--hash", "--dump", dump}, &err), 2);
    EXPECT_NE(err.find("not with --dump"), std::string::npos) << err;
}

// The profile goes to stderr, so stdout with --profile is the same hash as without it. That
// equality also shows that timing the phases does not change the simulation. One second at 0.05 s
// a frame gives the 20 frames named in the header.
TEST(Sim, ProfilePrintsEachPhaseOverTheRunsFramesAndLeavesTheDumpAlone) {
    TempDir tmp;
    std::string plain, profiled, err;
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "1", "--dt", "0.05", "--hash", "--data-dir",
                          (tmp.path / "a").string()},
                         nullptr, &plain),
              0);
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "1", "--dt", "0.05", "--hash", "--profile",
                          "--data-dir", (tmp.path / "b").string()},
                         &err, &profiled),
              0);
    EXPECT_EQ(profiled, plain);
    EXPECT_NE(err.find("profile over 20 frames"), std::string::npos) << err;
    for (std::string phase :
         {"input", "start", "triggers", "updates", "routines", "destroy", "drawList", "step"})
        EXPECT_TRUE(std::regex_search(err, std::regex("\n" + phase + " +[0-9]+\\.[0-9]{4} ")))
            << phase << err;
    EXPECT_TRUE(std::regex_search(err, std::regex("\nrun +[0-9.]+ ms on the wall\n"))) << err;
}

TEST(Sim, ProfileTableGivesMeanAndWorstMilliseconds) {
    eng::ProfileTotals t;
    t.frames = 4;
    t.sum.updates = 0.008;  // 2 ms a frame
    t.sum.triggers = 0.002;
    t.max.updates = 0.005;
    std::string table = mc::formatProfile(t);
    EXPECT_NE(table.find("updates        2.0000     5.0000\n"), std::string::npos) << table;
    EXPECT_NE(table.find("triggers       0.5000     0.0000\n"), std::string::npos) << table;
    EXPECT_NE(table.find("step           2.5000          -\n"), std::string::npos) << table;
    // With no frames there is nothing to divide by, yet the table must still come out with its
    // header.
    EXPECT_NE(mc::formatProfile({}).find("profile over 0 frames"), std::string::npos);
}

// A scene change replaces the world and its totals: the run's profile still counts every frame.
TEST(Sim, TheProfileAddsUpEveryWorldOfTheRun) {
    enginetest::TempContent content;
    content.write("build.json", R"({"scenes": ["first", "second"]})");
    content.scene("first", R"({"objects": [{"name": "One", "components": [{"type": "Recorder"}]}]})");
    content.scene("second", R"({"objects": [{"name": "Two", "components": [{"type": "Recorder"}]}]})");
    // The probe is shared by the whole process and is handed each Recorder as it wakes. Only the
    // one named One gets an update hook, so the second scene does not ask for another change.
    enginetest::Recorder::awakeProbe() = [](enginetest::Recorder& r) {
        if (r.gameObject()->name == "One")
            r.onUpdate = [](enginetest::Recorder& self) {
                // Tested for equality, so the change is requested once and not again on each later
                // update. Index 1 is "second" in the build's scene list.
                if (self.updates == 5) eng::SceneManager::instance()->LoadSceneAsync(1);
            };
    };
    mc::RunOptions o;
    o.scene = "first";
    o.seconds = 1;
    o.dt = 0.05;
    eng::ProfileTotals total;
    {
        eng::SceneManager scenes(content.content());
        mc::runSim(o, scenes, {}, &total);
        EXPECT_EQ(scenes.world().sceneName, "second");
        // The final world saw only the frames after the change, fewer than the run's 20. Taking
        // its totals alone would lose the first scene's share, so the sum checked below has to be
        // gathered across worlds.
        EXPECT_LT(scenes.world().profileTotals().frames, 20u);
    }
    EXPECT_EQ(total.frames, 20u);
    EXPECT_GT(total.sum.stepTotal(), 0);
    // Without a caller for the totals the phases go untimed: the clock reads can cost more than a frame.
    {
        // A new manager and a run that starts in the second scene, where nothing asks for a
        // change, so this one world sees the full 20 frames.
        eng::SceneManager scenes(content.content());
        o.scene = "second";
        mc::runSim(o, scenes, {});
        EXPECT_FALSE(scenes.world().profiling);
        // Frames are counted even when the phases are not timed; only the sums stay at zero.
        EXPECT_EQ(scenes.world().profileTotals().frames, 20u);
        EXPECT_EQ(scenes.world().profileTotals().sum.stepTotal(), 0);
    }
    // The probe would otherwise stay set for later tests in the process and hook any Recorder
    // named One.
    enginetest::Recorder::awakeProbe() = nullptr;
    enginetest::takeLog();
}

}  // namespace
