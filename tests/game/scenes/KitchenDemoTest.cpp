#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/Sim.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveFile.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The scripted walk to the hot-dog station, then standing there: the stack fills up to its capacity.
TEST(KitchenDemo, AWalkToTheHotDogStationFillsTheStack) {
    fs::path data = fs::temp_directory_path() / ("mc-kitchen-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::path input = fs::path(MC_SOURCE_DIR) / "tests/game/fixtures/kitchen-walk.jsonl";
    mc::SimOptions o;
    o.scene = "kitchen-demo";
    o.seconds = 20;
    o.dataDir = data.string();
    o.inputFile = input.string();
    auto script = mc::parseInputScript(readFile(input), input.string());
    eng::Debug::clear();
    eng::Haptics::reset();
    eng::SceneManager scenes(eng::Content::shared());
    mc::runSim(o, scenes, script);

    eng::json dump = eng::dumpWorld(scenes.world());
    const eng::json* stack = nullptr;
    for (auto& obj : dump["objects"])
        if (obj["path"] == "Player")
            for (auto& c : obj["components"])
                if (c["type"] == "CharacterStackManager") stack = &c["fields"];
    ASSERT_NE(stack, nullptr);
    int capacity = (*stack)["totalStack"];
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ((*stack)["currentStack"], capacity);
    EXPECT_EQ((*stack)["_stackEvent"], "Idle");
    for (int i = 0; i < capacity; ++i) {
        const auto& held = (*stack)["stackMeals"][size_t(i)];
        ASSERT_TRUE(held.is_string());
        EXPECT_EQ(held.get<std::string>().rfind("Player/Back/Slot" + std::to_string(i) + "/", 0), 0u) << held;
    }
    EXPECT_EQ(dump["haptics"], capacity);
    EXPECT_EQ(dump["hookExceptions"], 0);
    mc::savefile::waitForDurability();
    fs::remove_all(data);
}

}  // namespace
