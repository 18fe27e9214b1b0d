#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/UI.h"
#include "game/core/SceneData.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/MoneyScene.h"
#include "game/support/UpgradeScene.h"
#include "game/upgrades/UpgradeController2.h"

using namespace gametest;

namespace {

// The step in the constructor lets the station start up, so labels and the closed canvas can be
// read at once.
struct Shop : GameFixture {
    explicit Shop(const json& scene = upgradeScene()) : GameFixture(scene, 1.0f / 60, upgradeTemplates()) { step(); }
    mc::UpgradeController2* station() { return get<mc::UpgradeController2>("Upgrades"); }
    std::string label(int k) { return get<eng::Text>("UpgradeCanvas/Row" + std::to_string(k) + "/Price")->text; }
    bool greyed(int k) { return !get<eng::Button>("UpgradeCanvas/Row" + std::to_string(k))->interactable; }
    // Steps onto the pad first when the canvas is closed: its buttons take presses only while shown.
    void press(int k) {
        // A closed canvas costs an extra step, in which the trigger sees the player and opens it.
        // If it is already open the player is not moved, so the distance from the entry point
        // stays as it was.
        if (!canvasOpen()) {
            putPlayer(*this, kAtRestaurant);
            step();
        }
        world().input().pressButton("UpgradeCanvas/Row" + std::to_string(k));
        step();
    }
    int wallet() { return mc::PlayerMoneyData::instance->TotalMoney(); }
    void setWallet(int v) { mc::PlayerMoneyData::instance->setTotalMoney(v); }
    // Slots are numbered across scenes in blocks of ten: row 8 is slot 8 in scene 0 and slot 18 in
    // scene 1. The carry level is the exception, as it counts in both scenes.
    int level(int slot) { return mc::SaveLoadSystem::instance->upgrades2[size_t(slot)]; }
    int noMoneyNotices() {
        int n = 0;
        for (eng::Object* o : world().allObjects())
            if (o->name == "NoMoney") ++n;
        return n;
    }
    bool canvasOpen() { return find("UpgradeCanvas")->activeSelf(); }
};

// The record as the save file holds it now.
mc::SaveLoadSystem onDisk(const std::string& dataDir) {
    // Without the wait the read could meet an older file. The bytes are decoded into a separate
    // record, which keeps the check independent of the one in memory; a save must already have
    // been made.
    mc::SaveLoadSystem::waitForWrites();
    std::ifstream in(dataDir + "/save.dat", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return *mc::SaveLoadSystem::decode(bytes);
}

TEST(RestaurantStation, AFreshSaveOffersOnlyTheFreeFirstCarryLevel) {
    Shop s;
    // Each label is the first price of its row: 0 reads FREE, and a row without prices reads MAX.
    const std::vector<std::string> fresh = {"FREE", "$50", "$80", "$60", "$10", "$10", "MAX", "$10", "$70", "$90"};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(s.label(k), fresh[size_t(k)]) << "row " << k;
        // Here pressable(k) is expected to be true for the rows that do not sell, the same ones
        // whose button is greyed; the checks further down read it the same way.
        EXPECT_EQ(s.station()->pressable(k), k != 0) << "row " << k;
        EXPECT_EQ(s.greyed(k), k != 0) << "row " << k;
    }
    EXPECT_TRUE(s.find("UpgradeCanvas/Hint")->activeSelf());
    EXPECT_FALSE(s.canvasOpen());
    // However rich, nothing but row 0 sells yet.
    s.setWallet(100000);
    for (int k = 1; k < 10; ++k) s.press(k);
    // The operations themselves refuse too, not only the greyed buttons.
    for (const char* op : {"CollectChargeSpeedIncrease", "HotDogLineCapacityIncrease", "VIPupgradeButton",
                           "CustomerEatSpeedIncrease", "CustomerMoveSpeedIncrease"})
        EXPECT_TRUE(s.station()->invoke(op, {}));
    EXPECT_EQ(s.wallet(), 100000);
    for (int slot : {1, 2, 3, 8, 9}) EXPECT_EQ(s.level(slot), 0);
}

TEST(RestaurantStation, TheFreeFirstLevelUnblocksTheOtherRowsAndRaisesTheCarryCapacity) {
    Shop s;
    auto* stack = s.get<mc::CharacterStackManager>("Player");
    EXPECT_EQ(stack->TotalStack(), 3);
    std::uint64_t saves = savesSoFar();
    s.press(0);
    EXPECT_EQ(savesSoFar(), saves + 1);
    EXPECT_EQ(s.level(0), 1);
    EXPECT_EQ(s.wallet(), 0);
    // Level 1 picks the second entry of the capacities 3, 4, 5, 6.
    EXPECT_EQ(stack->TotalStack(), 4);
    EXPECT_EQ(s.label(0), "$100");
    EXPECT_FALSE(s.find("UpgradeCanvas/Hint")->activeSelf());
    // Row 6 has no prices, so it alone stays shut after the free level.
    for (int k = 1; k < 10; ++k) EXPECT_EQ(s.station()->pressable(k), k == 6) << "row " << k;
}

// Each row that sells, bought with exactly its price: the wallet ends at 0, the level rises, one save holds
// both, and the row's readers take the new level.
TEST(RestaurantStation, APurchaseTakesThePriceRaisesTheLevelAndTellsItsReadersInOneSave) {
    // The label after a purchase is the next price in the row, or MAX when the row had just one.
    // The effect checks a component that uses the level: VIP level 1, for example, turns the drop
    // of 10 into 12.
    struct Case {
        int row, slot, price;
        const char* labelAfter;
        std::function<void(Shop&)> effect;
    } cases[] = {
        {1, 1, 50, "$150",
         [](Shop& s) { EXPECT_FLOAT_EQ(s.fields("Player", "CharacterStackManager")["defaultHotDogTime"], 0.9f); }},
        // The truck asks for one more customer than its three.
        {2, 2, 80, "MAX",
         [](Shop& s) {
             json spawner = s.fields("Registry", "AIcreator");
             EXPECT_EQ(spawner["created"].get<int>() + spawner["waiting"].get<int>(), 4);
         }},
        {3, 3, 60, "$120", [](Shop& s) { EXPECT_EQ(mc::SceneData::instance->moneyDropAmount(true, true), 12); }},
        {8, 8, 70, "MAX", [](Shop& s) { EXPECT_FLOAT_EQ(mc::SceneData::instance->tableEatTime, 1.5f); }},
        {9, 9, 90, "MAX", [](Shop& s) { EXPECT_FLOAT_EQ(mc::SceneData::instance->customerMoveSpeed, 3.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        // A fresh Shop per case keeps the purchases apart. The wallet is set before the counters
        // are read, so neither the free level nor the setup is counted.
        Shop s;
        s.press(0);
        s.setWallet(c.price);
        std::uint64_t saves = savesSoFar(), pulses = eng::Haptics::pulses();
        s.press(c.row);
        EXPECT_EQ(savesSoFar(), saves + 1);
        EXPECT_EQ(eng::Haptics::pulses(), pulses + 1);
        EXPECT_EQ(s.wallet(), 0);
        EXPECT_EQ(s.level(c.slot), 1);
        // Money and level are both read from the file after exactly one save, which shows that
        // they were stored together.
        mc::SaveLoadSystem file = onDisk(s.dataDir());
        EXPECT_EQ(file.TotalMoney, 0);
        EXPECT_EQ(file.upgrades2[size_t(c.slot)], 1);
        EXPECT_EQ(s.label(c.row), c.labelAfter);
        EXPECT_EQ(s.station()->pressable(c.row), std::string(c.labelAfter) == "MAX");
        c.effect(s);
    }
}

TEST(RestaurantStation, AWalletShortOfThePriceShowsOneNoticePerPressAndChangesNothing) {
    Shop s;
    s.press(0);
    s.setWallet(49);
    std::uint64_t saves = savesSoFar(), pulses = eng::Haptics::pulses();
    s.press(1);
    s.press(1);
    EXPECT_EQ(s.noMoneyNotices(), 2);
    EXPECT_TRUE(s.find("UpgradeCanvas/NoMoney"));
    EXPECT_EQ(s.wallet(), 49);
    EXPECT_EQ(s.level(1), 0);
    EXPECT_EQ(s.label(1), "$50");
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_EQ(eng::Haptics::pulses(), pulses);
}

TEST(RestaurantStation, TheLastLevelOfARowReadsMaxAndIgnoresPresses) {
    Shop s;
    s.setWallet(1000);
    // The first three presses cost 0, 100 and 200, which leaves 700 of 1000; the fourth meets a
    // greyed button and takes nothing.
    for (int i = 0; i < 4; ++i) s.press(0);
    EXPECT_EQ(s.level(0), 3);
    EXPECT_EQ(s.wallet(), 700);
    EXPECT_EQ(s.label(0), "MAX");
    EXPECT_TRUE(s.greyed(0));
    EXPECT_EQ(s.get<mc::CharacterStackManager>("Player")->TotalStack(), 6);
}

// The record moved past a row's last price after its label was drawn (another part of the game bought it):
// the press takes nothing and the rows are drawn as the record stands.
TEST(RestaurantStation, APressOnARowTheRecordHasSinceMaxedTakesNothingAndShowsMax) {
    Shop s;
    s.press(0);
    s.setWallet(1000);
    ASSERT_EQ(s.label(1), "$50");
    mc::SaveLoadSystem::current().upgrades2[1] = 50;
    mc::SaveLoadSystem::Save();
    std::uint64_t saves = savesSoFar(), pulses = eng::Haptics::pulses();
    s.press(1);
    EXPECT_EQ(s.label(1), "MAX");
    EXPECT_TRUE(s.greyed(1));
    EXPECT_EQ(s.wallet(), 1000);
    EXPECT_EQ(s.level(1), 50);
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_EQ(eng::Haptics::pulses(), pulses);
}

TEST(RestaurantStation, RowsFourToSevenNeverChangeMoneyOrLevels) {
    Shop s;
    s.press(0);
    s.setWallet(1000);
    std::uint64_t saves = savesSoFar();
    // Rows 4, 5 and 7 show a price of $10, which the wallet covers, so a lack of money cannot be
    // why nothing is bought. Row 6 has nothing to sell.
    for (int k = 4; k < 8; ++k) s.press(k);
    EXPECT_EQ(s.wallet(), 1000);
    for (int slot = 4; slot < 8; ++slot) EXPECT_EQ(s.level(slot), 0);
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_EQ(s.noMoneyNotices(), 0);
}

TEST(RestaurantStation, CarryLevelsHoldInEverySceneAndTheOtherRowsPerScene) {
    Shop s(upgradeScene(0));
    s.setWallet(1000);
    s.press(0);
    s.press(0);
    s.press(8);
    EXPECT_FLOAT_EQ(mc::SceneData::instance->tableEatTime, 1.5f);
    // Carry level 2 comes along, so the label shows the third price and the capacity is 5. The
    // eating level of scene 0 stays behind: scene 1 reads slot 18, still 0, and the time is back
    // to 2.
    s.loadAgain(upgradeScene(1));
    s.step();
    EXPECT_EQ(s.label(0), "$200");
    EXPECT_FALSE(s.find("UpgradeCanvas/Hint")->activeSelf());
    EXPECT_EQ(s.label(8), "$70");
    EXPECT_EQ(s.level(18), 0);
    EXPECT_FLOAT_EQ(mc::SceneData::instance->tableEatTime, 2.0f);
    EXPECT_EQ(s.get<mc::CharacterStackManager>("Player")->TotalStack(), 5);
}

TEST(RestaurantStation, TheCanvasClosesOnceThePlayerWandersOffTheEntryPointEvenInsideTheVolume) {
    Shop s;
    putPlayer(s, {9.2f, 0, 0});
    s.step();
    EXPECT_TRUE(s.canvasOpen());
    EXPECT_EQ(countLog("PlayerCame"), 1);
    putPlayer(s, {10.1f, 0, 0});  // 0.9 on: still open
    s.step();
    EXPECT_TRUE(s.canvasOpen());
    putPlayer(s, {10.3f, 0, 0});  // 1.1 from where they came in, still on the pad
    s.step();
    EXPECT_FALSE(s.canvasOpen());
    // This player has no mover, so it stands wherever it is put: the canvas opens again where it stands,
    // without a new "PlayerCame" (it never left the volume), and closes 1.0 on from there.
    s.step();
    EXPECT_TRUE(s.canvasOpen());
    EXPECT_EQ(countLog("PlayerCame"), 1);
    putPlayer(s, {9.2f, 0, 0});
    s.step();
    EXPECT_FALSE(s.canvasOpen());
    putPlayer(s, kAway);
    s.step(3);
    EXPECT_FALSE(s.canvasOpen());
    putPlayer(s, {9.2f, 0, 0});
    s.step();
    EXPECT_TRUE(s.canvasOpen());
    EXPECT_EQ(countLog("PlayerCame"), 2);
    // Its close control closes it for as long as the player stays where it stands.
    s.station()->CloseCanvas();
    s.step(10);
    EXPECT_FALSE(s.canvasOpen());
    // Leaving the volume closes it too, and standing outside leaves it closed.
    putPlayer(s, {10.5f, 0, 0});
    s.step();
    EXPECT_FALSE(s.canvasOpen());
    putPlayer(s, kAway);
    s.step(10);
    EXPECT_FALSE(s.canvasOpen());
    EXPECT_EQ(countLog("PlayerCame"), 2);
}

// A player walking onto the middle of the pad with the stick: the canvas closes on the way, and opens
// again once the player stands still there, so its buttons take presses.
TEST(RestaurantStation, StandingStillOnThePadAfterWalkingAboutOpensTheCanvasAgain) {
    json scene = upgradeScene();
    object(scene, "Player")["components"].push_back(
        {{"type", "CharacterMover"}, {"moveSpeed", 4}, {"groundAndObstacles", {6}}});
    Shop s(scene);
    putPlayer(s, {6, 0, 0});
    s.step();
    s.joy(1, 0);
    // Onto the pad (x 8.1 on) and on past its middle: the canvas opens, then closes 1.0 on.
    bool opened = s.stepUntil([&] { return s.canvasOpen(); }, 60);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(s.stepUntil([&] { return !s.canvasOpen(); }, 30));
    EXPECT_TRUE(s.stepUntil([&] { return s.find("Player")->position().x >= 10.0f; }, 30));
    s.step();
    EXPECT_FALSE(s.canvasOpen()) << "closed while walking";
    s.joy(0, 0);
    s.step(2);  // the station updates before the player here, so it sees the stop a frame late
    EXPECT_TRUE(s.canvasOpen());
    EXPECT_EQ(countLog("PlayerCame"), 1);
    s.press(0);
    EXPECT_EQ(s.level(0), 1);
    // Walking on off the pad closes it; standing out there leaves it closed.
    s.joy(1, 0);
    s.run(1);
    s.joy(0, 0);
    s.step(10);
    EXPECT_GT(s.find("Player")->position().x, 12.0f);
    EXPECT_FALSE(s.canvasOpen());
}

// A notice bound after a purchase on the same button shows only when the purchase went through.
TEST(RestaurantStation, ANoticeBoundAfterAPurchaseShowsOnlyWhenItWasBought) {
    json scene = upgradeScene();
    // The purchase stays first in the list and this entry follows it, so onlyIfDone can depend on
    // how the purchase went.
    object(scene, "Row1")["components"][1]["onClick"].push_back({{"target", "Player"},
                                                                 {"component", "PlayerUpgradeController"},
                                                                 {"method", "InstantiatePrefabsOnPlayer"},
                                                                 {"args", {1}},
                                                                 {"onlyIfDone", true}});
    Shop s(scene);
    auto notices = [&] {
        int n = 0;
        for (eng::Object* o : s.world().allObjects())
            if (o->name == "UpgradeNotice") ++n;
        return n;
    };
    s.setWallet(40);
    // Called directly instead of through a press; the level is free, so the wallet keeps its 40
    // and row 1 is unblocked.
    s.station()->CharacterCarryCapacityIncrease();
    s.press(1);  // short of 50
    EXPECT_EQ(notices(), 0);
    s.setWallet(50);
    s.press(1);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(s.level(1), 1);
}

TEST(RestaurantStation, ContentThatWouldBlockTheStationIsRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* problem;
    } cases[] = {
        {"an empty carry price table",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["characterCarryCapacityMoney"] = json::array(); },
         "characterCarryCapacityMoney must start with 0"},
        {"a first carry level that is not free",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["characterCarryCapacityMoney"] = {100}; },
         "characterCarryCapacityMoney must start with 0"},
        {"a scene number past the record's blocks",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["SceneIndex"] = 2; },
         "SceneIndex 2 has no block of upgrade slots"},
        {"nine labels for ten rows",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["allUpgrades"].erase(9); },
         "allUpgrades needs one label per row (10), has 9"},
        // Prices as the player reads them along a row, at both stations.
        {"a level cheaper than the one before",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["VIPtipsMoney"] = {120, 60}; },
         "VIPtipsMoney[1] is 60, below the level before it (120): prices rise along a row"},
        {"a level for nothing past the free carry level",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["CustomerEatSpeedIncreaseMoney"] = {0}; },
         "CustomerEatSpeedIncreaseMoney[0] is 0: every level on sale costs something"},
        {"a hire cheaper than the one before",
         [](json& s) { component(s, "Staff", "UpgradeController")["HireStuffCosts"] = {100, 300, 200}; },
         "HireStuffCosts[2] is 200, below the level before it (300)"},
        {"a staff level for nothing",
         [](json& s) { component(s, "Staff", "UpgradeController")["MaxCapacityCost"] = {0}; },
         "MaxCapacityCost[0] is 0"},
        // The parts both stations check alike, at the staff station.
        {"two labels for the staff station's three rows",
         [](json& s) { component(s, "Staff", "UpgradeController")["allUpgrades"].erase(2); },
         "allUpgrades needs one label per row (3: hire, capacity, speed), has 2"},
        {"a staff station without its canvas",
         [](json& s) { component(s, "Staff", "UpgradeController")["UpgradeCanvas"] = nullptr; },
         "UpgradeCanvas names no object: the rows could not be shown"},
        {"a restaurant station without its notice",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["notEnoughMoneyText"] = nullptr; },
         "notEnoughMoneyText names no template: a purchase the wallet cannot pay would show nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = upgradeScene();
        c.change(scene);
        std::string why = refusal(scene, upgradeTemplates());
        EXPECT_NE(why.find(c.problem), std::string::npos) << (why.empty() ? "the scene loaded" : why);
    }
}

}  // namespace
