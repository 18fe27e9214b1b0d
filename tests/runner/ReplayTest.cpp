// The pinned replays (tests/replay/*.pin), native side; the WebAssembly runner and the browser page check the
// same pins.
//
// To re-pin, after a change that is meant to move a replay (say why in the commit message):
//     build/debug/mealcourt sim $(sed -n 's/^args: //p' tests/replay/NAME.pin) \
//         --data-dir "$(mktemp -d)" --hash
// and put what it prints on the pin's "hash:" line. Nothing else needs to change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Debug.h"
#include "runner/Replay.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPins = fs::path(MC_SOURCE_DIR) / "tests/replay";
const fs::path kPin = kPins / "kitchen-demo.pin";

mc::ReplayPin readPin(const fs::path& file = kPin) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    mc::ReplayPin pin = mc::parseReplayPin(ss.str());
    // Paths in the pin are from the repository's root; the tests run in the build folder.
    for (size_t i = 0; i + 1 < pin.args.size(); ++i)
        if (pin.args[i] == "--input" && fs::path(pin.args[i + 1]).is_relative())
            pin.args[i + 1] = (fs::path(MC_SOURCE_DIR) / pin.args[i + 1]).string();
    return pin;
}

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("mc-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

TEST(Replay, EveryPinnedShiftHasItsHash) {
    std::vector<fs::path> pins;
    for (auto& e : fs::directory_iterator(kPins))
        if (e.path().extension() == ".pin") pins.push_back(e.path());
    ASSERT_GE(pins.size(), 2u) << "the kitchen demo's shift and the first level's";
    for (const fs::path& file : pins) {
        SCOPED_TRACE(file.filename().string());
        mc::ReplayPin pin = readPin(file);
        ScratchDir data;
        mc::ReplayResult r = mc::replaySim(pin.args, data.path.string());
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.hash, pin.hash)
            << "the pinned replay " << file.string() << " changed: expected hash " << pin.hash << ", got "
            << r.hash
            << ". The pin is updated only on purpose, with the reason in the commit message; "
               "tests/runner/ReplayTest.cpp says how.";
    }
}

// The replay sets the process's services aside: the same hash again, and the caller's log untouched.
TEST(Replay, RunsTwiceAlikeAndLeavesTheCallersStateAsItWas) {
    mc::ReplayPin pin = readPin();
    eng::Debug::Log("the caller's line");
    size_t lines = eng::Debug::lines().size();
    std::string hashes[2];
    for (auto& h : hashes) {
        ScratchDir data;
        mc::ReplayResult r = mc::replaySim(pin.args, data.path.string());
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        h = r.hash;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    ASSERT_EQ(eng::Debug::lines().size(), lines);
    EXPECT_EQ(eng::Debug::lines().back(), "the caller's line");
}

TEST(Replay, APinNeedsItsArgumentsAndItsHash) {
    EXPECT_THROW(mc::parseReplayPin("# only a comment\nhash: 0123\n"), std::runtime_error);
    EXPECT_THROW(mc::parseReplayPin("args: --scene x\n"), std::runtime_error);
    mc::ReplayPin pin = mc::parseReplayPin("# c\r\nargs: --scene  x --seconds 2\r\nhash: 00ff\r\n");
    EXPECT_EQ(pin.args, (std::vector<std::string>{"--scene", "x", "--seconds", "2"}));
    EXPECT_EQ(pin.hash, "00ff");
}

}  // namespace
