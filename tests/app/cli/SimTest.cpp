/*
 * Runs the sim command in-process through mc::runSimCommand and judges it by its exit code, its
 * error text and the JSON dump it writes. Tests that need input write events as JSON lines into a
 * scratch folder, pass the path to runCommand, then read the dump back and look the player up by
 * path. The expected codes are 0 for a finished run, 1 for an unknown scene and 2 for a bad
 * command line or input file. Each run that is expected to finish gets its own data folder, so no
 * state saved by one can reach another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/cli/Sim.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"

namespace fs = std::filesystem;

namespace {

// Owns a scratch folder: the constructor makes it empty, the destructor removes it with all it
// holds. Paths returned by write() are useless once this object is gone.
struct TempDir {
    fs::path path;
    TempDir() {
        static int n = 0;
        // The process id keeps test processes running side by side apart, and the counter keeps
        // folders within one process apart.
        path = fs::temp_directory_path() / ("mc-sim-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string write(const std::string& name, const std::string& text) const {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned. An existing file of that name is replaced.
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
};

// Returns the command's exit code and, if asked, what it wrote to stderr. The program name is put
// in front here, so callers pass only the options.
int runCommand(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), "sim");
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not change until the command
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int rc = mc::runSimCommand(int(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return rc;
}

eng::json readJson(const std::string& file) {
    std::ifstream in(file);
    return eng::json::parse(in);
}

// The result points into `dump`, so it lives no longer than that; null when no object has this
// path.
const eng::json* object(const eng::json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(Sim, WalkRightEndsBeforeTheWallFacingPlusX) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl", "{\"t\":0,\"joy\":[1,0]}\n");
    std::string dump = (tmp.path / "d.json").string();
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "3", "--input", input, "--dump", dump, "--data-dir",
                          (tmp.path / "data").string()}),
              0);
    eng::json d = readJson(dump);
    const eng::json* player = object(d, "Player");
    ASSERT_NE(player, nullptr);
    float x = (*player)["position"][0].get<float>();
    EXPECT_GT(x, 4.0f);
    EXPECT_LT(x, 5.5f);
    EXPECT_EQ((*player)["rotation"][1].get<float>(), 90.0f);
}

TEST(Sim, SameSceneInputAndSeedGiveIdenticalDumps) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl",
                                  "{\"t\":0,\"joy\":[0.4,1]}\n"
                                  "{\"t\":0.7,\"joy\":[-1,0.2]}\n"
                                  "{\"t\":1.2,\"key\":\"Space\"}\n"
                                  "{\"t\":1.5,\"joy\":[0,-1]}\n"
                                  "{\"t\":2.5,\"joy\":[0,0]}\n");
    // The dumps are compared as raw text, so even a change in key order or number format between
    // the two runs fails.
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        std::string dump = (tmp.path / ("d" + std::to_string(i) + ".json")).string();
        ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "4", "--dt", "0.02", "--input", input, "--seed", "7",
                              "--dump", dump, "--data-dir", (tmp.path / ("data" + std::to_string(i))).string()}),
                  0);
        std::ifstream in(dump);
        texts[i].assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two empty files would also be equal.
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(Sim, JoystickEventsTakeEffectFromTheirTime) {
    TempDir tmp;
    std::string input = tmp.write("in.jsonl", "{\"t\":1,\"joy\":[1,0]}\n{\"t\":1.5,\"joy\":[0,0]}\n");
    std::string dump = (tmp.path / "d.json").string();
    ASSERT_EQ(runCommand({"--scene", "walk-demo", "--seconds", "2", "--dt", "0.05", "--input", input, "--dump", dump,
                          "--data-dir", (tmp.path / "data").string()}),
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
        {{"--scene", "walk-demo"}, "{\"t\":2,\"key\":\"B\"}\n{\"t\":1,\"key\":\"B\"}\n", "in.jsonl:2: events must be in time order"},
        {{"--scene", "walk-demo"}, "{\"t\":1,\"key\":\"B\",\"press\":\"UI/X\"}\n", "one event per line"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case with input text reuses the same file name; each write replaces the last.
        if (!c.input.empty()) {
            args.push_back("--input");
            args.push_back(tmp.write("in.jsonl", c.input));
        }
        SCOPED_TRACE(c.message);
        std::string err;
        EXPECT_EQ(runCommand(args, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Usage is expected only for faults in the options themselves: `--dt 0` prints it, an
        // unreadable input file or a bad line inside one does not.
        bool optionError = c.input.empty() && c.message.find("cannot") == std::string::npos;
        if (optionError) {
            EXPECT_NE(err.find("usage:"), std::string::npos) << "option errors print the usage";
        }
    }
}

// The command line is well formed here, so the code is 1 and not 2.
TEST(Sim, UnknownSceneIsAContentError) {
    std::string err;
    EXPECT_EQ(runCommand({"--scene", "no-such-scene", "--seconds", "0.1"}, &err), 1);
    EXPECT_NE(err.find("no scene \"no-such-scene\""), std::string::npos) << err;
}

}  // namespace
