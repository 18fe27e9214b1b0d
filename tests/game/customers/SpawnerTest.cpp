// The spawner's turns and its VIP pattern, and the customer agent's walk.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "game/core/SceneData.h"
#include "game/customers/AIanimController.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AImoneyDrop.h"
#include "game/customers/AIpathFollower.h"
#include "game/customers/AItableEat.h"
#include "game/customers/SeatData.h"
#include "game/customers/TableManager.h"
#include "game/support/CourtScene.h"

using namespace gametest;

namespace {

std::vector<mc::AIcontroller*> customers(GameFixture& g) {
    std::vector<mc::AIcontroller*> out;
    g.world().each<mc::AIcontroller>([&](mc::AIcontroller& c) { out.push_back(&c); });
    return out;
}

// Frames (from 1) in which the spawner created a customer.
std::vector<int> creationFrames(GameFixture& g, int frames) {
    auto* spawner = g.get<mc::AIcreator>("Registry");
    std::vector<int> out;
    int n = spawner->created();
    for (int f = 1; f <= frames; ++f) {
        g.step();
        for (; n < spawner->created(); ++n) out.push_back(f);
    }
    return out;
}

TEST(Spawner, AFourSeatTableIsServedOnTurnsThatShrinkWithTheBacklog) {
    json scene = courtScene();
    addTable(scene, "Table", 0, 0, 4);
    const float dt = 0.01f;
    GameFixture g(scene, dt);
    auto frames = creationFrames(g, 200);
    ASSERT_EQ(frames.size(), 4u);
    // 0, then 1/4, 1/3 and 1/2 s apart, each turn in the frame after the countdown crosses zero.
    const float gaps[] = {0.25f, 1.0f / 3, 0.5f};
    EXPECT_EQ(frames[0], 1);
    for (int i = 0; i < 3; ++i) {
        float gap = float(frames[size_t(i) + 1] - frames[size_t(i)]) * dt;
        EXPECT_GE(gap, gaps[i] - 1e-4f);
        EXPECT_LE(gap, gaps[i] + 2 * dt);
    }
    // Seat order, each seat's controller remembered by its seat.
    for (int s = 0; s < 4; ++s) {
        auto* seat = g.get<mc::SeatData>("Table/Seat" + std::to_string(s));
        ASSERT_NE(seat->currentAI.get(), nullptr);
        EXPECT_EQ(seat->SeatID, s);
    }
}

TEST(Spawner, TheCountdownStandsStillWhileTheListIsEmpty) {
    json scene = courtScene();
    addTable(scene, "Table", 0, 0, 1);
    const float dt = 0.01f;
    GameFixture g(scene, dt);
    g.step();  // the lone request is served at once; its turn leaves a second on the countdown
    auto* spawner = g.get<mc::AIcreator>("Registry");
    ASSERT_EQ(spawner->created(), 1);
    g.run(1.0f);
    spawner->AddMeTolist(g.get<mc::SeatData>("Table/Seat0"));
    auto frames = creationFrames(g, 200);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0] * dt, 1.0f, 2 * dt);
}

TEST(Spawner, EveryFourthCustomerIsAVipAndAVipCallMakesThemAllVips) {
    struct Case {
        int ratio;
        std::vector<int> callAt;  // customers made before the call starts and before it ends (or empty)
        std::string pattern;      // o ordinary, V VIP, in order of creation
    } cases[] = {{3, {}, "oooVoooV"}, {0, {}, "VVVV"}, {2, {2, 5}, "ooVVVVoo"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        GameFixture g(courtScene(c.ratio), 0.01f);
        g.step();
        auto* spawner = g.get<mc::AIcreator>("Registry");
        std::string got;
        for (int i = 0; i < int(c.pattern.size()); ++i) {
            if (!c.callAt.empty() && i == c.callAt[0]) spawner->setViPalways(true);
            if (!c.callAt.empty() && i == c.callAt[1]) spawner->setViPalways(false);
            const eng::Prefab& t = spawner->pickRandomAI();
            got += t.name == "customer-vip" ? 'V' : 'o';
        }
        EXPECT_EQ(got, c.pattern);
    }
}

TEST(Spawner, TableAndTruckCustomersShareOnePatternAndTheVipTemplatePaysTheVipAmount) {
    json scene = courtScene(3);
    addTable(scene, "Table", 0, 0, 2);
    addTruck(scene, 4, {3});
    GameFixture g(scene, 0.01f);
    g.run(3);
    auto all = customers(g);
    ASSERT_EQ(all.size(), 5u);
    // Table seats first (shown at load), then the truck's three: the fourth is the VIP.
    std::string got;
    for (auto* c : all) got += c->gameObject()->GetComponent<mc::AImoneyDrop>()->VIP ? 'V' : 'o';
    EXPECT_EQ(got, "oooVo");
}

TEST(CustomerAgent, WalksItsPathAtTheSpeedItReadWhenItStartedAndArrivesWithinATenth) {
    json scene = courtScene();
    std::string one = addPath(scene, "One", {{2, 0, 2}});
    std::string two = addPath(scene, "Two", {{0, 0, 0}, {0, 0, 5}});
    std::string tenth = addPath(scene, "Tenth", {{0, 0, 0}, {0, 0, 0.1f}});
    scene["objects"].push_back({{"name", "Walker"},
                                {"template", "customer"},
                                {"components", {{{"type", "AIpathFollower"}, {"test", two}}}}});
    GameFixture g(scene, 0.02f);
    auto* data = g.get<mc::SceneData>("Registry");
    g.step();
    auto* walker = g.get<mc::AIpathFollower>("Walker");
    float speed = walker->speed();
    EXPECT_EQ(speed, data->customerMoveSpeed);
    data->customerMoveSpeed = 100;  // an upgrade now leaves a walking customer as it was
    g.step(10);
    EXPECT_NEAR(g.find("Walker")->position().z, speed * 0.2f, 1e-3);
    EXPECT_EQ(g.get<mc::AIanimController>("Walker")->playing(), "walk");
    // 0.1 away is not there yet (a customer that cannot move, to stand exactly there).
    data->customerMoveSpeed = 0;
    eng::Object* still = g.world().Instantiate(templateNamed("customer"), {0, 0, 0}, eng::Quat(1, 0, 0, 0));
    g.step();
    auto* stillWalker = still->GetComponent<mc::AIpathFollower>();
    stillWalker->SetPathAndMove(g.find(tenth), true);
    g.step(3);
    EXPECT_EQ(stillWalker->_pathEvent, mc::AIpathFollower::pathEvent::Walking);

    // A one-waypoint entrance: put on it and arrived in the first frame of walking.
    eng::Object* c = g.world().Instantiate(templateNamed("customer"), {0, 0, 0}, eng::Quat(1, 0, 0, 0));
    auto* f = c->GetComponent<mc::AIpathFollower>();
    f->SetPathAndMove(g.find(one), true);
    EXPECT_NEAR(glm::length(c->position() - eng::Vec3(2, 0, 2)), 0, 1e-5);
    g.step();
    EXPECT_EQ(f->_pathEvent, mc::AIpathFollower::pathEvent::End);
}

TEST(CustomerAgent, PlaysAStateOnlyWhenItChanges) {
    json scene = courtScene();
    GameFixture g(scene, 0.02f);
    g.step();
    eng::Object* c = g.world().Instantiate(templateNamed("customer"), {0, 0, 0}, eng::Quat(1, 0, 0, 0));
    auto* anim = c->GetComponent<mc::AIanimController>();
    auto* animator = c->GetComponent<eng::Animator>();
    anim->playAnimWithName("walk", 3);
    int plays = animator->playCount(), writes = animator->paramWrites();
    anim->playAnimWithName("walk", 3);
    EXPECT_EQ(animator->playCount(), plays);
    anim->playAnimWithName("sit", 3);
    anim->playAnimWithName("walk", 3);
    EXPECT_EQ(animator->playCount(), plays + 2);
    EXPECT_EQ(animator->paramWrites(), writes + 2);
    EXPECT_EQ(animator->GetFloat("MoveSpeed"), 1);
}

}  // namespace
