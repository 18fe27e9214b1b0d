// Hostile command lines and input files: each ends in exit 2 and a message naming what is wrong, before any
// frame runs, so no flag or script can crash, hang or exhaust the runner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/Recorder.h"
#include "runner/CheckContentCommand.h"
#include "runner/InputScript.h"
#include "runner/Options.h"
#include "runner/SaveCommand.h"
#include "runner/Sim.h"
#include "runner/SimCommand.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The base's string argument marks these folders as belonging to this suite; creating and removing
// them is left to the base class.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("simbad") {}
};

using Command = int (*)(int, char**);

// Calls a command in-process, as main would, and returns its exit code. The argv pointers aim into
// the strings of args, which is taken by value so that they stay writable and alive until cmd
// returns. Pass nullptr for out or err to drop that stream.
int run(Command cmd, std::vector<std::string> args, std::string* out, std::string* err) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // Both streams are captured even when the caller wants one, so a command's chatter stays out
    // of the test log. Googletest allows one open capture per stream, so each must be collected
    // below before the next run starts.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int rc = cmd(int(argv.size()), argv.data());
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return rc;
}

// Puts the command name in front, where argv[0] and the subcommand's own parsing expect it, so the
// cases list options alone. Stdout is captured and dropped; only the exit code and stderr matter
// to the callers.
int sim(std::vector<std::string> args, std::string* err) {
    args.insert(args.begin(), "sim");
    return run(mc::runSimCommand, args, nullptr, err);
}

// Each case is added to a command line that is otherwise valid, so the exit code 2 can come only
// from the options under test. The expected text is a fragment of stderr, which lets long messages
// be matched by their telling part.
TEST(SimMalformed, FlagsOutOfBoundsOrNotPlainNumbersAreRefusedWithTheirRange) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--seconds", "0x10"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "inf"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "nan"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "1s"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "+1"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", " 1"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", ""}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "36000.5"}, "--seconds needs a time from 0 to 36000"},
        {{"--seconds", "-1"}, "--seconds needs a time from 0 to 36000"},
        {{"--dt", "1e-300"}, "--dt needs a frame time from 0.000001 to 1"},
        {{"--dt", "1.5"}, "--dt needs a frame time from 0.000001 to 1"},
        {{"--dt", "1e999"}, "--dt needs a frame time from 0.000001 to 1"},
        // Each within bounds, together far beyond ten hours of frames.
        {{"--seconds", "36000", "--dt", "0.0001"}, "is 360000000 frames; a run is at most 2160000 frames"},
        {{"--dt", "0.000001", "--seconds", "10"}, "a run is at most 2160000 frames (10 hours at 1/60 s)"},
        {{"--seed", "1e30"}, "--seed needs a whole number from 0 to 9223372036854775807"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 9223372036854775807"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--seed", "0x10"}, "--seed needs a whole number"},
        {{"--seed", "9223372036854775808"}, "--seed needs a whole number"},
        {{"--seed", "99999999999999999999999"}, "--seed needs a whole number"},
        {{"--seed"}, "--seed needs a whole number"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--dump", ""}, "--dump needs a file"},
        {{"--record"}, "--record needs a file"},
        {{"--record", ""}, "--record needs a file"},
        {{"--size", "640"}, "--size needs WxH, each 16 to 8192"},
        {{"--size", "8x8"}, "--size needs WxH, each 16 to 8192"},
        {{"-x"}, "unknown option \"-x\""},
        {{"extra"}, "unknown option \"extra\""},
    };
    for (auto& c : cases) {
        // The scene comes first, so a case that passes its own --scene, such as the empty name, is
        // a second one and must still be refused.
        std::vector<std::string> args = {"--scene", "walk-demo"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.message);
        std::string err;
        EXPECT_EQ(sim(args, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A refused option also prints the usage, besides the message that names the fault.
        EXPECT_NE(err.find("usage:"), std::string::npos) << err;
    }
}

// The upper bounds are inclusive. 36000 seconds at the default frame time of 1/60 s is 36000 * 60
// = 2160000 frames, exactly the cap, and the seed is the largest signed 64-bit value; one more is
// refused in the test above.
TEST(SimMalformed, TheLongestAllowedRunAndTheLargestSeedAreAccepted) {
    mc::RunOptions o;
    EXPECT_EQ(mc::parseSimOptions({"--scene", "s", "--seconds", "36000", "--seed", "9223372036854775807"}, o), "");
    EXPECT_EQ(mc::simFrames(o), mc::kMaxFrames);
    EXPECT_EQ(o.seed, 9223372036854775807ull);
    // Exponents are plain numbers here, unlike hex or a leading plus: 2.5e-1 is 0.25 s, and 0.25 /
    // 0.05 gives 5 frames. The same options object is parsed into again, so the new seconds must
    // replace the 36000 of the first call.
    EXPECT_EQ(mc::parseSimOptions({"--scene", "s", "--seconds", "2.5e-1", "--dt", "0.05"}, o), "");
    EXPECT_EQ(mc::simFrames(o), 5u);
}

TEST(SimMalformed, BadInputLinesAreRefusedWithTheirLineNumber) {
    TempDir tmp;
    const std::string ok = "{\"t\":0,\"joy\":[0,0]}\n";
    struct Case {
        // The whole content of the script file, line breaks included. The cases with a million
        // brackets would overflow the stack of a parser that recursed without a limit, so depth
        // has to be refused before such a line is parsed in full.
        std::string text;
        std::string message;
    } cases[] = {
        {ok + "{\"t\":1,\"key\":\"Q\"}\n",
         "in.jsonl:2: unknown key \"Q\" (the game knows Space, B, C, S, D)"},
        {ok + "{\"t\":1,\"key\":\"space\"}\n", "in.jsonl:2: unknown key \"space\""},
        {ok + ok + "{\"t\":1,\"press\":\"Canvas/NoSuchButton\"}\n",
         "in.jsonl:3: no button at \"Canvas/NoSuchButton\" in scene walk-demo"},
        // An object that exists but has no Button.
        {"{\"t\":1,\"press\":\"Player\"}\n", "in.jsonl:1: no button at \"Player\""},
        {"{\"t\":1,\"key\":\"B\",\"key\":\"C\"}\n", "in.jsonl:1: \"key\" appears twice"},
        {"{\"t\":1,\"t\":2,\"key\":\"B\"}\n", "in.jsonl:1: \"t\" appears twice"},
        {"{\"t\":1,\"joy\":[1e999,0]}\n", "in.jsonl:1: not a JSON object (number overflow"},
        {"{\"t\":1,\"joy\":[NaN,0]}\n", "in.jsonl:1: not a JSON object"},
        {"{\"t\":1,\"tap\":[1e300,5]}\n",
         "in.jsonl:1: \"tap\" must be [x, y] in screen pixels, finite and within"},
        {"{\"t\":1,\"joy\":[\"1\",0]}\n", "in.jsonl:1: \"joy\" must be [horizontal, vertical]"},
        {"{\"t\":1e999,\"key\":\"B\"}\n", "in.jsonl:1: not a JSON object (number overflow"},
        {ok + std::string(1000000, '[') + "\n", "in.jsonl:2: nested deeper than an event can be"},
        {std::string(1000000, '{') + "\n", "in.jsonl:1: nested deeper than an event can be"},
        {"{\"t\":1,\"joy\":[[[[[1]]]],0]}\n", "in.jsonl:1: nested deeper"},
        {"{\"t\":1,\"key\":\"B\"} junk\n", "in.jsonl:1: not a JSON object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string err;
        // The same in.jsonl is rewritten for each case, so the messages can name the file
        // literally. The short run keeps a case that is wrongly accepted from costing much time.
        EXPECT_EQ(
            sim({"--scene", "walk-demo", "--seconds", "0.1", "--input", tmp.write("in.jsonl", c.text)}, &err),
            2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// Presses are checked against the loaded scene, inactive buttons included, before the first frame.
TEST(SimMalformed, PressesMustNameAButtonOfTheLoadedScene) {
    // The scene holds the three kinds of object a press can name: Go is an active button, Later an
    // inactive one, and Label sits under the same Canvas but has no Button.
    enginetest::TempContent content;
    content.write("build.json", R"({"scenes": ["panel"]})");
    content.scene("panel",
                  R"({"objects": [{"name": "Canvas", "components": [{"type": "UIRect"}], "children": [
        {"name": "Go", "components": [{"type": "UIRect"}, {"type": "Button"}]},
        {"name": "Later", "active": false, "components": [{"type": "UIRect"}, {"type": "Button"}]},
        {"name": "Label", "components": [{"type": "UIRect"}]}]}]})");
    mc::RunOptions o;
    o.scene = "panel";
    o.seconds = 0.5;
    // Nothing is read from this path, since the script is parsed from a string below. It matches
    // the name given to the parser, so that messages raised in the run and in parsing agree.
    o.inputFile = "in.jsonl";
    auto script = [](const std::string& text) { return mc::parseInputScript(text, "in.jsonl"); };
    {
        // The block ends this scene manager before the cases below build their own, so no two of
        // them are alive at once.
        eng::SceneManager scenes(content.content());
        // Drops lines logged by earlier tests in the process, so that the loop after the run sees
        // only what this run logged.
        eng::Debug::clear();
        EXPECT_NO_THROW(runSim(o, scenes,
                               script("{\"t\":0.1,\"press\":\"Canvas/Go\"}\n"
                                      "{\"t\":0.2,\"press\":\"Canvas/Later\"}\n")));
        // The press on the active button must leave no complaint in the log. Lines about
        // Canvas/Later are not judged: an inactive button passes the check up front, and what its
        // press logs is not this test's concern.
        for (auto& l : eng::Debug::lines()) EXPECT_EQ(l.find("Canvas/Go"), std::string::npos) << l;
    }
    // The first case puts a valid joystick event at time 0 ahead of the bad press, so a run that
    // checked presses only as they came due would already have stepped frames. The last shows that
    // a path starts at the root: Go alone does not find Canvas/Go.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"{\"t\":0,\"joy\":[1,0]}\n{\"t\":0.1,\"press\":\"Canvas/Gone\"}\n",
         "in.jsonl:2: no button at \"Canvas/Gone\" in scene panel"},
        {"{\"t\":0.1,\"press\":\"Canvas/Label\"}\n", "in.jsonl:1: no button at \"Canvas/Label\""},
        {"{\"t\":0.1,\"press\":\"Go\"}\n", "in.jsonl:1: no button at \"Go\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh manager for each case starts the world's frame count at 0, which the check in
        // the handler relies on.
        eng::SceneManager scenes(content.content());
        try {
            runSim(o, scenes, script(c.text));
            ADD_FAILURE() << "ran";
        } catch (const mc::ScriptError& e) {
            // Only the script's own error type is caught. Another exception would escape to
            // googletest and fail the test, so a crash of a different kind cannot pass for a
            // refusal.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(scenes.world().frameCount(), 0u) << "refused before the first frame";
        }
    }
}

// A press may name a button of a later scene of the build, which the run reaches through an exit; it is
// refused only when no scene has it, or when it comes while another scene is on.
TEST(SimMalformed, PressesMayNameAButtonOfALaterSceneOfTheBuild) {
    // The panel scene has a Canvas but no button and no exit, so the run can't leave it by itself.
    // The button at Canvas/Next exists only in the later scene.
    enginetest::TempContent content;
    content.write("build.json", R"({"scenes": ["panel", "later"]})");
    content.scene("panel", R"({"objects": [{"name": "Canvas", "components": [{"type": "UIRect"}]}]})");
    content.scene("later", R"({"objects": [{"name": "Canvas", "components": [{"type": "UIRect"}], "children": [
        {"name": "Next", "components": [{"type": "UIRect"}, {"type": "Button"}]}]}]})");
    mc::RunOptions o;
    o.scene = "panel";
    o.seconds = 0.5;
    o.inputFile = "in.jsonl";
    struct Case {
        std::string text, message;
        // Frames completed when the error is thrown, which tells the two checks apart. Canvas/Next
        // is found in the build, so it passes up front and fails only when due: 0.2 s at 60 frames
        // a second is after 12 frames. Canvas/Nowhere is in no scene, so it fails at frame 0.
        std::uint64_t framesRun;
    } cases[] = {
        {"{\"t\":0.2,\"press\":\"Canvas/Next\"}\n",
         "in.jsonl:1: no button at \"Canvas/Next\" in scene panel at 0.2", 12},
        {"{\"t\":0.2,\"press\":\"Canvas/Nowhere\"}\n",
         "in.jsonl:1: no button at \"Canvas/Nowhere\" in scene panel or the other scenes of the build", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        eng::SceneManager scenes(content.content());
        try {
            runSim(o, scenes, mc::parseInputScript(c.text, "in.jsonl"));
            ADD_FAILURE() << "ran";
        } catch (const mc::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(scenes.world().frameCount(), c.framesRun);
            // An error thrown in mid-run must leave the manager's world as the current one, so
            // that code handling the error still finds a usable world.
            EXPECT_EQ(eng::World::current(), &scenes.world());
        }
    }
}

// A reader that simply opened these paths could hang instead of failing: /dev/zero never ends, and
// opening a pipe for reading blocks until a writer comes. The kind and size of the file must
// therefore be checked first.
TEST(SimMalformed, InputFilesThatAreNotAFiniteScriptAreRefusedBeforeReading) {
    TempDir tmp;
    struct Case {
        const char* kind;
        // A function and not a ready path, so that each file is created when its case is reached
        // and not while the table is being built.
        std::function<std::string()> make;  // returns the path to pass
        std::string message;
    } cases[] = {
        {"folder", [&] { return tmp.path.string(); }, "is a folder"},
        {"endless device", [] { return std::string("/dev/zero"); }, "/dev/zero is not a regular file"},
        {"pipe with no writer",
         [&] {
             std::string p = (tmp.path / "fifo").string();
             ::mkfifo(p.c_str(), 0600);
             return p;
         },
         "fifo is not a regular file"},
        {"over 16 MB",
         [&] {
             std::string p = (tmp.path / "big.jsonl").string();
             // resize_file needs an existing file, hence the empty one. Growing it to one byte
             // past the limit gives the size to be refused without writing 16 MB of text.
             std::ofstream(p).close();
             fs::resize_file(p, mc::kMaxInputBytes + 1);
             return p;
         },
         "big.jsonl is over 16 MB"},
        {"missing", [&] { return (tmp.path / "none.jsonl").string(); }, "cannot read input file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string err;
        EXPECT_EQ(sim({"--scene", "walk-demo", "--input", c.make()}, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Exactly at the limit is still a script (of blank lines).
    std::string p = tmp.write("full.jsonl", std::string(mc::kMaxInputBytes, '\n'));
    std::vector<mc::ScriptEvent> events;
    // An empty string means success. With the one-byte-larger file above, this fixes the limit as
    // inclusive, and it shows that blank lines are no error.
    EXPECT_EQ(mc::readInputScript(p, events), "");
}

// Help wins over the rest of the command line: the first case lacks the required --scene, the
// second asks after a valid option, and neither may start a run.
TEST(SimMalformed, EveryCommandAnswersHelpWithItsUsageAndExitsZero) {
    struct Case {
        Command cmd;
        std::vector<std::string> args;
    } cases[] = {
        {mc::runSimCommand, {"sim", "--help"}},
        {mc::runSimCommand, {"sim", "--scene", "walk-demo", "-h"}},
        {mc::runCheckContentCommand, {"check-content", "--help"}},
        {mc::runSaveCommand, {"save", "--help"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string out;
        EXPECT_EQ(run(c.cmd, c.args, &out, nullptr), 0);
        // rfind with position 0 can match only at the very start, so this asks that stdout begin
        // with the usage. Help is a requested answer and goes to stdout, unlike the usage printed
        // after an error.
        EXPECT_EQ(out.rfind("usage: mealcourt", 0), 0u) << out;
    }
}

// The window commands live in the front-end; the binary answers for them in builds with and without one.
TEST(SimMalformed, TheBinaryAnswersHelpForEveryCommand) {
    const std::string bin = std::string(MC_BINARY_DIR) + "/mealcourt";
    ASSERT_TRUE(fs::exists(bin)) << bin;
    // Filled by the first turn of the loop and read by the later ones, so "--help" has to stay
    // first in the list.
    std::string overview;
    for (std::string args :
         {"--help", "sim --help", "shot --help", "play --help", "save --help", "check-content --help"}) {
        SCOPED_TRACE(args);
        // popen gives a pipe to stdout alone; 2>&1 folds stderr into it, so a command that printed
        // its help or a failure there is seen too.
        std::FILE* p = ::popen((bin + " " + args + " 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // pclose returns a wait status and not the exit code. WIFEXITED has to hold before
        // WEXITSTATUS means anything, and a binary killed by a signal fails here.
        int status = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("usage:"), std::string::npos) << out;
        if (args == "--help") {
            overview = out;
            continue;
        }
        // The overview lists each command with every option its own help names.
        const std::string command = args.substr(0, args.find(' '));
        // The play command is listed in brackets, as its name may be left out, so its entry needs
        // a different search text.
        EXPECT_NE(overview.find("mealcourt " + (command == "play" ? std::string("[play]") : command)),
                  std::string::npos)
            << overview;
        for (size_t at = out.find("--"); at != std::string::npos; at = out.find("--", at + 2)) {
            // The option ends at the first character that is neither a lower-case letter nor a
            // dash: "--data-dir DIR" yields "--data-dir". If the help text ends with the option,
            // end is npos and substr stops at the end of the text.
            size_t end = out.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
            std::string option = out.substr(at, end - at);
            // A bare "--" is punctuation and not an option. --help itself need not be repeated in
            // the overview for each command.
            if (option.size() > 2 && option != "--help")
                EXPECT_NE(overview.find(option), std::string::npos) << option << " of " << command;
        }
    }
    // The same refusal as in the in-process tests, now through the real binary, to show that its
    // main passes the command's exit code 2 and its message on.
    std::FILE* p = ::popen((bin + " sim --scene walk-demo --frobnicate 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << out;
    EXPECT_NE(out.find("unknown option \"--frobnicate\""), std::string::npos) << out;
}

}  // namespace
