// The money demo as a player runs it: walk onto the pile, stay, and the wallet in the dump and in the save
// file agree on 20 per bill collected.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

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

TEST(MoneyDemoRun, AWalkOntoThePileEndsWithTwentyPerBillInTheWalletAndTheSaveFile) {
    json scene = json::parse(std::ifstream(MC_SOURCE_DIR "/content/scenes/money-demo.json"));
    const json* player = find(scene["objects"], "Player");
    const json* pile = find(scene["objects"], "Pile");
    ASSERT_TRUE(player && pile);
    auto vec = [](const json& j) {
        return eng::Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    };
    eng::Vec3 from = vec((*player)["position"]);
    eng::Vec3 to = vec((*pile)["position"]) + vec((*component(*pile, "BoxCollider"))["center"]);
    float speed = (*component(*player, "CharacterMover"))["moveSpeed"].get<float>();
    eng::Vec3 d(to.x - from.x, 0, to.z - from.z);
    float walk = glm::length(d) / speed;
    d /= glm::length(d);

    testsupport::TempDir tmp("moneydemo");
    std::ostringstream script;
    script << "{\"t\": 0.2, \"joy\": [" << d.x << ", " << d.z << "]}\n"
           << "{\"t\": " << 0.2f + walk << ", \"joy\": [0, 0]}\n";
    std::string input = tmp.write("walk.jsonl", script.str());
    std::string dumpFile = (tmp.path / "d.json").string(), data = (tmp.path / "data").string();
    ASSERT_EQ(runTool(mc::runSimCommand, {"sim", "--scene", "money-demo", "--seconds", "12", "--input", input,
                                          "--dump", dumpFile, "--data-dir", data}),
              0);
    json dump = json::parse(std::ifstream(dumpFile));
    const json* pileNow = find(dump["objects"], "Pile");
    ASSERT_TRUE(pileNow);
    EXPECT_EQ((*component(*pileNow, "MoneyCollectPlaces"))["fields"]["_moneyStackEvents"], "GivingMoney");
    const json& money = dump["money"];
    int wallet = money["wallet"].get<int>();
    EXPECT_GT(wallet, 0);
    EXPECT_EQ(wallet % 20, 0);
    EXPECT_EQ(money["moneyInFlight"].get<int>(),
              20 * (money["imagesInFlight"].get<int>() + money["billsOnPiles"].get<int>()));

    mc::savefile::waitForDurability();
    std::string shown;
    ASSERT_EQ(runTool(mc::runSaveCommand, {"save", "show", data + "/save.dat"}, &shown), 0);
    EXPECT_EQ(json::parse(shown)["TotalMoney"].get<int>(), wallet);
}

}  // namespace

namespace {

// A shift in the court demo, as tests/game/fixtures/court-play.jsonl plays it: cook, serve the first table,
// collect its bills, take 1000 from the C key and pay the unlock spot of the second table.
TEST(CourtDemoRun, AScriptedShiftServesCollectsAndUnlocksTheSecondTable) {
    testsupport::TempDir tmp("courtdemo");
    std::string dumpFile = (tmp.path / "d.json").string(), data = (tmp.path / "data").string();
    ASSERT_EQ(runTool(mc::runSimCommand, {"sim", "--scene", "court-demo", "--seconds", "28", "--input",
                                          MC_SOURCE_DIR "/tests/game/fixtures/court-play.jsonl", "--dump",
                                          dumpFile, "--data-dir", data}),
              0);
    json dump = json::parse(std::ifstream(dumpFile));
    EXPECT_EQ(dump["hookExceptions"], 0);
    const json* table2 = find(dump["objects"], "Table2");
    ASSERT_TRUE(table2);
    EXPECT_TRUE((*table2)["active"].get<bool>());
    const json* spot = find(dump["objects"], "UnlockSpot");
    EXPECT_EQ((*component(*spot, "TableUnlock"))["fields"]["currentMoneyTaken"], 150);
    // Served customers paid, and what the cook picked up reached the wallet: 1000 from C, less 150.
    int wallet = dump["money"]["wallet"].get<int>();
    EXPECT_GT(wallet, 1000 - 150);
    EXPECT_EQ((wallet - 850) % 20, 0);

    mc::savefile::waitForDurability();
    std::string shown;
    ASSERT_EQ(runTool(mc::runSaveCommand, {"save", "show", data + "/save.dat"}, &shown), 0);
    json record = json::parse(shown);
    EXPECT_EQ(record["TotalMoney"].get<int>(), wallet);
    EXPECT_EQ(record["TableUnlock"][1], 1);
    EXPECT_EQ(record["TableUnlockRemainMoney"][1], 150);
}

}  // namespace
