// Seats and seated customers through a shift: order, handover by a carrier, eating, leaving.
#include <gtest/gtest.h>

#include "game/customers/AIcontroller.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AItableEat.h"
#include "game/customers/SeatData.h"
#include "game/customers/TableManager.h"
#include "game/player/CharacterStackManager.h"
#include "game/support/CourtScene.h"
#include "game/support/KitchenScene.h"

using namespace gametest;
using Table = mc::TableManager;

namespace {

// The test kitchen with the spawner and a table of two seats at (6, 0, -8) whose pile is "Pile".
json servingScene(const std::string& meal) {
    json scene = kitchenScene();
    json& reg = object(scene, "Registry");
    reg["components"].push_back({{"type", "AIcreator"},
                                 {"allAI", {"customer", "customer-vip"}},
                                 {"AIstartPos", {"Entrance"}},
                                 {"VIPcustomerRatio", 3}});
    scene["objects"].push_back({{"name", "Entrance"}, {"position", {0, 0, -10}}});
    scene["objects"].push_back({{"name", "Paths"}, {"children", json::array()}});
    scene["objects"].push_back({{"name", "Pile"},
                                {"position", {10, 0, -10}},
                                {"components",
                                 {{{"type", "MoneyCollectPlaces"},
                                   {"width", 3},
                                   {"length", 3},
                                   {"height", 3},
                                   {"model", "money-slot"}}}}});
    addTable(scene, "Table", 6, -8, 2, meal);
    component(scene, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 2;
    return scene;
}

std::vector<int> conditions(GameFixture& g) {
    auto c = g.get<Table>("Table")->conditions();
    return {c.begin(), c.end()};
}

mc::AItableEat* eaterOf(GameFixture& g, int seat) {
    auto* c = g.get<mc::SeatData>("Table/Seat" + std::to_string(seat))->currentAI.get();
    return c ? c->tableEat() : nullptr;
}

TEST(TableService, SeatsGoThroughOrderHandoverEatingAndTheNextCustomer) {
    const float dt = 0.02f;
    GameFixture g(servingScene("Hotdog"), dt, kitchenTemplates());
    g.step();
    EXPECT_EQ(conditions(g), (std::vector<int>{0, 0, -1, -1}));  // both requested on show, the rest no seats
    // Until the customer has turned to the table it cannot be served.
    ASSERT_TRUE(g.stepUntil(
        [&] { return eaterOf(g, 0) && eaterOf(g, 0)->_tableEvent == mc::AItableEat::TableEvent::Placing; },
        1000));
    EXPECT_EQ(conditions(g)[0], 0);
    EXPECT_FALSE(g.get<Table>("Table")->isMealNeed() && conditions(g)[0] == 2);
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g) == std::vector<int>{2, 2, -1, -1}; }, 1000));

    // The cook fetches two hot dogs and stands at the table.
    auto* carrier = g.get<mc::CharacterStackManager>("Player");
    putPlayer(g, {0, 0, -1});
    ASSERT_TRUE(g.stepUntil([&] { return carrier->currentStack >= 2; }, 2000));
    putPlayer(g, {6, 0, -9.2f});
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g)[0] == 3; }, 200));
    EXPECT_EQ(conditions(g)[1], 2);  // the lowest-numbered seat first, then the next
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g)[1] == 3; }, 200));
    mc::AItableEat* first = eaterOf(g, 0);
    g.run(0.6f);
    EXPECT_EQ(first->_tableEvent, mc::AItableEat::TableEvent::Eating);

    // Done eating: it walks out and pays, and the seat's next customer is on its way at the same time.
    mc::AIcontroller* leaving = first->gameObject()->GetComponent<mc::AIcontroller>();
    eng::ObjRef leavingObject(leaving->gameObject());
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g)[0] == 1; }, 1000));
    EXPECT_TRUE(leaving->leaving());
    ASSERT_TRUE(
        g.stepUntil([&] { return g.get<mc::SeatData>("Table/Seat0")->currentAI.get() != leaving; }, 200));
    EXPECT_TRUE(leavingObject);  // two customers of one seat at once
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g)[0] == 2; }, 1000));
    EXPECT_FALSE(leavingObject);  // gone at the end of its exit path
    EXPECT_GE(g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), 1u);
}

// Shown in the scene file ahead of the spawner, a table would ask nobody for its customers.
TEST(TableService, ATableBeforeTheSpawnerInTheSceneFileStillGetsItsCustomers) {
    json scene = servingScene("Hotdog");
    auto& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["name"] == "Table") {
            json table = objects[i];
            objects.erase(objects.begin() + long(i));
            objects.insert(objects.begin(), table);
            break;
        }
    GameFixture g(scene, 0.02f, kitchenTemplates());
    g.run(1.5f);
    EXPECT_EQ(g.get<mc::AIcreator>("Registry")->created(), 2);
    EXPECT_EQ(conditions(g), (std::vector<int>{0, 0, -1, -1}));
}

TEST(TableService, OnlyTheMealTheTableWantsIsHandedOver) {
    GameFixture g(servingScene("Pizza"), 0.02f, kitchenTemplates());
    ASSERT_TRUE(g.stepUntil([&] { return conditions(g)[0] == 2; }, 2000));
    auto* carrier = g.get<mc::CharacterStackManager>("Player");
    putPlayer(g, {0, 0, -1});
    ASSERT_TRUE(g.stepUntil([&] { return carrier->currentStack >= 1; }, 2000));
    int held = carrier->currentStack;
    putPlayer(g, {6, 0, -9.2f});
    g.run(1);
    EXPECT_EQ(carrier->currentStack, held);
    EXPECT_EQ(conditions(g)[0], 2);
    EXPECT_GE(countLog("This is not true meal"), 1);
}

TEST(TableService, ASeatAnswersForItsTableAndPicturesFollowTheMeal) {
    struct Case {
        const char* meal;
        int picture;
    } cases[] = {{"Hotdog", 0}, {"Pizza", 2}, {"Hamburger", 1}, {"KFC", 3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.meal);
        json scene = servingScene(c.meal);
        component(scene, "Table", "TableManager")["TableID"] = 5;
        component(scene, "Table", "TableManager")["botIndex"] = 2;
        GameFixture g(scene, 0.02f, kitchenTemplates());
        g.step();
        auto* seat = g.get<mc::SeatData>("Table/Seat1");
        EXPECT_EQ(seat->GetSeatID(), 5);
        EXPECT_EQ(seat->GetBotIndex(), 2);
        EXPECT_EQ(seat->sendMeHotDogQueuManagerData(), nullptr);
        EXPECT_EQ(seat->GiveMeMoneyCollectPlaceData(), g.get<mc::MoneyCollectPlaces>("Pile"));
        mc::AIcontroller* customer = g.get<mc::SeatData>("Table/Seat0")->currentAI.get();
        ASSERT_NE(customer, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(customer->CustomerWantsImage[size_t(i)]->activeSelf(), i == c.picture) << i;
    }
}

}  // namespace
