/*
 * Checks the staff upgrade station by putting a player on its pad and pressing its buttons, then
 * reading the outcome from the row labels, the wallet, the saved levels and the bots themselves.
 * Each test builds its own scene, so no hires or money carry over within the program's objects
 * from one shop to the next. Purchases go through the canvas, while some steps call the hire
 * operation directly to get past a greyed button. Tests of saved progress edit the record, save it
 * and load the scene again, because bots bought earlier are hired at the scene's start.
 */
#include <gtest/gtest.h>

#include "engine/Nav.h"
#include "engine/UI.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAITakeOrder.h"
#include "game/support/MoneyScene.h"
#include "game/support/UpgradeScene.h"
#include "game/upgrades/UpgradeController.h"

using namespace gametest;
using Fetch = mc::PlayerAITakeOrder::TakeOrderEvents;

namespace {

struct StaffShop : GameFixture {
    explicit StaffShop(const json& scene = upgradeScene()) : GameFixture(scene, 1.0f / 60, upgradeTemplates()) {
        step();
    }
    std::string label(int k) { return get<eng::Text>("StaffCanvas/Row" + std::to_string(k) + "/Price")->text; }
    // Leaves the pad before stepping onto it, so this counts as a new entry even when the player
    // already stands there. Each move needs its own frame, or the triggers would see only the last
    // position.
    void enter() {
        putPlayer(*this, kAway);
        step();
        putPlayer(*this, kAtStaff);
        step();
    }
    // Enters only when the canvas is closed. An open canvas therefore keeps the labels it was
    // drawn with, which the test of a row maxed behind its label depends on.
    void press(int k) {
        if (!find("StaffCanvas")->activeSelf()) enter();
        world().input().pressButton("StaffCanvas/Row" + std::to_string(k));
        step();
    }
    mc::PlayerAIMove* bot(int i) { return get<mc::PlayerAIMove>("Bot" + std::to_string(i)); }
    int level(int row) { return mc::SaveLoadSystem::instance->upgrades[size_t(row)]; }
    // Changes only the saved record and tells the station nothing, so a caller must use enter()
    // before the label shows the opened gate.
    void unlockTable(int t) {
        mc::SaveLoadSystem::Load();
        mc::SaveLoadSystem::instance->TableUnlock[size_t(t)] = 1;
        mc::SaveLoadSystem::Save();
    }
};

TEST(StaffStation, AFreshSaveShowsTheFirstPricesOfEveryRow) {
    StaffShop s;
    EXPECT_EQ(s.label(0), "$100");
    EXPECT_EQ(s.label(1), "$50");
    EXPECT_EQ(s.label(2), "$70");
    EXPECT_FALSE(s.find("StaffCanvas")->activeSelf());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.bot(i)->hired());
    // Tables 0 and 39 are the two ends of the forty lines logged at the start, and -1 is what a
    // table not yet unlocked reads.
    EXPECT_EQ(countLog("Table ID:0 -1"), 1);
    EXPECT_EQ(countLog("Table ID:39 -1"), 1);
}

// Hires go in list order: the second, third and fourth only once tables 5, 10 and 19 are unlocked, and a
// gate opening shows only at the next entry.
TEST(StaffStation, HiresFollowTheTableGatesUpToFourBots) {
    StaffShop s;
    mc::PlayerMoneyData::instance->setTotalMoney(10000);
    std::uint64_t saves = savesSoFar();
    s.press(0);
    // The hire changes both the wallet and the level, yet writes the file once.
    EXPECT_EQ(savesSoFar(), saves + 1);
    EXPECT_TRUE(s.bot(0)->hired());
    EXPECT_TRUE(s.find("Bot0/Body")->activeSelf());
    EXPECT_EQ(s.get<mc::PlayerAITakeOrder>("Bot0")->_takeOrderEvents, Fetch::MovingToMiddle);
    EXPECT_EQ(countLog("AIEnabled"), 1);
    EXPECT_EQ(mc::PlayerMoneyData::instance->TotalMoney(), 9900);
    EXPECT_EQ(s.level(0), 1);

    int money = 9900;
    // Entry n - 1 gates hire n + 1: for n = 1, table 5 opens the second hire at $200, taking the
    // wallet from 9900 to 9700.
    const int gates[] = {5, 10, 19};
    for (int n = 1; n < 4; ++n) {
        SCOPED_TRACE("hire " + std::to_string(n + 1));
        EXPECT_EQ(s.label(0), "LOCKED");
        EXPECT_FALSE(s.get<eng::Button>("StaffCanvas/Row0")->interactable);
        // A greyed button takes no press, so the operation is called directly to show that it
        // checks the gate itself.
        s.get<mc::UpgradeController>("Staff")->EnableHotDogAI();
        EXPECT_FALSE(s.bot(n)->hired());
        s.unlockTable(gates[n - 1]);
        EXPECT_EQ(s.label(0), "LOCKED");  // the open canvas keeps what it showed
        s.enter();
        EXPECT_EQ(s.label(0), "$" + std::to_string(100 * (n + 1)));
        s.press(0);
        money -= 100 * (n + 1);
        EXPECT_TRUE(s.bot(n)->hired());
        EXPECT_EQ(mc::PlayerMoneyData::instance->TotalMoney(), money);
    }
    // Four hired: the fifth price is never offered.
    EXPECT_EQ(s.label(0), "MAX");
    // The scene lists five hire prices but has four bots, so even a direct call must neither
    // charge nor start another.
    s.get<mc::UpgradeController>("Staff")->EnableHotDogAI();
    EXPECT_EQ(countLog("AIEnabled"), 4);
    EXPECT_EQ(mc::PlayerMoneyData::instance->TotalMoney(), money);
}

TEST(StaffStation, CapacityAndSpeedReachEveryBotHiredOrNot) {
    StaffShop s;
    mc::PlayerMoneyData::instance->setTotalMoney(1000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.get<mc::CharacterStackManager>("Bot" + std::to_string(i))->TotalStack(), 3);
    s.press(1);
    s.press(2);
    EXPECT_EQ(mc::PlayerMoneyData::instance->TotalMoney(), 1000 - 50 - 70);
    EXPECT_EQ(s.level(1), 1);
    EXPECT_EQ(s.level(2), 1);
    EXPECT_EQ(s.label(1), "$60");
    EXPECT_EQ(s.label(2), "MAX");
    // Nobody is hired yet, so these levels reach idle bots too: capacity goes from 3 to 4.
    for (int i = 0; i < 4; ++i) {
        std::string bot = "Bot" + std::to_string(i);
        EXPECT_EQ(s.get<mc::CharacterStackManager>(bot)->TotalStack(), 4) << bot;
        EXPECT_FLOAT_EQ(s.get<eng::NavMeshAgent>(bot)->speed, 3.5f) << bot;
    }
    // A bot hired after the purchase starts with it.
    s.press(0);
    EXPECT_EQ(s.get<mc::CharacterStackManager>("Bot0")->TotalStack(), 4);
}

// The record moved past a row's last price after its label was drawn (another part of the game bought it):
// the press takes nothing and the rows are drawn as the record stands.
TEST(StaffStation, APressOnARowTheRecordHasSinceMaxedTakesNothingAndShowsMax) {
    for (int row : {0, 1}) {
        SCOPED_TRACE("row " + std::to_string(row));
        StaffShop s;
        mc::PlayerMoneyData::instance->setTotalMoney(1000);
        // Entering now draws the labels from the old record; the press below finds the canvas open
        // and does not enter again.
        s.enter();
        ASSERT_NE(s.label(row), "MAX");
        // Level 50 lies past the last price of either row, five for hires and two for capacity.
        mc::SaveLoadSystem::current().upgrades[size_t(row)] = 50;
        mc::SaveLoadSystem::Save();
        std::uint64_t saves = savesSoFar(), pulses = eng::Haptics::pulses();
        s.press(row);
        EXPECT_EQ(s.label(row), "MAX");
        EXPECT_EQ(mc::PlayerMoneyData::instance->TotalMoney(), 1000);
        EXPECT_EQ(s.level(row), 50);
        EXPECT_FALSE(s.bot(0)->hired());
        EXPECT_EQ(savesSoFar(), saves);
        EXPECT_EQ(eng::Haptics::pulses(), pulses);
    }
}

TEST(StaffStation, AShortWalletShowsOneNoticePerPressAndHiresNobody) {
    StaffShop s;
    // One short of the cheapest row: the hire costs 100 and the capacity 50, so both presses are
    // refused.
    mc::PlayerMoneyData::instance->setTotalMoney(49);
    std::uint64_t saves = savesSoFar(), pulses = eng::Haptics::pulses();
    s.press(0);
    s.press(1);
    int notices = 0;
    for (eng::Object* o : s.world().allObjects())
        if (o->name == "NoMoney" && o->parent() == s.find("StaffCanvas")) ++notices;
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(s.bot(0)->hired());
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_EQ(eng::Haptics::pulses(), pulses);
}

// The bots bought before come back at the scene's start, with the capacity and speed bought for them: a
// bot's start reads its levels after finding its carry stack.
TEST(StaffStation, AStartHiresTheBotsBoughtBeforeWithTheirLevels) {
    StaffShop s;
    mc::SaveLoadSystem::Load();
    auto& r = *mc::SaveLoadSystem::instance;
    // Two hires make the third, at $300, the next on offer, and table 10 below opens its gate.
    // Capacity level 2 uses up both prices, so that row reads MAX and each stack holds 3 + 2 = 5.
    r.upgrades[0] = 2;
    r.upgrades[1] = 2;
    r.upgrades[2] = 1;
    r.TableUnlock[5] = 1;
    r.TableUnlock[10] = 1;
    mc::SaveLoadSystem::Save();
    // Drops the first start's lines, so the counts below cover only the reloaded scene.
    eng::Debug::clear();
    s.loadAgain(upgradeScene());
    s.step();
    EXPECT_EQ(countLog("AIEnabled"), 2);
    EXPECT_TRUE(s.bot(0)->hired());
    EXPECT_TRUE(s.bot(1)->hired());
    EXPECT_FALSE(s.bot(2)->hired());
    EXPECT_FALSE(s.find("Bot2/Body")->activeSelf());
    for (int i = 0; i < 4; ++i) {
        std::string bot = "Bot" + std::to_string(i);
        EXPECT_EQ(s.get<mc::CharacterStackManager>(bot)->TotalStack(), 5) << bot;
        EXPECT_FLOAT_EQ(s.get<eng::NavMeshAgent>(bot)->speed, 3.5f) << bot;
    }
    EXPECT_EQ(s.label(0), "$300");
    EXPECT_EQ(s.label(1), "MAX");
    EXPECT_EQ(countLog("Table ID:5 1"), 1);
    int tableLines = 0;
    for (auto& l : eng::Debug::lines())
        if (l.rfind("Table ID:", 0) == 0) ++tableLines;
    EXPECT_EQ(tableLines, 40);
}

// A damaged record's hire count, huge or negative, hires what there is and no more.
TEST(StaffStation, AnOutlandishSavedHireCountHiresAtMostTheFourBots) {
    struct Case {
        int saved, hired;
        const char* label;
    } cases[] = {{2000000000, 4, "MAX"}, {-7, 0, "$100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        StaffShop s;
        mc::SaveLoadSystem::Load();
        mc::SaveLoadSystem::instance->upgrades[0] = c.saved;
        mc::SaveLoadSystem::Save();
        eng::Debug::clear();
        s.loadAgain(upgradeScene());
        s.step();
        EXPECT_EQ(countLog("AIEnabled"), c.hired);
        EXPECT_EQ(s.label(0), c.label);
    }
}

}  // namespace
