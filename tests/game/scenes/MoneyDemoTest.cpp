/*
 * Steps the money demo scene until its actors reach given states, then checks what they left
 * behind. One test lets a pile fill, steers the player onto it with the joystick and follows the
 * wallet's balance and icon scale until both settle. The other only watches: the diner has to go
 * from sitting to walking and back, and its table's pile then holds the payment. Waits are counted
 * in frames, so 60 * 6 allows six seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyStackable.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "support/SceneFixture.h"

namespace {

// The shipped money demo with a fresh data folder, stepped at 60 frames a second.
class MoneyDemo : public ::testing::Test, public mctest::SceneFixture {
protected:
    MoneyDemo() : SceneFixture("money-demo") {}
    eng::Object* find(const char* path) {
        eng::Object* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // An empty pile doesn't count as resting, or the wait would end before the first bill is
    // thrown. Null entries in the places are skipped.
    static bool resting(mc::MoneyCollectPlaces* pile) {
        if (pile->billCount() == 0) return false;
        for (auto& b : pile->currentFillPlaces)
            if (b.get() && b->flying()) return false;
        return true;
    }
};

TEST_F(MoneyDemo, WalkingOntoThePileHandsEveryBillToTheWalletAndTheIconPopsAndSettles) {
    auto* pile = find("Pile")->GetComponent<mc::MoneyCollectPlaces>();
    eng::Object* icon = find("MoneyCanvas/Wallet/Icon");
    auto* amount = find("MoneyCanvas/Wallet/Amount")->GetComponent<eng::Text>();
    ASSERT_TRUE(stepUntil([&] { return resting(pile); }, 60 * 6)) << "the thrower fills the pile";
    EXPECT_EQ(icon->localScale(), eng::Vec3(1)) << "the loaded balance is no arrival";
    // Counted before the walk, because the wallet's expected total is worked out from it.
    int bills = int(pile->billCount());

    // The pile is a short walk to the right of the player's start.
    world().input().setJoystick(1, 0);
    ASSERT_TRUE(stepUntil(
        [&] { return pile->_moneyStackEvents == mc::MoneyCollectPlaces::MoneyStack::GivingMoney; }, 60 * 2));
    world().input().setJoystick(0, 0);
    // Both start from 1, the scale checked above, so the first pop is measured from rest.
    float biggest = 1, last = 1, jump = 0;
    ASSERT_TRUE(stepUntil(
        [&] {
            float s = icon->localScale().x;
            biggest = std::max(biggest, s);
            jump = std::max(jump, std::abs(s - last));
            last = s;
            // With >= an overshoot ends the wait too, and the exact text comparison below then
            // catches it.
            return mc::PlayerMoneyData::instance->TotalMoney() >= bills * mc::PlayerMoneyData::kImageValue;
        },
        60 * 3));
    EXPECT_EQ(amount->text, std::to_string(bills * mc::PlayerMoneyData::kImageValue));
    EXPECT_GT(eng::Haptics::pulses(), 0u);
    // Images land a few frames apart: the pops run into one another but never past the peak.
    EXPECT_GT(biggest, 1.15f);
    EXPECT_LE(biggest, 1.35f + 1e-4f);
    // At under 0.12 a check, growing from 1 past 1.15 takes at least two.
    EXPECT_LT(jump, 0.12f) << "the icon swells and shrinks, it never snaps";
    // Half a second for the last pop to run out, with its peak still measured.
    for (int i = 0; i < 30; ++i) {
        step();
        biggest = std::max(biggest, icon->localScale().x);
    }
    EXPECT_LE(biggest, 1.35f + 1e-4f);
    EXPECT_EQ(icon->localScale(), eng::Vec3(1)) << "back to its size once the money has landed";
}

TEST_F(MoneyDemo, TheDinerSitsPaysOntoItsPileWhileWalkingAndSitsAgainFacingTheTable) {
    eng::Object* diner = find("Diner");
    auto* anim = diner->GetComponent<eng::Animator>();
    auto* pile = find("TablePile")->GetComponent<mc::MoneyCollectPlaces>();
    ASSERT_NE(anim, nullptr);
    eng::Vec3 home = diner->position();
    eng::Quat facing = diner->rotation();
    step();
    EXPECT_EQ(anim->state(), "sit");

    // Waiting for the walk first matters: the diner already sits, so a wait for "sit" alone could
    // pass at once.
    ASSERT_TRUE(stepUntil([&] { return anim->state() == "walk"; }, 60 * 5));
    EXPECT_GT(anim->GetFloat("MoveSpeed"), 0);
    ASSERT_TRUE(stepUntil([&] { return anim->state() == "sit"; }, 60 * 10)) << "the path ends";
    EXPECT_EQ(diner->position(), home);
    // A quaternion and its negative are the same rotation, hence the abs. The margin allows about
    // half a degree.
    EXPECT_GT(std::abs(glm::dot(diner->rotation(), facing)), 1 - 1e-5f) << "facing the table again";
    EXPECT_EQ(pile->billCount(), 5u) << "a seated customer's payment";
}

}  // namespace
