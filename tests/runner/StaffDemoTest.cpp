// The staff demo as tests/game/fixtures/staff-play.jsonl plays it: on the restaurant pad take the free first
// carry level, try an eating-speed level with an empty wallet, take 1000 from the C key and a
// collecting-speed level; on the staff pad hire the first bot; then stand still while the bot fetches hot
// dogs and serves table 0 by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Dump.h"
#include "game/save/SaveFile.h"
#include "runner/DemoRun.h"
#include "runner/SaveCommand.h"
#include "runner/SimCommand.h"
#include "support/TempDir.h"

namespace {

using demorun::component;
using demorun::find;
using demorun::runTool;
using eng::json;

const json& fieldsOf(const json& dump, const std::string& path, const std::string& type) {
    static const json none;
    const json* o = find(dump["objects"], path);
    const json* c = o ? component(*o, type) : nullptr;
    return c ? (*c)["fields"] : none;
}

int logCount(const json& dump, const std::string& line) {
    return int(std::count(dump["log"].begin(), dump["log"].end(), line));
}

const char* kShift = MC_SOURCE_DIR "/tests/game/fixtures/staff-play.jsonl";

json play(const testsupport::TempDir& tmp, const std::string& seconds, const std::string& data) {
    std::string dumpFile = (tmp.path / ("d" + seconds + ".json")).string();
    eng::Debug::clear();  // the log is the process's: keep an earlier run's lines out of this dump
    EXPECT_EQ(runTool(mc::runSimCommand, {"sim", "--scene", "staff-demo", "--seconds", seconds, "--input",
                                          kShift, "--dump", dumpFile, "--data-dir", data}),
              0);
    return json::parse(std::ifstream(dumpFile));
}

std::vector<std::string> textsUnder(const json& dump, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& o : dump["objects"])
        if (o["path"].get<std::string>().rfind(prefix, 0) == 0)
            if (const json* t = component(o, "Text")) out.push_back((*t)["fields"]["text"]);
    return out;
}

// Just after the presses on the restaurant pad: a notice over the player for each level bought, none for the
// declined one, and the red banner on the canvas for it.
TEST(StaffDemoRun, APurchaseShowsItsNoticeAndADeclinedOneOnlyTheRedBanner) {
    testsupport::TempDir tmp("staffdemo-early");
    json dump = play(tmp, "4.4", (tmp.path / "data").string());
    EXPECT_EQ(dump["hookExceptions"], 0);
    EXPECT_EQ(textsUnder(dump, "Player/NoticeCanvas/Face/"),
              (std::vector<std::string>{"Your Capacity +1", "Your Charge Speed + 10%"}));
    EXPECT_EQ(textsUnder(dump, "RestaurantUpgradeCanvas/NotEnoughMoney"),
              (std::vector<std::string>{"Not enough money"}));
    EXPECT_EQ(fieldsOf(dump, "RestaurantUpgradeCanvas/Panel/R8/Buy", "Button")["pressCount"], 1);
}

TEST(StaffDemoRun, APlayerWhoHiresTheFirstBotGetsTableZeroServedWithoutServingIt) {
    testsupport::TempDir tmp("staffdemo");
    std::string data = (tmp.path / "data").string();
    json dump = play(tmp, "30", data);
    EXPECT_EQ(dump["hookExceptions"], 0);

    // Each press reached its button, on a canvas that was open at the time.
    const std::string restaurant = "RestaurantUpgradeCanvas/Panel/", staff = "StaffUpgradeCanvas/Panel/";
    for (const std::string& button : {restaurant + "R0/Buy", restaurant + "R1/Buy", staff + "R0/Buy"})
        EXPECT_EQ(fieldsOf(dump, button, "Button")["pressCount"], 1) << button;
    EXPECT_EQ(logCount(dump, "PlayerCame"), 1);

    // The rows show what was bought; the second hire waits for table 5.
    struct Line {
        std::string path, text;
    } lines[] = {
        {restaurant + "R0/Level", "Lv 2"},  {restaurant + "R0/Buy/Price", "$100"},
        {restaurant + "R1/Level", "Lv 2"},  {restaurant + "R1/Buy/Price", "$150"},
        {restaurant + "R9/Level", "Lv 1"},  {staff + "R0/Level", "1/4 hired"},
        {staff + "R0/Buy/Price", "LOCKED"}, {staff + "R1/Level", "Lv 1"},
    };
    for (const Line& l : lines) EXPECT_EQ(fieldsOf(dump, l.path, "Text")["text"], l.text) << l.path;

    // Only the first bot was hired, and it is working: back from the counter or out at the table, on ground
    // its agent can reach.
    EXPECT_EQ(logCount(dump, "AIEnabled"), 1);
    const json& bot = fieldsOf(dump, "Bot0", "PlayerAIMove");
    EXPECT_EQ(bot["hired"], true);
    EXPECT_EQ(bot["botIndex"], 0);
    EXPECT_TRUE(find(dump["objects"], "Bot0/Body")->at("active").get<bool>());
    EXPECT_EQ(fieldsOf(dump, "Bot0", "NavMeshAgent")["destinationReachable"], true);
    for (int i = 1; i < 4; ++i) {
        std::string name = "Bot" + std::to_string(i);
        EXPECT_EQ(fieldsOf(dump, name, "PlayerAIMove")["hired"], false) << name;
        EXPECT_FALSE(find(dump["objects"], name + "/Body")->at("active").get<bool>()) << name;
    }
    EXPECT_GE(logCount(dump, "Sipariş alındı0"), 1);

    // Customers at table 0 were served and paid onto its pile; the player never came near the counter or
    // the pile, so the wallet holds 1000 less the two levels and the hire, exactly.
    EXPECT_GT(dump["money"]["billsOnPiles"].get<int>(), 0);
    EXPECT_EQ(fieldsOf(dump, "Player", "CharacterStackManager")["currentStack"], 0);
    int wallet = dump["money"]["wallet"].get<int>();
    EXPECT_EQ(wallet, 1000 - 0 - 50 - 100);

    mc::savefile::waitForDurability();
    std::string shown;
    ASSERT_EQ(runTool(mc::runSaveCommand, {"save", "show", data + "/save.dat"}, &shown), 0);
    json record = json::parse(shown);
    EXPECT_EQ(record["upgrades2"][0], 1);
    EXPECT_EQ(record["upgrades2"][1], 1);
    EXPECT_EQ(record["upgrades"][0], 1);
    EXPECT_EQ(record["upgrades2"][8], 0);
    EXPECT_EQ(record["TotalMoney"].get<int>(), wallet);
}

}  // namespace
