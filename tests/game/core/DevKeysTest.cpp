#include <gtest/gtest.h>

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
        int seats, carry;
    } cases[] = {{"S", 3, 0}, {"C", 1, 2}, {"Q", 1, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.key);
        GameFixture g(devKeysScene(), 0.125f);
        g.step();
        g.world().input().pressKey(c.key);
        g.step();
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
    std::string data = g.dataDir();
    GameFixture again(devKeysScene(), 0.125f);
    eng::Application::setPersistentDataPath(data);
    again.step();
    EXPECT_EQ(countLog("Current Upgrade: 2"), 1);
}

}  // namespace
