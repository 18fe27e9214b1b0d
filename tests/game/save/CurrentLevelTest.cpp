// The player's level in level.json beside the save: what a start resumes, when the file is written, and
// that a damaged file or a failed write costs nothing but the level (never the save, never the run).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Recorder.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using mc::CurrentLevel;

namespace {

// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A build of two levels and a demo outside it, a data folder of its own holding a save, and the process's
// services set aside (the log starts empty).
struct Levels {
    enginetest::TempContent content;
    // Declared before the services, which take its path when they are constructed; members are
    // also destroyed in reverse, so the folder outlives them.
    testsupport::TempDir data{"level"};
    eng::ScratchServices services{data.path.string()};
    static constexpr char kSave[] = "\0\1\2 a save record\xff";
    // The length is passed because the first byte is zero: built from the bare pointer, the string
    // would be empty. The subtraction drops only the literal's own terminator.
    const std::string saveBytes = std::string(kSave, sizeof kSave - 1);
    Levels() {
        content.write("build.json", R"({"scenes": ["level-1", "level-2"]})");
        // All three scenes can be loaded, but "outside" is not in the list above, which is what
        // makes it a demo and not a level.
        for (const char* s : {"level-1", "level-2", "outside"})
            content.scene(s, std::string(R"({"objects": [{"name": ")") + s + R"("}]})");
        data.write("save.dat", saveBytes);
    }
    fs::path file() const { return data.path / CurrentLevel::kFileName; }
    std::string save() const { return readText(data.path / "save.dat"); }
    std::string stored() const { return readText(file()); }
};

TEST(CurrentLevel, ReadingResumesANamedLevelOfTheBuildAndTakesAnythingElseForTheFirst) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // puts level.json in place
        const char* expected;
        bool logged;  // a file that is there but unusable is named in the log
    };
    auto text = [](std::string t) {
        // The text is captured by value, since the returned function runs long after this call's
        // parameter is gone.
        return [t](const fs::path& f) { std::ofstream(f, std::ios::binary) << t; };
    };
    // Two cases need their exact sizes. The garbage bytes pass the length 6 because a zero sits
    // third among them, and the oversized text is valid JSON whose padding alone is kMaxBytes
    // long, so only its size can be the reason to refuse level 2.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "level-1", false},
        {"empty", text(""), "level-1", true},
        {"garbage bytes", text(std::string("\xff\xfe\0\x13{{", 6)), "level-1", true},
        {"cut short", text(R"({"scene": "level-)"), "level-1", true},
        {"a list", text(R"(["level-2"])"), "level-1", true},
        {"a bare string", text(R"("level-2")"), "level-1", true},
        {"no scene member", text(R"({"level": "level-2"})"), "level-1", true},
        {"scene a number", text(R"({"scene": 2})"), "level-1", true},
        {"scene a list", text(R"({"scene": ["level-2"]})"), "level-1", true},
        {"scene null", text(R"({"scene": null})"), "level-1", true},
        {"not a scene of the build", text(R"({"scene": "level-9"})"), "level-1", true},
        {"a demo outside the build", text(R"({"scene": "outside"})"), "level-1", true},
        {"a path, not a name", text(R"({"scene": "../scenes/level-2"})"), "level-1", true},
        {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }, "level-1", true},
        {"absurdly large, though it names level 2",
         text(R"({"scene": "level-2", "pad": ")" + std::string(CurrentLevel::kMaxBytes, 'x') + "\"}"),
         "level-1", true},
        {"the first level", text(R"({"scene": "level-1"})"), "level-1", false},
        {"the second level", text(R"({"scene": "level-2"})"), "level-2", false},
        {"the second level, among other members", text("\n{ \"note\": [1, 2], \"scene\" : \"level-2\" }\n"),
         "level-2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and an empty log for each case, so that the count of log lines below
        // belongs to this read alone.
        Levels l;
        c.make(l.file());
        const bool folder = fs::is_directory(l.file());
        // A folder has no bytes to compare, so it gets an empty placeholder and skips the
        // comparison at the end of the loop.
        const std::string before = folder ? "" : l.stored();
        std::string got;
        ASSERT_NO_THROW(got = CurrentLevel::read(l.content.content()));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(eng::Debug::lines().size(), c.logged ? 1u : 0u);
        EXPECT_EQ(l.save(), l.saveBytes) << "the save is not touched";
        // Reading writes nothing: a damaged file is replaced only once a level is played.
        EXPECT_EQ(fs::exists(l.file()), std::string(c.name) != "missing");
        if (!folder && fs::exists(l.file())) {
            EXPECT_EQ(l.stored(), before);
        }
    }
}

TEST(CurrentLevel, AnUnreadableFileOrAnUnreadableBuildIsLevelOneOrNothing) {
    Levels l;
    l.data.write(CurrentLevel::kFileName, R"({"scene": "level-2"})");
    // The file itself is valid and names level 2, so an answer of level 1 can only come from the
    // refused read.
    mc::savefile::failReadsForTesting(EACCES);
    std::string got;
    EXPECT_NO_THROW(got = CurrentLevel::read(l.content.content()));
    mc::savefile::failReadsForTesting(0);
    EXPECT_EQ(got, "level-1");
    EXPECT_EQ(l.save(), l.saveBytes);

    // The list is cut off in the middle of the JSON. A second Content is opened on the same folder
    // so that the broken text is what it reads.
    l.content.write("build.json", R"({"scenes": )");
    eng::Content broken(l.content.path(""));
    EXPECT_NO_THROW(got = CurrentLevel::read(broken));
    EXPECT_EQ(got, "") << "no build, no level to name";
}

TEST(CurrentLevel, AWriteReplacesTheFileWholeAndOnlyWhenTheLevelChanges) {
    Levels l;
    std::vector<std::string> synced;
    // Gathers the path of each file reported as written, so its size counts the real replacements
    // through the rest of the test.
    eng::Application::setFileWrittenHook([&](const std::string& p) { synced.push_back(p); });

    ASSERT_TRUE(CurrentLevel::write("level-2"));
    EXPECT_EQ(eng::json::parse(l.stored()), (eng::json{{"scene", "level-2"}}));
    EXPECT_EQ(CurrentLevel::read(l.content.content()), "level-2");
    EXPECT_FALSE(fs::exists(l.file().string() + ".tmp"));
    EXPECT_EQ(synced, std::vector<std::string>{l.file().string()}) << "the web build syncs after it";
    EXPECT_EQ(eng::Application::filesWritten(), 0u) << "not a save: the dump's save count is the record's";

    // Both are taken before the repeated calls: the counter shows whether a write took place, the
    // stamp whether the file on disk was exchanged.
    const auto stamp = mc::savefile::stampOf(l.file().string());
    const auto writes = mc::savefile::writesForTesting();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(CurrentLevel::write("level-2"));
    EXPECT_EQ(mc::savefile::writesForTesting(), writes);
    EXPECT_EQ(mc::savefile::stampOf(l.file().string()), stamp) << "the same file, not a rewrite of it";
    EXPECT_EQ(synced.size(), 1u);

    // A damaged file does not hold the level, whatever bytes it shares with it.
    l.data.write(CurrentLevel::kFileName, R"({"scene": "level-2")");
    // The damaged text lacks only its closing brace, so a search for the level's name would
    // wrongly find it stored. Deciding that nothing has changed takes a file that parses.
    EXPECT_TRUE(CurrentLevel::write("level-2"));
    EXPECT_EQ(eng::json::parse(l.stored()), (eng::json{{"scene", "level-2"}}));

    EXPECT_TRUE(CurrentLevel::write("level-1"));
    EXPECT_EQ(CurrentLevel::read(l.content.content()), "level-1");
    // One for the first level-2, one for replacing the damaged file and one for level-1; the three
    // repeated calls added none.
    EXPECT_EQ(synced.size(), 3u);
    EXPECT_EQ(l.save(), l.saveBytes);
    EXPECT_TRUE(eng::Debug::lines().empty());
}

TEST(CurrentLevel, AFailedWriteIsLoggedOnceKeepsTheOldFileAndThrowsNothing) {
    struct Case {
        const char* name;
        std::function<void(Levels&)> breakIt;
        const char* expected;  // what a start reads afterwards
    };
    using Stage = mc::savefile::WriteStage;
    // Arms a failure at the given stage for the next write only, which is why the test calls
    // breakIt before each attempt.
    auto failing = [](Stage s) { return [s](Levels&) { mc::savefile::failNextWriteForTesting(s); }; };
    const Case cases[] = {
        {"a folder in its place",
         [](Levels& l) {
             fs::remove(l.file());
             fs::create_directory(l.file());
         },
         "level-1"},
        {"the temporary file cannot be made", failing(Stage::OpenTemp), "level-2"},
        {"the disk fills up", failing(Stage::Write), "level-2"},
        {"the rename fails", failing(Stage::Rename), "level-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Levels l;
        // Level 2 is stored first and level 1 is the one that fails, so reading level 2 afterwards
        // proves the old file survived. In the folder case that file is gone, and the read falls
        // back to the first level.
        ASSERT_TRUE(CurrentLevel::write("level-2"));
        const auto synced = eng::Application::filesWritten();
        c.breakIt(l);
        // Starts true so that the false expected below has to come from the call itself.
        bool ok = true;
        EXPECT_NO_THROW(ok = CurrentLevel::write("level-1"));
        EXPECT_FALSE(ok);
        ASSERT_EQ(eng::Debug::lines().size(), 1u);
        EXPECT_NE(eng::Debug::lines()[0].find("Level not remembered"), std::string::npos);
        EXPECT_NE(eng::Debug::lines()[0].find("level.json"), std::string::npos) << "it names the file";
        // Breaks it a second time, as an armed stage is used up by one write. In the folder case
        // this removes the empty folder and makes it again.
        c.breakIt(l);
        EXPECT_FALSE(CurrentLevel::write("level-1"));
        EXPECT_EQ(eng::Debug::lines().size(), 1u) << "the same failure again says nothing new";
        // Disarms the seam, so that a failure still waiting could not spill into the next case.
        mc::savefile::failNextWriteForTesting(std::nullopt);

        eng::Debug::clear();
        EXPECT_EQ(CurrentLevel::read(l.content.content()), c.expected);
        EXPECT_FALSE(fs::exists(l.file().string() + ".tmp"));
        // The count was taken after the good write, so equality means neither failed attempt was
        // counted as a file written.
        EXPECT_EQ(eng::Application::filesWritten(), synced);
        EXPECT_EQ(l.save(), l.saveBytes);
    }
}

// What the front-ends do: start the player's level when no scene is asked for, and remember each level of
// the build that becomes current, however it came to be.
TEST(CurrentLevel, AStartWithoutASceneResumesTheLevelAndEveryLevelStartedIsRemembered) {
    Levels l;
    {
        // Each block has its own SceneManager over the same data folder and so plays one run of
        // the program; only level.json carries the level from one block to the next.
        eng::SceneManager scenes(l.content.content());
        // Following comes before starting, so that the first scene to become current is noticed as
        // well as the later ones.
        CurrentLevel::follow(scenes);
        CurrentLevel::start(scenes, "");
        EXPECT_EQ(scenes.world().sceneName, "level-1") << "a new player";
        EXPECT_EQ(CurrentLevel::read(l.content.content()), "level-1");
    }
    l.data.write(CurrentLevel::kFileName, R"({"scene": "level-2"})");
    // Taken after the file is put in place by hand, so any write by the run below, even of the
    // same text, would show as a different stamp.
    const auto stamp = mc::savefile::stampOf(l.file().string());
    {
        eng::SceneManager scenes(l.content.content());
        CurrentLevel::follow(scenes);
        CurrentLevel::start(scenes, "");
        EXPECT_EQ(scenes.world().sceneName, "level-2");
        EXPECT_EQ(mc::savefile::stampOf(l.file().string()), stamp) << "resuming is no reason to write";

        // A demo by name is no level; the next level reached from it is.
        CurrentLevel::start(scenes, "outside");
        EXPECT_EQ(scenes.world().sceneName, "outside");
        EXPECT_EQ(mc::savefile::stampOf(l.file().string()), stamp);
        // Index 0 is the first scene of the build list, level-1. The load finishes over several
        // frames, and the limit of 20 turns a load that never ends into a failed assertion instead
        // of a hang.
        auto op = scenes.LoadSceneAsync(0);
        for (int i = 0; i < 20 && !op->isDone; ++i) scenes.frame(1.0f / 60);
        ASSERT_TRUE(op->isDone);
        EXPECT_EQ(scenes.world().sceneName, "level-1");
        EXPECT_EQ(CurrentLevel::read(l.content.content()), "level-1");
    }
    // The bare name without quotes is not JSON, so it counts as damaged although it spells a real
    // level.
    l.data.write(CurrentLevel::kFileName, "level-2");
    {
        eng::SceneManager scenes(l.content.content());
        CurrentLevel::follow(scenes);
        CurrentLevel::start(scenes, "");
        EXPECT_EQ(scenes.world().sceneName, "level-1") << "a damaged file is level 1";
        EXPECT_EQ(eng::json::parse(l.stored()), (eng::json{{"scene", "level-1"}})) << "and is mended";
    }
    // This build parses but lists no scenes, so there is no first level to fall back on, and start
    // reports that by throwing.
    l.content.write("build.json", R"({"scenes": []})");
    eng::Content empty(l.content.path(""));
    eng::SceneManager scenes(empty);
    EXPECT_THROW(CurrentLevel::start(scenes, ""), eng::ContentError);
    EXPECT_EQ(l.save(), l.saveBytes);
}

}  // namespace
