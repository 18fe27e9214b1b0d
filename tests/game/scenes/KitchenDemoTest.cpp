#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveFile.h"
#include "runner/InputScript.h"
#include "runner/Sim.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct DemoRun {
    eng::json dump;
    // A component's fields in the dump.
    const eng::json& fields(const std::string& path, const std::string& type) const {
        for (auto& obj : dump["objects"])
            if (obj["path"] == path)
                for (auto& c : obj["components"])
                    if (c["type"] == type) return c["fields"];
        throw std::runtime_error("no " + type + " at " + path);
    }
};

// Runs the demo with one of the scripted walks of the fixtures folder.
DemoRun runDemo(const std::string& script, double seconds) {
    fs::path data = fs::temp_directory_path() / ("mc-kitchen-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::path input = fs::path(MC_SOURCE_DIR) / "tests/game/fixtures" / script;
    mc::RunOptions o;
    o.scene = "kitchen-demo";
    o.seconds = seconds;
    o.dataDir = data.string();
    o.inputFile = input.string();
    auto events = mc::parseInputScript(readFile(input), input.string());
    eng::Debug::clear();
    eng::Haptics::reset();
    DemoRun r;
    {
        eng::SceneManager scenes(eng::Content::shared());
        mc::runSim(o, scenes, events);
        r.dump = eng::dumpWorld(scenes.world());
    }
    mc::savefile::waitForDurability();
    fs::remove_all(data);
    return r;
}

int count(const eng::json& log, const std::string& line) {
    int n = 0;
    for (auto& l : log) n += l == line;
    return n;
}

// The scripted walk to the hot-dog station, then standing there: the stack fills up to its capacity.
TEST(KitchenDemo, AWalkToTheHotDogStationFillsTheStack) {
    DemoRun r = runDemo("kitchen-walk.jsonl", 20);
    const eng::json& stack = r.fields("Player", "CharacterStackManager");
    int capacity = stack["totalStack"];
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(stack["currentStack"], capacity);
    EXPECT_EQ(stack["_stackEvent"], "Idle");
    for (int i = 0; i < capacity; ++i) {
        const auto& held = stack["stackMeals"][size_t(i)];
        ASSERT_TRUE(held.is_string());
        EXPECT_EQ(held.get<std::string>().rfind("Player/Back/Slot" + std::to_string(i) + "/", 0), 0u) << held;
    }
    EXPECT_EQ(r.dump["haptics"], capacity);
    EXPECT_EQ(r.dump["hookExceptions"], 0);
}

// Boxes from the supply station to the pizza container, the pizza station cooking from them, then hot dogs
// to the serving counter.
// Walking up to the counter at a slant, as a new player does, and letting go there: the cook came in no
// more than a step away, so the station hands over. (A deep volume used to leave it standing empty-handed.)
TEST(KitchenDemo, ASlantingWalkUpToTheCounterCollects) {
    DemoRun r = runDemo("kitchen-diagonal.jsonl", 10);
    EXPECT_GE(r.fields("Player", "CharacterStackManager")["currentStack"].get<int>(), 2);
}

TEST(KitchenDemo, TheWholeKitchenLoop) {
    DemoRun r = runDemo("kitchen-loop.jsonl", 26);
    const eng::json& box = r.fields("PizzaSupplies", "SupplyBoxContainer");
    EXPECT_EQ(box["BoxCount"], 2);  // three stocked (full with four places), one used up
    EXPECT_EQ(count(r.dump["log"], "Box Deleted"), 1);
    EXPECT_EQ(r.fields("PizzaStation", "HotDogCreator")["HotDogPlaceInfo"], (eng::json{1, 1, 1}));
    EXPECT_EQ(r.fields("ServingCounter", "ServingCounter")["mealsServed"], 3);
    const eng::json& stack = r.fields("Player", "CharacterStackManager");
    EXPECT_EQ(stack["currentStack"], 1);  // the fourth box, which did not fit
    EXPECT_EQ(stack["_stackEvent"], "Giving");
    EXPECT_GT(count(r.dump["log"], "This is not true meal"), 0);
    EXPECT_EQ(r.dump["hookExceptions"], 0);
}

}  // namespace
