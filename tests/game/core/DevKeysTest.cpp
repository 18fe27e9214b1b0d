/*
 * Drives the SaveTest component through key presses and checks what ends up in the log, in the
 * save record and on disk. The record and the save status are shared by the whole process, so the
 * tests drop or reset them where a leftover would hide the result. The start hook runs in a
 * fixture's first step, so a changed data folder or a broken save file has to be in place before
 * that step.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/SaveStatus.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/GameFixture.h"

using namespace gametest;

namespace {

json devKeysScene() {
    return json::parse(R"({"objects": [{"name": "Dev", "components": [{"type": "SaveTest"}]}]})");
}

TEST(SaveTestKeys, StartLogsTheCarryCapacityMember) {
    GameFixture g(devKeysScene(), 0.125f);
    g.step();
    EXPECT_EQ(countLog("Current Upgrade: 0"), 1);
}

TEST(SaveTestKeys, SAndCWriteTheRecordAndSaveIt) {
    struct Case {
        const char* key;
        // A new record has one seat and carry level 0. The Q row is the control: a key without a
        // function leaves both values as they were.
        int seats, carry;
    } cases[] = {{"S", 3, 0}, {"C", 1, 2}, {"Q", 1, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.key);
        GameFixture g(devKeysScene(), 0.125f);
        g.step();
        g.world().input().pressKey(c.key);
        g.step();
        // Drops the record in memory, so the values checked below must come from what the key
        // press saved.
        mc::SaveLoadSystem::instance.reset();
        mc::SaveLoadSystem::Load();  // from the file
        EXPECT_EQ(mc::SaveLoadSystem::instance->TableSeatAmount(), c.seats);
        EXPECT_EQ(mc::SaveLoadSystem::instance->CharacterCarryCapacity, c.carry);
    }
}

TEST(SaveTestKeys, TheNextStartLogsWhatCSaved) {
    GameFixture g(devKeysScene(), 0.125f);
    g.step();
    g.world().input().pressKey("C");
    g.step();
    // Keeps the first fixture's folder for the second one. The path is switched after the second
    // fixture is built, since building it sets up a data folder of its own, and before its first
    // step, which reads the record.
    std::string data = g.dataDir();
    GameFixture again(devKeysScene(), 0.125f);
    eng::Application::setPersistentDataPath(data);
    again.step();
    EXPECT_EQ(countLog("Current Upgrade: 2"), 1);
}

// With no record to load at the start, S and C still write one (kept in memory, since it cannot be
// saved) instead of writing through nothing.
TEST(SaveTestKeys, KeysWithNoLoadableRecordDoNotCrash) {
    struct Case {
        const char* name;
        // Runs between building the fixture and its first step, so the very first load already
        // fails.
        std::function<void(const std::filesystem::path& data)> breakIt;
        const char* reason;
    } cases[] = {
        {"save.dat is a folder",
         [](const std::filesystem::path& d) { std::filesystem::create_directories(d / "save.dat"); },
         "save.dat is a folder"},
        {"unreadable save.dat",
         [](const std::filesystem::path& d) {
             std::ofstream(d / "save.dat") << "x";
             mc::savefile::failReadsForTesting(EACCES);
         },
         "save.dat cannot be read (permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case or test left behind, since a record still in memory would
        // stand in for the one that cannot be loaded.
        mc::SaveLoadSystem::instance.reset();
        eng::SaveStatus::reset();
        GameFixture g(devKeysScene(), 0.125f);
        c.breakIt(g.dataDir());
        ASSERT_NO_THROW(g.step());
        g.world().input().pressKey("S");
        ASSERT_NO_THROW(g.step());
        g.world().input().pressKey("C");
        ASSERT_NO_THROW(g.step());
        // Ends the simulated read error, then waits for pending writes so that the save status
        // below is final.
        mc::savefile::failReadsForTesting(0);
        mc::SaveLoadSystem::waitForWrites();
        ASSERT_TRUE(mc::SaveLoadSystem::instance);
        // S set the seats and C the carry level, and both values are present, so the second key
        // changed the record that the first one made instead of starting another.
        EXPECT_EQ(mc::SaveLoadSystem::instance->TableSeatAmount(), 3);
        EXPECT_EQ(mc::SaveLoadSystem::instance->CharacterCarryCapacity, 2);
        EXPECT_TRUE(eng::SaveStatus::failing());
        ASSERT_TRUE(eng::SaveStatus::lastFailure());
        EXPECT_EQ(eng::SaveStatus::lastFailure()->reason, c.reason);
        // The failure state would otherwise carry over into the tests that run next.
        eng::SaveStatus::reset();
    }
}

}  // namespace
