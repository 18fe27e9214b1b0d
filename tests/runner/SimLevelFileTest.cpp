// The runner remembers the player's level as play does: each scene of the build that starts, through an
// exit too, is left in the data folder's level.json; a demo opened outside the build is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/Recorder.h"
#include "game/save/CurrentLevel.h"
#include "runner/SimCommand.h"
#include "runner/TwoSceneBuild.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::json;

namespace {

// The runner's exit code, with what it said on stderr.
int runSim(std::vector<std::string> args, std::string* err) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream e;
    auto* old = std::cerr.rdbuf(e.rdbuf());
    int rc = mc::runSimCommand(int(argv.size()), argv.data());
    std::cerr.rdbuf(old);
    *err = e.str();
    return rc;
}

// Each scene has a button whose press leads on to the next scene of the build, as an exit does.
struct TwoLevels {
    enginetest::TempContent content;
    testsupport::TempDir tmp{"simlevel"};
    TwoLevels() {
        runnertest::writeTwoSceneBuild(content, tmp, [](const char* s) { return json{{"name", s}}; });
    }
    // The scene the run ended in.
    std::string run(const std::string& scene, const std::string& data, bool press) {
        std::vector<std::string> args = {"sim",       "--scene", scene,
                                         "--seconds", "1",       "--data-dir",
                                         data,        "--dump",  (tmp.path / "d.json").string()};
        if (press) args.insert(args.end(), {"--input", (tmp.path / "press.jsonl").string()});
        std::string out;
        EXPECT_EQ(runSim(args, &out), 0) << out;
        return json::parse(std::ifstream(tmp.path / "d.json"))["scene"];
    }
    static std::string stored(const std::string& data) {
        std::ifstream in(fs::path(data) / mc::CurrentLevel::kFileName, std::ios::binary);
        if (!in) return "(none)";
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST(SimLevelFile, EachSceneOfTheBuildThatStartsIsLeftInTheLevelFile) {
    TwoLevels t;
    struct Case {
        const char* name;
        const char* scene;
        bool press;
        const char* before;  // level.json's text before the run, or nullptr for none
        const char* ended;
        const char* level;  // the scene level.json names after
    };
    const Case cases[] = {
        {"a demo outside the build is no level", "outside", false, nullptr, "outside", nullptr},
        {"nor does it touch the player's level", "outside", false, R"({"scene": "second"})", "outside",
         "second"},
        {"its exit leads into the build, to a level", "outside", true, nullptr, "first", "first"},
        {"a level is remembered as it starts", "second", false, nullptr, "second", "second"},
        {"the exit's async change remembers the next", "first", true, R"({"scene": "first"})", "second",
         "second"},
        {"a damaged file is replaced", "second", true, "{\"scene\": 7}", "first", "first"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = (t.tmp.path / ("data" + std::to_string(++n))).string();
        fs::create_directories(data);
        if (c.before) std::ofstream(fs::path(data) / mc::CurrentLevel::kFileName) << c.before;
        EXPECT_EQ(t.run(c.scene, data, c.press), c.ended);
        if (c.level)
            EXPECT_EQ(json::parse(TwoLevels::stored(data), nullptr, false), (json{{"scene", c.level}}));
        else
            EXPECT_EQ(TwoLevels::stored(data), "(none)");
    }
}

}  // namespace
