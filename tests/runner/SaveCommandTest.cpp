/*
 * Drives the save subcommand in-process through its argc/argv entry point and checks the exit
 * code, standard output and standard error separately. Each test builds its files in a folder of
 * its own, encodes records or bundles with the game's own save types, and compares what the
 * command prints or writes with them. The exit codes form a contract: 0 for success, 1 for a file
 * that can't be read or decoded, 2 for a malformed command line. On either failure standard output
 * must stay empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/save/NrbfBytes.h"
#include "game/save/SaveBundle.h"
#include "game/save/SaveLoadSystem.h"
#include "runner/SaveCommand.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out, err;
};

Result run(std::vector<std::string> args) {
    // Takes the place of argv[0], so an empty argument list still reaches the command with argc 1.
    // It must come before the pointers below are taken, since inserting moves the strings they
    // point into.
    args.insert(args.begin(), "save");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int code = runSaveCommand(static_cast<int>(args.size()), argv.data());
    // Both streams get their old buffers back before `out` and `err` go out of scope; otherwise
    // they would point at destroyed buffers.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {code, out.str(), err.str()};
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests running at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("mc-savecmd-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const std::string& p, const std::vector<std::uint8_t>& b) const {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the command opens the file.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    fs::path dir_;
};

TEST_F(SaveCommandTest, ShowPrintsTheRecordWithMemberNamesInMemberOrder) {
    SaveLoadSystem r;
    r.TotalMoney = 340;
    r.setTableSeatAmount(3);
    r.upgrades2[0] = 2;
    write(path("save.dat"), r.encode());

    const Result res = run({"show", path("save.dat")});
    ASSERT_EQ(res.code, 0) << res.err;
    EXPECT_EQ(res.err, "");
    // The ordered parser keeps keys as printed; the plain one sorts them, and the order check
    // below would mean nothing.
    const auto j = nlohmann::ordered_json::parse(res.out);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, savetest::kRecordMembers);
    EXPECT_EQ(j["MoneyCreateForTutorialBool"], false);
    EXPECT_EQ(j["TotalMoney"], 340);
    EXPECT_EQ(j["tableSeatAmount"], 3);
    EXPECT_EQ(j["upgrades2"][0], 2);
    EXPECT_EQ(j["TableUnlock"].size(), 61u);
    EXPECT_EQ(j["UpgradeIndex"], nlohmann::json::parse("[-1,-1,-1,-1,-1,-1,-1,-1,0,0,0,0]"));
}

TEST_F(SaveCommandTest, ShowOfABadFileExitsOneNamingTheFault) {
    auto fresh = SaveLoadSystem().encode();
    // The cut falls inside a member name: its length byte is at 184, so of 200 bytes only 185 to
    // 199 remain, 15 for a name of 22.
    fresh.resize(200);
    write(path("cut.dat"), fresh);
    // The first byte, '{', is 123 in ASCII, the record type the message reports.
    write(path("text.dat"), {'{', '}'});
    struct Case {
        std::string file;
        std::string phrase;
    };
    const Case cases[] = {
        {path("cut.dat"), "at byte 184: the length of a member name (22) exceeds the 15 bytes left"},
        {path("text.dat"), "at byte 0: the stream starts with unknown record type 123"},
        {path("missing.dat"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Result res = run({"show", c.file});
        EXPECT_EQ(res.code, 1);
        EXPECT_EQ(res.out, "");
        EXPECT_NE(res.err.find(c.file), std::string::npos) << res.err;
        EXPECT_NE(res.err.find(c.phrase), std::string::npos) << res.err;
    }
}

// An exported bundle shows each of its files; one with a bad part names it.
TEST_F(SaveCommandTest, ShowPrintsEachFileOfABundle) {
    SaveBundle b;
    SaveLoadSystem r;
    r.TotalMoney = 340;
    b.record = r.encode();
    b.court = Court{};
    b.court->renovations = 2;
    b.court->owed = 75;
    b.piles = SavedPiles::Scenes{{"level-1", {{"Court/PileL0", 4}}}};
    b.level = "level-2";
    write(path("bundle.json"), b.encode());
    Result res = run({"show", path("bundle.json")});
    ASSERT_EQ(res.code, 0) << res.err;
    const auto j = nlohmann::json::parse(res.out);
    EXPECT_EQ(j["save.dat"]["TotalMoney"], 340);
    EXPECT_EQ(j["court.json"]["renovations"], 2);
    EXPECT_EQ(j["court.json"]["owed"], 75);
    EXPECT_EQ(j["piles.json"]["level-1"]["Court/PileL0"], 4);
    EXPECT_EQ(j["level.json"]["scene"], "level-2");

    auto bad = nlohmann::json::parse(b.encode());
    // The encoded bundle nests the court under "now" and "court", while `show` prints its fields
    // directly under "court.json".
    bad["court.json"]["now"]["court"]["owed"] = -1;
    const std::string text = bad.dump();
    write(path("bad.json"), {text.begin(), text.end()});
    res = run({"show", path("bad.json")});
    EXPECT_EQ(res.code, 1);
    // One bad part withholds the whole output, even though the record in the same bundle is
    // unchanged.
    EXPECT_EQ(res.out, "");
    EXPECT_NE(res.err.find("bad bundle: court.json: owed is not a whole number"), std::string::npos)
        << res.err;
}

TEST_F(SaveCommandTest, NewWritesAFreshRecordThatShowReads) {
    // An existing file is there first, so the test also covers replacing it.
    write(path("save.dat"), {'o', 'l', 'd'});
    const Result res = run({"new", path("save.dat")});
    ASSERT_EQ(res.code, 0) << res.err;
    std::ifstream in(path("save.dat"), std::ios::binary);
    const std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(got, SaveLoadSystem().encode());
    EXPECT_EQ(run({"show", path("save.dat")}).code, 0);
    EXPECT_FALSE(fs::exists(path("save.dat.tmp")));
}

TEST_F(SaveCommandTest, BadUsageExitsTwoWithUsageOnStderr) {
    // The named files are never created, so a 2 rather than a 1 shows that usage is judged before
    // a file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"frob"}, {"show"}, {"new"}, {"show", "a", "b"}, {"--verbose", "show", "x"}, {"show", "-x", "f"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result res = run(args);
        EXPECT_EQ(res.code, 2);
        EXPECT_EQ(res.out, "");
        EXPECT_NE(res.err.find("usage: mealcourt save show FILE"), std::string::npos) << res.err;
    }
}

}  // namespace
}  // namespace mc
