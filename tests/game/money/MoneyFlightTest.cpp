// Bills flying onto piles, coins on the floor, and money images flying to the wallet.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "game/money/MoneyDrop.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/MoneyScene.h"

using namespace gametest;

namespace {

mc::PlayerMoneyData* wallet(GameFixture& g) { return g.get<mc::PlayerMoneyData>("Registry"); }

// Collects the objects first, so that callers can count and index them outside the world's
// iteration.
std::vector<eng::Object*> images(GameFixture& g) {
    std::vector<eng::Object*> out;
    g.world().each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen& m) { out.push_back(m.gameObject()); });
    return out;
}

// Makes an image under the canvas as the game's prefab, then sets its start and speed before any
// step runs, so its first frame already uses them.
eng::Object* makeImage(GameFixture& g, eng::Vec3 screen, float speed) {
    auto* refs = g.get<mc::SceneReferences>("Registry");
    eng::Object* o = g.world().Instantiate(refs->moneyMoveImage, refs->moneyMoveCanvas.get());
    o->setPosition(screen);
    o->GetComponent<mc::MoneyMoveOnScreen>()->moveSpeed = speed;
    return o;
}

TEST(MoneyBill, ReachesItsSlotInOneSecondWhateverTheDistanceAndTakesItsRotation) {
    // 1/64 has an exact binary form, so 64 additions give 1.0 without rounding. With 0.01 the
    // landing could slip by a frame.
    const float dt = 1.0f / 64;  // sums to exactly one second
    GameFixture g(moneyScene(), dt);
    g.step();
    auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
    // Started in one frame: consecutive slots.
    mc::MoneyStackable* near = sendBill(g, pile, {0.5f, 1, 0});
    // Thirty units away against about one for the other bill, yet both must land in the same
    // frame.
    mc::MoneyStackable* far = sendBill(g, pile, {0, 1, -30});
    EXPECT_EQ(near->slot(), pile->allModels[0].get());
    EXPECT_EQ(far->slot(), pile->allModels[1].get());
    // Turned after the bill was sent, so the bill has to follow the slot's present rotation and
    // not one noted at the start.
    pile->allModels[1]->setRotation(eng::eulerToQuat({0, 90, 0}));
    // 63 of 64 frames is about 0.984 s, one frame short of landing.
    g.step(63);
    EXPECT_TRUE(far->flying());
    g.step();
    for (auto* b : {near, far}) {
        EXPECT_FALSE(b->flying());
        EXPECT_NEAR(glm::length(b->gameObject()->position() - b->slot()->position()), 0, 1e-4);
        // The inverse of the slot's rotation times the bill's leaves only the difference between
        // them, whose angle is 0 when they agree.
        EXPECT_LT(eng::angle(glm::inverse(b->slot()->rotation()) * b->gameObject()->rotation()), 1e-3);
        // The curve ends at 0, so the visible bill lies on the slot.
        EXPECT_NEAR(b->gameObject()->child(0)->localPosition().y, 0, 1e-3);
    }
}

TEST(MoneyBill, TheVisibleBillRisesAlongTheCurveMidFlight) {
    GameFixture g(moneyScene(), 0.025f);
    g.step();
    mc::MoneyStackable* b = sendBill(g, g.get<mc::MoneyCollectPlaces>("Pile"), {0, 1, -3});
    g.run(0.5f);
    // The height is applied to the child, on top of the root's own flight, so it is read as a
    // local position. Halfway through the one-second flight the curve is read at 0.5.
    EXPECT_NEAR(b->gameObject()->child(0)->localPosition().y, b->_gradient.Evaluate(0.5f) * b->_gradientPower,
                1e-3);
    // Without this a flat curve or a power of 0 would pass the comparison above.
    EXPECT_GT(b->gameObject()->child(0)->localPosition().y, 0.5f);
}

TEST(MoneyCoin, SettlesAboveTheGroundSpinsAndIsTakenOnlyByThePlayer) {
    const float dt = 0.01f;
    GameFixture g(moneyScene(), dt);
    g.step();
    eng::Object* coin = g.world().Instantiate(templateNamed("coin"), {4, 1, 4}, eng::Quat(1, 0, 0, 0));
    eng::ObjRef coinHandle(coin);  // reads empty once it is gone; the pointer would dangle
    // Long enough to drop from height 1 and come to rest before the height and the spin are
    // measured.
    g.run(3);
    EXPECT_EQ(coin->tag, "MoneyDrop");
    EXPECT_NEAR(coin->position().y, 0.2f, 1e-4);
    EXPECT_FALSE(coin->GetComponent<eng::RigidBody>()->useGravity);
    eng::Quat before = coin->rotation();
    g.run(0.5f);
    // 45 degrees in half a second is a spin of 90 degrees a second. The short run also keeps the
    // turn well below 180 degrees, beyond which the angle between two rotations would be
    // ambiguous.
    EXPECT_NEAR(eng::angle(glm::inverse(before) * coin->rotation()) * 180 / 3.14159265f, 45, 0.5);

    // A box that is not the player passes through it.
    eng::Object* box = g.world().createObject("Box");
    box->AddComponent<eng::BoxCollider>();
    box->setPosition(coin->position());
    g.step(3);
    EXPECT_TRUE(coinHandle);
    EXPECT_TRUE(images(g).empty());

    // Copied now, because the coin is gone after the next step and its place is still needed to
    // find where the image should start.
    eng::Vec3 at = coin->position();
    putPlayer(g, {at.x, 0, at.z});
    g.step();
    EXPECT_FALSE(coinHandle);
    auto imgs = images(g);
    ASSERT_EQ(imgs.size(), 1u);
    // The image begins where the camera sees the coin, so a pickup in the world carries on at the
    // same point of the screen.
    eng::Vec3 screen = g.world().mainCamera()->WorldToScreenPoint(at);
    EXPECT_NEAR(imgs[0]->position().x, screen.x, 0.5);
    EXPECT_NEAR(imgs[0]->position().y, screen.y, 0.5);
}

TEST(MoneyCoin, WithNoGroundBelowItKeepsFalling) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    // Far outside the ground, so nothing stops the fall and gravity is not switched off as it is
    // for a settled coin.
    eng::Object* coin = g.world().Instantiate(templateNamed("coin"), {100, 1, 100}, eng::Quat(1, 0, 0, 0));
    g.run(2);
    EXPECT_LT(coin->position().y, -5);
    EXPECT_TRUE(coin->GetComponent<eng::RigidBody>()->useGravity);
}

TEST(MoneyImage, CreditsTwentyOnArrivalAndNothingBefore) {
    struct Case {
        // The first case starts practically on the target and arrives at once; the second needs
        // 300 / 1000 = 0.3 s.
        float distance, speed;
        float arrivesBy;  // seconds
    } cases[] = {{0.05f, 1000, 0}, {300, 1000, 0.3f}};
    for (auto c : cases) {
        SCOPED_TRACE(c.distance);
        const float dt = 0.01f;
        GameFixture g(moneyScene(), dt);
        g.step();
        eng::Vec3 target = g.find("MoneyCanvas/Wallet")->position();
        // A handle, because the image destroys itself on arrival and the loop below tests for
        // that.
        eng::ObjRef img(makeImage(g, target - eng::Vec3(c.distance, 0, 0), c.speed));
        int frames = 0;
        // The frame limit turns an image that never arrives into a failure instead of an endless
        // loop.
        while (img && frames < 200) {
            EXPECT_EQ(wallet(g)->TotalMoney(), 0);
            g.step();
            ++frames;
        }
        EXPECT_FALSE(img);
        EXPECT_EQ(wallet(g)->TotalMoney(), 20);
        // One frame is added for the arrival itself. For 0.3 s that expects 31 frames, with 30 to
        // 32 accepted.
        EXPECT_NEAR(frames * dt, c.arrivesBy + dt, 1.5 * dt);
        g.run(0.5f);
        EXPECT_EQ(wallet(g)->TotalMoney(), 20);  // once
    }
}

TEST(MoneyImage, TenBillsCollectedRaiseTheWalletBy200InStepsOf20AndEachIsSaved) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
    for (int i = 0; i < 10; ++i) sendBill(g, pile, {0, 1, -3});
    // Gives the bills their full second of flight, so they lie on the pile before the player
    // comes.
    g.run(1);
    putPlayer(g, {0, 0, 0});
    // The opening total goes in first, so ten credits make eleven entries.
    std::vector<int> seen{wallet(g)->TotalMoney()};
    std::uint64_t saves = savesSoFar();
    for (int i = 0; i < 300; ++i) {
        g.step();
        // Two credits in one frame would show up as a single jump of 40 and fail both the count
        // and the step check.
        if (wallet(g)->TotalMoney() != seen.back()) seen.push_back(wallet(g)->TotalMoney());
    }
    ASSERT_EQ(seen.size(), 11u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i] - seen[i - 1], 20);
    EXPECT_EQ(savesSoFar() - saves, 10u);
    EXPECT_EQ(g.find("MoneyCanvas/Wallet/Amount")->GetComponent<eng::Text>()->text, "200");
    // Lets pending writes finish, so that the file read next holds the last credit.
    mc::savefile::waitForDurability();
    auto onDisk = mc::SaveLoadSystem::decode(mc::savefile::readAll(mc::SaveLoadSystem::path()));
    EXPECT_EQ(onDisk->TotalMoney, 200);
}

TEST(MoneyImage, TheOutboundImageStartsAtTheWalletAndEndsAtTheSpotAndCarriesNoMoney) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    auto* refs = g.get<mc::SceneReferences>("Registry");
    // Set before the image is made, so the target is in place when its flight starts.
    refs->moneyMoveImage2Target = eng::Vec3(100, 100, 0);
    eng::ObjRef img(g.world().Instantiate(refs->moneyMoveImage2, refs->moneyMoveCanvas.get()));
    g.step();
    EXPECT_EQ(countLog("ME"), 1);
    // Time enough to arrive and disappear; the wallet must still be empty, unlike with an inbound
    // image, which adds 20.
    g.run(2);
    EXPECT_FALSE(img);
    EXPECT_EQ(wallet(g)->TotalMoney(), 0);
}

}  // namespace
