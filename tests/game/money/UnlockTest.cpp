#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Notices.h"
#include "engine/Physics.h"
#include "engine/SaveStatus.h"
#include "game/money/CharacterMoneyInteractive.h"
#include "game/money/MoneyController.h"
#include "game/money/MoneyMove.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/MoneyScene.h"

using namespace gametest;
using mc::TableUnlock;

namespace {

// The index of this spot in the save record's per-table lists, so the scene, the seeding and the
// reading back must all use it.
constexpr int kSpot = 3;
constexpr float kDt = 0.01f;
// The trigger reaches from x 4 to 6, so the second place is clearly outside it.
const eng::Vec3 kOnSpot{5, 0, 0}, kOffSpot{0, 0, -6};

// The money scene with an unlock spot at (5, 0, 0) for spot `kSpot`, its hidden table, its price display
// and a pool of `images` coin images; the player can pay.
json unlockScene(int price, int images = 6) {
    json s = moneyScene();
    json pool = json::array(), refs = json::array();
    for (int i = 0; i < images; ++i) {
        std::string name = "M" + std::to_string(i);
        pool.push_back({{"name", name},
                        {"components",
                         {{{"type", "UIRect"}, {"size", {54, 54}}},
                          {{"type", "Image"}},
                          {{"type", "MoneyMove"}, {"moneyStartPlace", "MoneyCanvas/Wallet"}}}}});
        // The full path, since the images are nested below the canvas. Their order here is the
        // order in which the pool hands them out.
        refs.push_back("MoneyCanvas/Pool/" + name);
    }
    // This refers to an element inside the objects array, so it is used up before the pushes
    // below, which may move the elements.
    json& canvas = object(s, "MoneyCanvas");
    canvas["children"].push_back({{"name", "Pool"}, {"children", pool}});
    canvas["children"].push_back(
        json::parse(R"({"name": "Need", "components": [{"type": "UIRect"}], "children": [
      {"name": "Text", "components": [{"type": "UIRect"}, {"type": "Text", "text": "?"}]}]})"));
    for (auto& o : s["objects"])
        if (o["name"] == "Registry")
            o["components"].push_back({{"type", "MoneyController"}, {"allMoneyMove", refs}});
    object(s, "Player")["components"].push_back({{"type", "CharacterMoneyInteractive"}});
    // The table starts inactive, so finding it active shows that the spot was unlocked.
    s["objects"].push_back({{"name", "Table"}, {"active", false}, {"position", {5, 0, 3}}});
    s["objects"].push_back(
        {{"name", "Spot"},
         {"position", {5, 0, 0}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}},
           {{"type", "TableUnlock"},
            {"tableID", kSpot},
            {"moneyToUnlock", price},
            {"realTable", "Table"},
            {"MoneyNeedUI", "MoneyCanvas/Need"},
            {"MoneyNeedText", "MoneyCanvas/Need/Text"}}}}});
    return s;
}

// What an earlier run left in the save file.
struct Record {
    int money = 0;
    // What has been paid towards the price so far, not what is left of it.
    int paid = 0;
    bool unlocked = false;
};

void seed(GameFixture& g, const mc::SaveLoadSystem& rec) {
    std::filesystem::create_directories(g.dataDir());
    mc::savefile::replaceAtomically(g.dataDir() + "/save.dat", rec.encode(), mc::savefile::Durability::Now);
    mc::SaveLoadSystem::instance.reset();
}

void seed(GameFixture& g, Record r) {
    mc::SaveLoadSystem rec;
    rec.TotalMoney = r.money;
    rec.TableUnlockRemainMoney.at(kSpot) = r.paid;
    rec.TableUnlock.at(kSpot) = r.unlocked ? 1 : 0;
    seed(g, rec);
}

// Reads the file itself rather than the record in memory, so it shows what a new run would find.
Record onDisk(const std::string& dataDir) {
    mc::savefile::waitForDurability();
    auto r = mc::SaveLoadSystem::decode(mc::savefile::readAll(dataDir + "/save.dat"));
    return {r->TotalMoney, r->TableUnlockRemainMoney.at(kSpot), r->TableUnlock.at(kSpot) == 1};
}

// A scene started from `r`.
struct Court {
    GameFixture g;
    Court(int price, Record r, int images = 6) : g(unlockScene(price, images), kDt) {
        seed(g, r);
        g.step();
    }
    Court(int price, const mc::SaveLoadSystem& r) : g(unlockScene(price), kDt) {
        seed(g, r);
        savesBeforeStart = savesSoFar();
        g.step();
    }
    std::uint64_t savesBeforeStart = 0;
    // The scene started again on what this run left in the file.
    void restart(int price) {
        mc::SaveLoadSystem::waitForWrites();
        mc::SaveLoadSystem::instance.reset();
        g.loadAgain(unlockScene(price));
        g.step();
    }
    bool unlockCued() {
        for (const auto& c : g.world().cues())
            if (std::string(c.name) == "unlock") return true;
        return false;
    }
    TableUnlock* spot() { return g.get<TableUnlock>("Spot"); }
    mc::PlayerMoneyData* wallet() { return g.get<mc::PlayerMoneyData>("Registry"); }
    mc::MoneyController* pool() { return g.get<mc::MoneyController>("Registry"); }
    std::string text() { return g.find("MoneyCanvas/Need/Text")->GetComponent<eng::Text>()->text; }
    bool tableShown() { return g.find("Table")->activeSelf(); }
    bool needShown() { return g.find("MoneyCanvas/Need")->activeSelf(); }
    void enter() { putPlayer(g, kOnSpot); }
    void leave() {
        putPlayer(g, kOffSpot);
        g.step();
    }
    // Steps until `n` more payment steps were made (or time for a few more passed); the frames they came in.
    std::vector<int> payFor(int n) {
        std::vector<int> at;
        int before = spot()->paid();
        for (int f = 1; f <= 12 * n + 30 && int(at.size()) < n; ++f) {
            g.step();
            if (spot()->paid() != before) at.push_back(f);
            before = spot()->paid();
        }
        return at;
    }
};

// Paying stops once what was asked reaches the price: a spot for nothing would never show its table.
TEST(Unlock, ASpotForNothingIsRefused) {
    EXPECT_NE(refusal(unlockScene(0))
                  .find("moneyToUnlock is 0: a spot that asks for nothing never shows its table"),
              std::string::npos);
    EXPECT_EQ(refusal(unlockScene(10)), "");
}

TEST(Unlock, TheStepFollowsThePriceLeftAtStart) {
    struct Case {
        // The prices sit on both sides of the limits: up to 400 left the step is 10, up to 900 it
        // is 25, and above that 100.
        int price, step;
    } cases[] = {{400, 10}, {401, 25}, {900, 25}, {901, 100}};
    for (auto c : cases) {
        SCOPED_TRACE(c.price);
        Court k(c.price, {5000});
        EXPECT_EQ(k.spot()->step(), c.step);
        EXPECT_EQ(k.text(), "$" + std::to_string(c.price));
        k.enter();
        ASSERT_EQ(k.payFor(1).size(), 1u);
        EXPECT_EQ(k.spot()->paid(), c.step);
        EXPECT_EQ(k.wallet()->TotalMoney(), 5000 - c.step);
    }
}

TEST(Unlock, PayingAFullPriceTakesTenTimedStepsThenShowsAndSavesTheTable) {
    Court k(1000, {1500});
    EXPECT_FALSE(k.tableShown());
    k.enter();
    // Asks for one more than 1000 / 100 = 10, so an extra payment would be caught.
    std::vector<int> at = k.payFor(11);
    ASSERT_EQ(at.size(), 10u);  // and no eleventh
    // The first step 0.05 s after entering, then one every 0.1 s (each countdown ends a frame after zero).
    EXPECT_GE(at[0] * kDt, 0.05f - 1e-4f);
    EXPECT_LE(at[0] * kDt, 0.05f + 2 * kDt);
    // Gaps are checked one by one, because an average could hide a late step followed by an early
    // one.
    for (size_t i = 1; i < at.size(); ++i) {
        float gap = (at[i] - at[i - 1]) * kDt;
        EXPECT_GE(gap, 0.1f - 1e-4f) << i;
        EXPECT_LE(gap, 0.1f + 2 * kDt) << i;
    }
    EXPECT_EQ(k.spot()->paid(), 1000);
    EXPECT_TRUE(k.tableShown());
    EXPECT_FALSE(k.needShown());
    EXPECT_EQ(k.wallet()->TotalMoney(), 500);
    // Two coin images fly for each of the ten steps.
    EXPECT_EQ(k.pool()->flights(), 20);
    EXPECT_EQ(k.spot()->_moneyState, TableUnlock::MoneyState::Idle);
    EXPECT_GT(eng::Haptics::pulses(), 0u);
    Record disk = onDisk(k.g.dataDir());
    EXPECT_TRUE(disk.unlocked);
    EXPECT_EQ(disk.money, 500);
    // Entering again pays nothing more.
    k.leave();
    // The spot is now paid, so a whole second on it must change neither the wallet nor the number
    // of flights.
    k.enter();
    k.g.run(1);
    EXPECT_EQ(k.wallet()->TotalMoney(), 500);
    EXPECT_EQ(k.pool()->flights(), 20);
}

TEST(Unlock, AWalletSmallerThanAStepPausesThePaymentUntilItGrows) {
    Court k(300, {9});
    // The wallet holds 9, one short of a step, and nothing smaller than a step is taken while more
    // than that is owed.
    ASSERT_EQ(k.spot()->step(), 10);
    std::uint64_t pulses = eng::Haptics::pulses(), saves = savesSoFar();
    k.enter();
    k.g.run(1.5f);  // long enough for three haptic pulses
    EXPECT_EQ(k.spot()->paid(), 0);
    EXPECT_EQ(k.wallet()->TotalMoney(), 9);
    EXPECT_EQ(k.text(), "$300");
    // While the payment waits there is no sign of it either: no pulse, no save and no coin image.
    EXPECT_EQ(eng::Haptics::pulses(), pulses);
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_EQ(k.pool()->flights(), 0);
    // Still standing there, the payment resumes once the wallet holds a step.
    k.wallet()->addMoney(1);
    ASSERT_EQ(k.payFor(1).size(), 1u);
    EXPECT_EQ(k.wallet()->TotalMoney(), 0);
    EXPECT_EQ(k.text(), "$290");
}

TEST(Unlock, LeavingKeepsWhatWasPaidAndTheNextRunAsksOnlyForTheRest) {
    Record left;
    {
        Court k(1000, {2000});
        k.enter();
        ASSERT_EQ(k.payFor(3).size(), 3u);
        k.leave();
        EXPECT_EQ(k.text(), "$700");
        EXPECT_EQ(k.spot()->_moneyState, TableUnlock::MoneyState::Idle);
        k.g.run(0.5f);
        EXPECT_EQ(k.spot()->paid(), 300);  // nothing more once off the spot
        left = onDisk(k.g.dataDir());
        EXPECT_EQ(left.paid, 300);
        EXPECT_EQ(left.money, 1700);
        EXPECT_FALSE(left.unlocked);
        // Ends the first run before the second begins, so all that passes between them is the
        // record read from disk.
        k.g.endScene();
    }
    Court k(1000, left);
    EXPECT_EQ(k.text(), "$700");
    // The step comes from the 700 still owed, not from the full price, which would give 100.
    EXPECT_EQ(k.spot()->step(), 25);
    EXPECT_FALSE(k.tableShown());
    k.enter();
    // Four steps of 25 bring the 300 from the first run to 400, which leaves 600.
    ASSERT_EQ(k.payFor(4).size(), 4u);
    k.leave();
    EXPECT_EQ(k.text(), "$600");
    EXPECT_EQ(onDisk(k.g.dataDir()).paid, 400);
    EXPECT_EQ(onDisk(k.g.dataDir()).money, 1600);
    // The rest, 24 steps of 25: the step stays 25 while less than 400 remain.
    k.enter();
    // 600 / 25 = 24. A step chosen anew during payment would drop to 10 at 400 left and need more
    // payments.
    ASSERT_EQ(k.payFor(25).size(), 24u);
    EXPECT_EQ(k.spot()->step(), 25);
    EXPECT_TRUE(k.tableShown());
    EXPECT_EQ(k.text(), "$0");
    Record done = onDisk(k.g.dataDir());
    EXPECT_TRUE(done.unlocked);
    EXPECT_EQ(done.paid, 1000);
    EXPECT_EQ(done.money, 1000);
}

TEST(Unlock, ASpotPaidInAnEarlierRunShowsItsTableAndCannotBeEntered) {
    Court k(1000, {1000, 1000, true});
    EXPECT_TRUE(k.tableShown());
    EXPECT_FALSE(k.needShown());
    // With its collider off the spot can report neither entry nor exit, which is why walking over
    // it below has no effect.
    EXPECT_FALSE(k.g.find("Spot")->GetComponent<eng::BoxCollider>()->enabled());
    std::uint64_t saves = savesSoFar();
    k.enter();
    k.g.run(1);
    EXPECT_EQ(k.spot()->_moneyState, TableUnlock::MoneyState::Idle);
    EXPECT_EQ(k.wallet()->TotalMoney(), 1000);
    EXPECT_EQ(k.pool()->flights(), 0);
    k.leave();  // no exit either: nothing is saved
    EXPECT_EQ(savesSoFar(), saves);
}

TEST(Unlock, ASmallPoolHandsOutItsImagesInTurnAndRestartsTheFirst) {
    // Three images for two flights per step: the first step takes M0 and M1, the second M2 and
    // then M0 again.
    Court k(1000, {1000}, 3);
    k.enter();
    ASSERT_EQ(k.payFor(1).size(), 1u);
    // The progress of an image's flight, read from the component's fields.
    auto lerp = [&](int i) {
        return k.g.fields("MoneyCanvas/Pool/M" + std::to_string(i), "MoneyMove")["lerpMove"].get<float>();
    };
    auto flying = [&](int i) {
        return k.g.get<mc::MoneyMove>("MoneyCanvas/Pool/M" + std::to_string(i))->flying();
    };
    EXPECT_TRUE(flying(0));
    EXPECT_TRUE(flying(1));
    EXPECT_FALSE(flying(2));
    ASSERT_EQ(k.payFor(1).size(), 1u);
    EXPECT_EQ(k.pool()->flights(), 4);
    EXPECT_TRUE(flying(2));
    // M0 started again with M2; M1 is a step further on.
    EXPECT_FLOAT_EQ(lerp(0), lerp(2));
    // M1 was not restarted, so it is ahead by the time between two payments.
    EXPECT_GT(lerp(1), lerp(0) + 0.1f);
    // Four flights over three images leave the turn at index 1, so M1 is next.
    EXPECT_EQ(k.g.fields("Registry", "MoneyController")["currentMoneyMove"], 1);
}

// The wallet and the spot were saved apart, so a crash between the two saves lost or doubled a step.
TEST(Unlock, EveryStepSavesTheWalletAndTheSpotTogetherOnce) {
    constexpr int kStart = 1200;
    Court k(1000, {kStart});
    k.enter();
    int steps = 0;
    // Ten steps need about 110 frames; the limit only ends the loop if the table never appears.
    for (int f = 0; f < 200 && !k.tableShown(); ++f) {
        int paid = k.spot()->paid();
        std::uint64_t saves = savesSoFar();
        k.g.step();
        std::uint64_t written = savesSoFar() - saves;
        // A frame without a payment must not write at all, so that saves stay tied to payments.
        if (k.spot()->paid() == paid) {
            EXPECT_EQ(written, 0u) << "frame " << f;
            continue;
        }
        ++steps;
        EXPECT_EQ(written, 1u) << "step " << steps;
        Record disk = onDisk(k.g.dataDir());
        // Money only moves from the wallet to the spot, so the sum on disk stays 1200. After three
        // steps, for example, it is 900 + 300.
        EXPECT_EQ(disk.money + disk.paid, kStart) << "step " << steps;
        EXPECT_EQ(disk.paid, k.spot()->paid()) << "step " << steps;
        // The unlocking goes into the same save as the tenth payment, so the file never shows a
        // full price with the table still locked.
        EXPECT_EQ(disk.unlocked, steps == 10) << "step " << steps;
    }
    EXPECT_EQ(steps, 10);
    Record done = onDisk(k.g.dataDir());
    EXPECT_TRUE(done.unlocked);
    EXPECT_EQ(done.paid, 1000);
    EXPECT_EQ(done.money, kStart - 1000);
}

// A whole last step used to charge up to a step more than the price.
TEST(Unlock, TheLastStepTakesOnlyWhatRemains) {
    struct Case {
        // The wallet at the start and what must be left in it after paying the remaining 950.
        int wallet, left;
    } cases[] = {{5000, 4050}, {950, 0}};  // the second wallet holds exactly the price left
    for (auto c : cases) {
        SCOPED_TRACE(c.wallet);
        Court k(1000, {c.wallet, 50});
        // 950 is above 900, so the step is 100.
        ASSERT_EQ(k.spot()->step(), 100);
        EXPECT_EQ(k.text(), "$950");
        k.enter();
        // Nine steps of 100 and a last one of 50 pay the 950.
        EXPECT_EQ(k.payFor(11).size(), 10u);
        EXPECT_TRUE(k.tableShown());
        // The smaller wallet holds only 50 before the last payment, less than a full step. It must
        // still go through, because the amount needed is what remains and not the step.
        EXPECT_EQ(k.wallet()->TotalMoney(), c.left);
        EXPECT_EQ(k.text(), "$0");
        Record disk = onDisk(k.g.dataDir());
        EXPECT_EQ(disk.money, c.left);
        EXPECT_EQ(disk.paid, 1000);
        EXPECT_TRUE(disk.unlocked);
    }
}

// A content update that lowers a price leaves a spot paid in full without its flag: it could never be
// finished, and what was paid into it was lost. At its start it is bought, free.
TEST(Unlock, ASpotPaidInFullButNeverFlaggedIsBoughtAtItsStartForFree) {
    for (int paid : {1000, 1600}) {
        SCOPED_TRACE(paid);
        mc::SaveLoadSystem rec;
        rec.TotalMoney = 300;
        rec.TableUnlockRemainMoney.at(kSpot) = paid;
        Court k(1000, rec);
        EXPECT_TRUE(k.tableShown());
        EXPECT_FALSE(k.needShown());
        EXPECT_FALSE(k.g.find("Spot")->GetComponent<eng::BoxCollider>()->enabled());
        EXPECT_EQ(k.text(), "$0");
        EXPECT_EQ(k.wallet()->TotalMoney(), 300);
        EXPECT_FALSE(k.unlockCued()) << "laid out with the scene, as a returning player's tables are";
        EXPECT_EQ(savesSoFar() - k.savesBeforeStart, 1u) << "the flag, in one save";
        Record disk = onDisk(k.g.dataDir());
        EXPECT_TRUE(disk.unlocked);
        EXPECT_EQ(disk.money, 300);
        EXPECT_EQ(disk.paid, paid);
        k.enter();
        k.g.run(1);
        EXPECT_EQ(k.wallet()->TotalMoney(), 300) << "nothing more to pay";
        EXPECT_EQ(k.pool()->flights(), 0);
    }
}

// A record with arrays shorter than their lengths (a spot past the end wrote nothing): the spot's payments
// and its paid flag reach the file, and the table stays bought after a restart.
TEST(Unlock, ARecordWithShortArraysKeepsWhatIsPaidIntoASpotPastTheirEnd) {
    mc::SaveLoadSystem rec;
    rec.TotalMoney = 1500;
    rec.TableUnlock = {};
    rec.TableUnlockRemainMoney = {-1};
    Court k(1000, rec);
    k.enter();
    ASSERT_EQ(k.payFor(3).size(), 3u);
    k.leave();
    EXPECT_EQ(onDisk(k.g.dataDir()).paid, 300);
    k.restart(1000);
    EXPECT_EQ(k.text(), "$700");
    k.enter();
    ASSERT_EQ(k.payFor(28).size(), 28u);
    EXPECT_TRUE(k.tableShown());
    k.restart(1000);
    EXPECT_TRUE(k.tableShown());
    EXPECT_EQ(k.wallet()->TotalMoney(), 500);
    Record disk = onDisk(k.g.dataDir());
    EXPECT_TRUE(disk.unlocked);
    EXPECT_EQ(disk.paid, 1000);
}

// Another program writes save.dat while the player pays: a step that credited the spot and then failed
// to load created money. Each step is whole, in memory and on disk, and the damaged file is kept aside.
TEST(Unlock, AFileDamagedWhileThePlayerPaysNeverSplitsAStep) {
    constexpr int kStart = 1200;
    Court k(1000, {kStart});
    eng::SaveStatus::reset();
    eng::Notices::reset();
    k.enter();
    int damaged = 0;
    for (int f = 0; f < 200 && !k.tableShown(); ++f) {
        if (f % 7 == 3) {
            mc::SaveLoadSystem::waitForWrites();
            std::ofstream(k.g.dataDir() + "/save.dat", std::ios::binary | std::ios::trunc) << "garbage " << f;
            ++damaged;
        }
        ASSERT_NO_THROW(k.g.step()) << "frame " << f;
        ASSERT_EQ(k.wallet()->TotalMoney() + k.spot()->paid(), kStart) << "frame " << f;
    }
    ASSERT_TRUE(k.tableShown());
    Record disk = onDisk(k.g.dataDir());
    EXPECT_TRUE(disk.unlocked);
    EXPECT_EQ(disk.paid, 1000);
    EXPECT_EQ(disk.money, kStart - 1000);
    // Each damage a step met was heard of once and kept aside by the step's save.
    std::uint64_t kept = 0;
    while (std::filesystem::exists(k.g.dataDir() + "/save.dat.damaged-" + std::to_string(kept + 1))) ++kept;
    EXPECT_GE(kept, 3u);
    EXPECT_LE(kept, std::uint64_t(damaged));
    EXPECT_EQ(eng::Notices::posted(), kept);
    eng::SaveStatus::reset();
    eng::Notices::reset();
}

}  // namespace
