// A food truck's line: filling, moving up, eating at the head while the station has a meal, capacity.
#include <gtest/gtest.h>

#include "game/customers/AItruckEat.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/food/HotDogCreator.h"
#include "game/support/CourtScene.h"

using namespace gametest;
using Line = mc::HotDogQueuManager;
using Ev = mc::AItruckEat::AItruckEatEvents;

namespace {

std::vector<mc::AItruckEat*> line(GameFixture& g) {
    std::vector<mc::AItruckEat*> out;
    for (auto& r : g.get<Line>("Truck")->aItruckEatsList) out.push_back(r.get());
    return out;
}

void stock(GameFixture& g, bool meal) {
    g.get<mc::HotDogCreator>("Grill")->HotDogPlaceInfo[0] = meal ? 1 : 0;
}

TEST(TruckLine, FillsInOrderAndTheHeadEatsOnlyWhileTheStationHasAMealWhichItLeaves) {
    json scene = courtScene();
    addTruck(scene, 5);
    GameFixture g(scene, 0.02f);
    g.step();
    stock(g, false);
    ASSERT_TRUE(g.stepUntil(
        [&] {
            auto l = line(g);
            return l.size() == 3 && l[2]->_aItruckEatEvents == Ev::Walkable &&
                   l[1]->_aItruckEatEvents == Ev::Walkable;
        },
        3000));
    auto l = line(g);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l[size_t(i)]->queueIndex(), i);
        EXPECT_NEAR(glm::length(l[size_t(i)]->gameObject()->position() -
                                g.find("Line/P" + std::to_string(i))->position()),
                    0, 0.1);
    }
    g.run(2);
    EXPECT_EQ(l[0]->_aItruckEatEvents, Ev::Moving);  // waiting at the head, no meal
    stock(g, true);
    g.step();
    EXPECT_EQ(l[0]->_aItruckEatEvents, Ev::Eating);
    stock(g, false);  // running out while it eats changes nothing
    // The fill bar: 1 - remaining / 4.
    g.run(2);
    auto* fill = l[0]->hotDogTakeFillImage.get();
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(l[0]->hotDogTakeCanvas->activeSelf());
    g.run(2.1f);
    EXPECT_EQ(l[0]->_aItruckEatEvents, Ev::FollowExit);
    EXPECT_FALSE(l[0]->hotDogTakeCanvas->activeSelf());
    EXPECT_EQ(g.get<mc::HotDogCreator>("Grill")->HotDogPlaceInfo[0], 0);
    // The line moved up and asked for one more.
    auto now = line(g);
    ASSERT_GE(now.size(), 2u);
    EXPECT_EQ(now[0], l[1]);
    EXPECT_EQ(now[0]->queueIndex(), 0);
}

TEST(TruckLine, ACustomerStillWalkingInMovesUpBeforeItArrives) {
    json scene = courtScene();
    addTruck(scene, 5);
    // In just behind the line, and a quick meal: the head is done before the third is in.
    object(scene, "TruckIn")["children"].push_back({{"name", "W2"}, {"position", {9.5, 0, 3.2}}});
    component(scene, "Registry", "SceneData")["hotDogQueuWaitTimer"] = 0.1;
    GameFixture g(scene, 0.02f);
    g.step();
    stock(g, true);
    ASSERT_TRUE(g.stepUntil(
        [&] { return line(g).size() == 3 && line(g)[0]->_aItruckEatEvents == Ev::Eating; }, 3000));
    mc::AItruckEat* third = line(g)[2];
    ASSERT_EQ(third->_aItruckEatEvents, Ev::Idle);  // still on its entrance path
    ASSERT_TRUE(g.stepUntil([&] { return third->queueIndex() == 1; }, 3000));
    EXPECT_EQ(third->_aItruckEatEvents, Ev::Idle);
    eng::Vec3 place2 = g.find("Line/P2")->position();
    float closest = 1e9f;
    ASSERT_TRUE(g.stepUntil(
        [&] {
            closest = std::min(closest, glm::length(third->gameObject()->position() - place2));
            return third->_aItruckEatEvents == Ev::Walkable || third->queueIndex() == 0;
        },
        3000));
    EXPECT_GT(closest, 0.5f);  // never went to place 2
}

TEST(TruckLine, ACapacityPurchaseAddsOneCustomerAtOnce) {
    json scene = courtScene();
    addTruck(scene, 6, {3, 5});
    GameFixture g(scene, 0.02f);
    g.step();
    stock(g, false);
    ASSERT_TRUE(g.stepUntil([&] { return line(g).size() == 3; }, 3000));
    g.get<Line>("Truck")->UpgradeOccured();
    ASSERT_TRUE(g.stepUntil([&] { return line(g).size() == 4; }, 3000));
    g.run(3);
    EXPECT_EQ(line(g).size(), 4u);
}

// A line longer than its places used to send the customer to a place that does not exist.
TEST(TruckLine, CustomersBeyondTheLastPlaceWaitBehindItAndMoveUp) {
    json scene = courtScene();
    addTruck(scene, 2, {4});
    GameFixture g(scene, 0.02f);
    g.step();
    stock(g, false);
    ASSERT_TRUE(g.stepUntil(
        [&] {
            auto l = line(g);
            return l.size() == 4 && l[3]->_aItruckEatEvents == Ev::Walkable;
        },
        4000));
    auto l = line(g);
    // Places 0 and 1 are one unit apart along -z: places 2 and 3 go on at that spacing.
    EXPECT_NEAR(l[2]->gameObject()->position().z, 2, 0.1);
    EXPECT_NEAR(l[3]->gameObject()->position().z, 1, 0.1);
    stock(g, true);
    ASSERT_TRUE(g.stepUntil(
        [&] { return l[3]->queueIndex() == 2 && l[3]->_aItruckEatEvents == Ev::Walkable; }, 4000));
    EXPECT_NEAR(l[3]->gameObject()->position().z, 2, 0.1);
    EXPECT_EQ(g.world().hookExceptions(), 0u);
}

}  // namespace
