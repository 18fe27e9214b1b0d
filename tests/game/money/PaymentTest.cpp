// Bills made over time: the customer's payment, the money thrower and the tutorial money giver.
#include <gtest/gtest.h>

#include "game/core/SceneData.h"
#include "game/customers/AImoneyDrop.h"
#include "game/customers/PaymentStandIn.h"
#include "game/money/MoneyCreateForTutorial.h"
#include "game/money/MoneyDrop.h"
#include "game/money/MoneyThrower.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/MoneyScene.h"

using namespace gametest;

namespace {

// A customer standing at (3, 0, 3) that pays onto the pile; it rests `rest` seconds, then walks away.
json payingScene(float rest, bool vip = false, json path = json::array()) {
    // 4 x 4 x 4 gives 64 slots, more than any payment here needs. Tests that start the payment by
    // hand pass a rest of 1000 s, so the customer does not stand up and pay by itself during the
    // run.
    json scene = moneyScene(4, 4, 4);
    scene["objects"].push_back(
        {{"name", "Customer"},
         {"position", {3, 0, 3}},
         {"components",
          {{{"type", "AImoneyDrop"}, {"moneyStackable", "bill"}, {"moneyToDrop", "coin"}, {"VIP", vip}},
           {{"type", "PaymentStandIn"},
            {"_moneyCollectPlaces", "Pile"},
            {"exitPath", path},
            {"restTime", rest},
            {"speed", 2}}}}});
    return scene;
}

// Times (seconds from the call) at which the pile's bill count grew.
std::vector<float> billTimes(GameFixture& g, float seconds) {
    auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
    std::vector<float> out;
    // Bills already on the pile are left out; only growth from here on is recorded.
    size_t n = pile->billCount();
    // Adding a half rounds to the nearest frame. A plain cast could turn 0.5 / 0.01 into 49 when
    // the float division falls just short of 50.
    int frames = int(seconds / g.dt() + 0.5f);
    for (int f = 1; f <= frames; ++f) {
        g.step();
        // Bills that arrive in the same frame get one entry each, with equal times.
        for (; n < pile->billCount(); ++n) out.push_back(float(f) * g.dt());
    }
    return out;
}

TEST(Payment, BillsComeOneEvery005StartingAfter005AndNoneForZero) {
    struct Case {
        int amount;
        std::vector<float> at;
    } cases[] = {{3, {0.05f, 0.10f, 0.15f}}, {0, {}}, {-2, {}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.amount);
        GameFixture g(payingScene(1000), 0.01f);
        g.step();
        auto* pay = g.get<mc::AImoneyDrop>("Customer");
        pay->StartMoneyDrop(c.amount, true, g.get<mc::PaymentStandIn>("Customer"));
        // Half a second is well past the last expected bill at 0.15 s, so an extra one would be
        // seen.
        auto times = billTimes(g, 0.5f);
        ASSERT_EQ(times.size(), c.at.size());
        // The tolerance is just over one frame, since a countdown may end a frame late through
        // rounding.
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.at[i], 0.011f);
        // A negative amount counts as nothing to pay and must not show up as a negative number of
        // bills.
        EXPECT_EQ(pay->billsCreated(), std::max(c.amount, 0));
    }
}

TEST(Payment, EachBillStartsAboveTheCustomerWhereItIsThen) {
    GameFixture g(payingScene(1000), 0.01f);
    g.step();
    eng::Object* customer = g.find("Customer");
    auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
    g.get<mc::AImoneyDrop>("Customer")->StartMoneyDrop(2, true, g.get<mc::PaymentStandIn>("Customer"));
    // The first bill is due after 0.05 s. The customer is then moved before the second is due, so
    // the two bills start at different places.
    g.run(0.05f);
    ASSERT_EQ(pile->billCount(), 1u);
    customer->setPosition({5, 0, 5});
    g.run(0.05f);
    ASSERT_EQ(pile->billCount(), 2u);
    // A hundredth of a second of flight each, from one unit above the customer.
    EXPECT_NEAR(pile->currentFillPlaces[1]->gameObject()->position().x, 5, 0.2);
    EXPECT_NEAR(pile->currentFillPlaces[1]->gameObject()->position().y, 1, 0.05);
}

TEST(Payment, TheAmountIsReadWhenTheCustomerStandsUpSeatedOrAtATruckVipOrNot) {
    struct Case {
        bool sitting, vip;
        int expect;
    } cases[] = {{true, false, 7}, {false, false, 4}, {true, true, 12}, {false, true, 12}};
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.sitting ? "seated" : "truck") + (c.vip ? " VIP" : ""));
        // A long way out, so that it pays once in the run.
        json scene = payingScene(0.5f, c.vip, {"Far"});
        // 37 units at speed 2 take 18.5 s, far more than the 2 s run.
        scene["objects"].push_back({{"name", "Far"}, {"position", {3, 0, 40}}});
        component(scene, "Customer", "PaymentStandIn")["sitting"] = c.sitting;
        GameFixture g(scene, 0.01f);
        g.step();
        // Changed after the customer came in, before it stands up (as an upgrade would).
        auto* data = g.get<mc::SceneData>("Registry");
        // 7, 4 and 12 differ, so the number of bills tells which field was read. The two VIP
        // amounts are equal, as a VIP is expected to pay 12 in both places.
        data->sittingEatMoneyDropAmount = 7;
        data->standEatMoneyDropAmount = 4;
        data->sittingEatMoneyDropAmountVIP = data->standEatMoneyDropAmountVIP = 12;
        // The longest payment ends at about 0.5 s of rest + 12 x 0.05 s = 1.1 s, well within the
        // run.
        g.run(2);
        EXPECT_EQ(g.get<mc::AImoneyDrop>("Customer")->billsCreated(), c.expect);
    }
}

TEST(Payment, EndsWithTheCustomer) {
    GameFixture g(payingScene(1000), 0.01f);
    g.step();
    g.get<mc::AImoneyDrop>("Customer")->StartMoneyDrop(10, true, g.get<mc::PaymentStandIn>("Customer"));
    // Covers the bills at 0.05 and 0.10 s but not the one due at 0.15 s.
    g.run(0.12f);
    g.world().Destroy(g.find("Customer"));
    // Time for the other eight bills, had the payment outlived its customer. The two already sent
    // stay on the pile.
    g.run(1);
    EXPECT_EQ(g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), 2u);
}

TEST(Payment, TheCoinVariantThrowsThemAllAtOnce) {
    GameFixture g(payingScene(1000), 0.01f);
    g.step();
    g.get<mc::AImoneyDrop>("Customer")->StartMoneyDrop(4, false, nullptr);
    int coins = 0;
    g.world().each<mc::MoneyDrop>([&](mc::MoneyDrop&) { ++coins; });
    EXPECT_EQ(coins, 4);
}

TEST(Payment, AdviceWhenTheExitPathEndsBeforeTheLastBill) {
    using mc::AImoneyDrop;
    // The sides 3 and 4 give a length of 5, which at speed 2.5 takes 2 s.
    std::vector<eng::Vec3> path{{0, 0, 0}, {3, 0, 4}};           // 5 units
    EXPECT_FALSE(AImoneyDrop::paymentCutShort(path, 2.5f, 40));  // 2 s of walking, 2 s of bills
    // One bill more takes 41 x 0.05 = 2.05 s and no longer fits; exactly 2 s above still did.
    auto why = AImoneyDrop::paymentCutShort(path, 2.5f, 41);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("cut short"), std::string::npos);
    // With nothing to pay there is nothing to cut short, even when there is no way to walk.
    EXPECT_FALSE(AImoneyDrop::paymentCutShort({{0, 0, 0}}, 2.5f, 0));
    EXPECT_TRUE(AImoneyDrop::paymentCutShort({{0, 0, 0}}, 2.5f, 1));  // one point: no path at all
}

TEST(MoneyThrower, ThrowsItsAmountEveryIntervalOntoItsPile) {
    json scene = moneyScene(4, 4, 4);
    scene["objects"].push_back({{"name", "Thrower"},
                                {"position", {4, 0, 0}},
                                {"components",
                                 {{{"type", "MoneyThrower"},
                                   {"MoneyDropTimer", 1},
                                   {"MoneyAmount", 3},
                                   {"_moneyCollectPlaces", "Pile"},
                                   {"moneyStackable", "bill"}}}}});
    GameFixture g(scene, 0.01f);
    // No step comes before this, so the times count from the start of the scene. 2.5 s holds two
    // rounds of three bills; a third would begin at about 3 s.
    auto times = billTimes(g, 2.5f);
    // Counted down to 0 in the frame that finds it there, then 0.05 s per bill.
    ASSERT_EQ(times.size(), 6u);
    // 1 s of interval, 0.05 s to the first bill and a frame for the countdown.
    EXPECT_NEAR(times[0], 1.06f, 0.025f);
    EXPECT_NEAR(times[2], 1.16f, 0.025f);
    // The interval runs from round to round. Counted from the last bill at 1.16 s, the next would
    // come only at about 2.21 s.
    EXPECT_NEAR(times[3], 2.07f, 0.035f);
}

TEST(MoneyCreateForTutorial, GivesItsBillsOnceToAnEmptyWalletAndHidesItselfOtherwise) {
    auto scene = [] {
        // Built anew for both halves of the test, so the second starts from an untouched scene.
        json s = moneyScene(4, 4, 4);
        s["objects"].push_back({{"name", "Giver"},
                                {"position", {2, 0, 0}},
                                {"components",
                                 {{{"type", "MoneyCreateForTutorial"},
                                   {"moneyStackable", "bill"},
                                   {"_moneyCollectPlaces", "Pile"},
                                   {"amount", 6}}}}});
        return s;
    };
    {
        GameFixture g(scene(), 0.01f);
        g.step();
        auto* giver = g.get<mc::MoneyCreateForTutorial>("Giver");
        EXPECT_TRUE(giver->gameObject()->activeSelf());
        giver->EnableMoney();
        // With the next run this brackets a delay of 0.1 s: nothing after 0.09 s, everything after
        // 0.11 s.
        g.run(0.09f);
        EXPECT_EQ(g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), 0u);
        g.run(0.02f);
        EXPECT_EQ(g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), 6u);  // all in one frame
        // The gift is also noted in the save record, not just in the scene.
        EXPECT_TRUE(mc::SaveLoadSystem::instance->MoneyCreateForTutorialBool);
        // Money in the wallet: another stage-2 set-up gives nothing and hides the giver.
        g.get<mc::PlayerMoneyData>("Registry")->setTotalMoney(20);
        giver->EnableMoney();
        EXPECT_FALSE(giver->gameObject()->activeSelf());
    }
    GameFixture g(scene(), 0.01f);
    // The record is loaded, changed and saved before the first step, so the giver starts up with 5
    // in the wallet. It has to hide by itself then, as EnableMoney is not called here.
    mc::SaveLoadSystem::Load();
    mc::SaveLoadSystem::instance->TotalMoney = 5;
    mc::SaveLoadSystem::Save();
    g.step();
    EXPECT_FALSE(g.find("Giver")->activeSelf());
}

}  // namespace
