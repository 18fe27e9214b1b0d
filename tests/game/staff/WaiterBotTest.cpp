#include <gtest/gtest.h>

#include "engine/Nav.h"
#include "game/customers/AItableEat.h"
#include "game/player/CharacterStackManager.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAISendTable.h"
#include "game/staff/PlayerAITakeOrder.h"
#include "game/support/CourtScene.h"
#include "game/support/KitchenScene.h"
#include "game/support/StaffScene.h"

using namespace gametest;
using Brain = mc::PlayerAIMove::PlayerAIevents;
using Fetch = mc::PlayerAITakeOrder::TakeOrderEvents;
using Serve = mc::PlayerAISendTable::SendTableEvent;

namespace {

// The court with a hot-dog station "HotDog" (volume x -2…2, z 6…10), a two-seat table "T0" at (-6, 0, 0)
// served by bot 0, the walkable grid over the floor, and "Bot0" whose station point lies deep in the
// station's volume, 3 units past where its path comes in.
json servingScene(int slots = 6) {
    json s = courtScene();
    json& data = component(s, "Registry", "SceneData");
    data["stuffMaxStack"] = {3};
    data["stuffMoveSpeed"] = {3};
    s["objects"].push_back(stationObject("HotDog", {0, 0, 8}, "Hotdog", "hotdog", 3));
    addTable(s, "T0", -6, 0, 2);
    s["objects"].push_back(
        {{"name", "Nav"}, {"components", {{{"type", "NavSurface"}, {"min", {-19, -19}}, {"max", {19, 19}}, {"obstacleMask", {8}}}}}});
    BotPoints points{.middle = {0, 0, 3}, .station = {0, 0, 9}, .hold = {3, 0, 3}};
    for (int t = 0; t < 6; ++t) points.tables.push_back({-6.0f + 0.0f * float(t), 0, -1.0f});
    addBot(s, "Bot0", 0, points, "PlayerAIMove", slots);
    component(s, "Registry", "PlayerAIdatabase")["AllPlayerAIlist"] = {"Bot0"};
    return s;
}

struct Court : GameFixture {
    explicit Court(const json& scene = servingScene()) : GameFixture(scene, 1.0f / 30, kitchenTemplates()) {
        step();
    }
    mc::PlayerAIMove* brain() { return get<mc::PlayerAIMove>("Bot0"); }
    mc::PlayerAITakeOrder* fetch() { return get<mc::PlayerAITakeOrder>("Bot0"); }
    mc::PlayerAISendTable* serve() { return get<mc::PlayerAISendTable>("Bot0"); }
    mc::CharacterStackManager* stack() { return get<mc::CharacterStackManager>("Bot0"); }
    bool someoneEats() {
        bool eating = false;
        world().each<mc::AItableEat>([&](mc::AItableEat& c) { eating |= c._tableEvent == mc::AItableEat::TableEvent::Eating; });
        return eating;
    }
};

// Customers that only stand for an order: objects with a seated customer's component left idle. The table
// stays hidden, so no real customer orders meanwhile.
json withOrders(json s, int n) {
    object(s, "T0")["active"] = false;
    for (int i = 0; i < n; ++i)
        s["objects"].push_back({{"name", "C" + std::to_string(i)}, {"components", {{{"type", "AItableEat"}}}}});
    return s;
}

TEST(WaiterBot, AHiredBotFetchesAFullStackAndServesAWaitingTableByItself) {
    Court c;
    c.brain()->EnableAI();
    EXPECT_EQ(countLog("AIEnabled"), 1);
    EXPECT_TRUE(c.find("Bot0/Body")->activeSelf());
    bool leftFull = false, leftPartly = false;
    Fetch before = c.fetch()->_takeOrderEvents;
    bool served = c.stepUntil(
        [&] {
            Fetch now = c.fetch()->_takeOrderEvents;
            if (before == Fetch::TakingHotDog && now == Fetch::MovingMiddleWithOrder)
                (c.stack()->currentStack == 3 ? leftFull : leftPartly) = true;
            before = now;
            return c.someoneEats();
        },
        30 * 60);
    ASSERT_TRUE(served) << "no customer was served";
    EXPECT_TRUE(leftFull);
    EXPECT_FALSE(leftPartly);
    EXPECT_GE(countLog("Sipariş alındı0"), 1);
    // The cycle goes on: back to the holding point or to fetch, never stuck on the table.
    EXPECT_TRUE(c.stepUntil([&] { return c.serve()->_sendTableEvent == Serve::Idle; }, 10 * 30));
}

TEST(WaiterBot, TheTablePickIsWeightedByWaitingCustomers) {
    Court c(withOrders(servingScene(), 3));
    auto* brain = c.brain();
    brain->AddMeToDictionary(c.get<mc::AItableEat>("C0"), 2, 0);
    brain->AddMeToDictionary(c.get<mc::AItableEat>("C1"), 2, 0);
    brain->AddMeToDictionary(c.get<mc::AItableEat>("C2"), 5, 0);
    brain->AddMeToDictionary(c.get<mc::AItableEat>("C2"), 5, 7);  // another bot's table
    ASSERT_EQ(brain->waitingCustomers().size(), 3u);
    const int picks = 1500;
    int tableTwo = 0;
    for (int i = 0; i < picks; ++i) {
        brain->_playerAIevents = Brain::WaitingCustomer;
        c.stack()->currentStack = 1;  // carries something, so it is not sent fetching
        c.step();
        EXPECT_EQ(brain->_playerAIevents, Brain::Idle);
        ASSERT_EQ(c.serve()->CurrentTableID, brain->selectedTableId() + 1);
        if (brain->selectedTableId() == 2) ++tableTwo;
        c.serve()->_sendTableEvent = Serve::Idle;
    }
    EXPECT_NEAR(double(tableTwo) / picks, 2.0 / 3.0, 0.05);
}

TEST(WaiterBot, ServingTheLastOrderOfItsTableTurnsTheBotToTheFirstOtherOrder) {
    Court c(withOrders(servingScene(), 3));
    auto* brain = c.brain();
    auto* c0 = c.get<mc::AItableEat>("C0");
    auto* c1 = c.get<mc::AItableEat>("C1");
    auto* c2 = c.get<mc::AItableEat>("C2");
    brain->AddMeToDictionary(c0, 1, 0);
    brain->AddMeToDictionary(c1, 4, 0);
    brain->AddMeToDictionary(c2, 4, 0);
    brain->_playerAIevents = Brain::WaitingCustomer;
    c.stack()->currentStack = 1;
    c.step();
    int first = brain->selectedTableId();
    // The player serves every order of that table.
    for (auto* customer : {c0, c1, c2})
        if ((first == 1) == (customer == c0)) brain->DeleteMeFromDictionary(customer, 0);
    brain->CheckIfOrderStillNeed();
    int other = first == 1 ? 4 : 1;
    EXPECT_EQ(brain->selectedTableId(), other);
    EXPECT_EQ(c.serve()->_sendTableEvent, Serve::MovingToTable);
    EXPECT_EQ(c.serve()->CurrentTableID, other + 1);
    // Nothing left anywhere: the bot waits, and its leg walks on to the table it was sent to.
    for (auto* customer : {c0, c1, c2}) brain->DeleteMeFromDictionary(customer, 0);
    brain->CheckIfOrderStillNeed();
    EXPECT_EQ(brain->_playerAIevents, Brain::WaitingCustomer);
    EXPECT_EQ(c.serve()->_sendTableEvent, Serve::MovingToTable);
    EXPECT_EQ(c.serve()->CurrentTableID, other + 1);
    // A leg that is not on its way to a table is left alone.
    c.serve()->_sendTableEvent = Serve::Idle;
    brain->AddMeToDictionary(c0, 3, 0);
    brain->CheckIfOrderStillNeed();
    EXPECT_EQ(c.serve()->_sendTableEvent, Serve::Idle);
}

TEST(WaiterBot, WithOrdersAndAnEmptyStackItFetchesFirstThenServes) {
    Court c(withOrders(servingScene(), 1));
    auto* brain = c.brain();
    brain->AddMeToDictionary(c.get<mc::AItableEat>("C0"), 0, 0);
    brain->_playerAIevents = Brain::WaitingCustomer;
    c.step();
    EXPECT_EQ(c.fetch()->_takeOrderEvents, Fetch::MovingToMiddle);
    EXPECT_EQ(c.serve()->_sendTableEvent, Serve::MovingToTable);
    c.step();
    // The fetch leg drives the agent.
    eng::Vec3 middle = c.find("Bot0Points/Middle")->position();
    EXPECT_LT(glm::distance(c.get<eng::NavMeshAgent>("Bot0")->destination(), middle), 1e-4f);
    // Back with a full stack, it goes to the table it picked.
    ASSERT_TRUE(c.stepUntil([&] { return c.fetch()->_takeOrderEvents == Fetch::MovingMiddleWithOrder; }, 30 * 30));
    ASSERT_TRUE(c.stepUntil([&] { return c.fetch()->_takeOrderEvents == Fetch::Idle; }, 10 * 30));
    c.step(2);
    EXPECT_EQ(c.serve()->_sendTableEvent, Serve::MovingToTable);
    eng::Vec3 table = c.find("Bot0Points/Table0")->position();
    EXPECT_LT(glm::distance(c.get<eng::NavMeshAgent>("Bot0")->destination(), table), 1e-4f);
}

TEST(WaiterBot, TheDKeyWritesTheWaitingOrders) {
    Court c(withOrders(servingScene(), 2));
    c.brain()->AddMeToDictionary(c.get<mc::AItableEat>("C0"), 2, 0);
    c.brain()->AddMeToDictionary(c.get<mc::AItableEat>("C1"), 5, 0);
    c.world().input().pressKey("D");
    c.step();
    EXPECT_EQ(countLog("var0 value:2"), 1);
    EXPECT_EQ(countLog("var0 value:5"), 1);
}

// A stack given more capacity than slots counts as full at its last slot, so the fetch leg comes back.
TEST(WaiterBot, AStackWithFewerSlotsThanItsCapacityIsFullAtItsLastSlot) {
    Court c(servingScene(3));
    c.stack()->TotalStack(5);
    EXPECT_EQ(c.stack()->capacity(), 3);
    c.brain()->EnableAI();
    ASSERT_TRUE(c.stepUntil([&] { return c.fetch()->_takeOrderEvents == Fetch::MovingMiddleWithOrder; }, 30 * 30));
    EXPECT_EQ(c.stack()->currentStack, 3);
    EXPECT_TRUE(c.stack()->IsCharacterCarryAtMax());
}

// A point walled in is on walkable ground, so the scene loads, but no path leads there: the leg takes it as
// reached and says so, instead of walking forever.
TEST(WaiterBot, APointTheAgentCannotReachEndsItsLegWithADebugLine) {
    json s = servingScene();
    for (auto [name, x, z, sx, sz] : {std::tuple{"WallN", 10.0f, -8.0f, 4.0f, 0.5f}, {"WallS", 10.0f, -12.0f, 4.0f, 0.5f},
                                     {"WallW", 8.0f, -10.0f, 0.5f, 4.0f}, {"WallE", 12.0f, -10.0f, 0.5f, 4.0f}})
        s["objects"].push_back({{"name", name},
                                {"layer", 8},
                                {"position", {x, 0.5, z}},
                                {"components", {{{"type", "BoxCollider"}, {"size", {sx, 1, sz}}}}}});
    object(s, "Bot0Points")["children"][0]["position"] = {10, 0, -10};
    Court c(s);
    c.brain()->EnableAI();
    ASSERT_TRUE(c.stepUntil([&] { return c.fetch()->_takeOrderEvents == Fetch::MovingToHotDog; }, 30));
    bool said = false;
    for (auto& l : eng::Debug::lines()) said |= l.find("no way to Bot0Points/Middle") != std::string::npos;
    EXPECT_TRUE(said);
}

// A level's tables are numbered from its scene's block (table 20 on in the second level), so the first
// entries of its bots' lists belong to no table of the scene, and other bots' tables need none either.
TEST(WaiterBot, EntriesForTablesOtherBotsServeMayStayEmpty) {
    json s = servingScene();
    auto& moves = component(s, "Bot0", "PlayerAISendTable")["MovePaths"];
    component(s, "T0", "TableManager")["TableID"] = 3;
    for (int e : {1, 2, 3, 5, 6}) moves[e] = nullptr;
    EXPECT_EQ(refusal(s, kitchenTemplates()), "");
}

TEST(WaiterBot, ContentABotCouldNotWorkWithIsRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* problem;
    } cases[] = {
        {"a point inside a counter",
         [](json& s) {
             s["objects"].push_back({{"name", "Block"}, {"layer", 8}, {"position", {3, 0.5, 3}},
                                     {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}});
         },
         "PlayerAISendTable.MovePaths point \"Bot0Points/Hold\" is off the walkable ground"},
        {"a point a hidden table would cover once shown",
         [](json& s) {
             s["objects"].push_back({{"name", "LaterTable"}, {"active", false}, {"position", {3, 0, 3}},
                                     {"components", {{{"type", "NavMeshObstacle"}, {"size", {1, 1, 1}}}}}});
         },
         "PlayerAISendTable.MovePaths point \"Bot0Points/Hold\" is off the walkable ground"},
        {"a point above the floor",
         [](json& s) { object(s, "Bot0Points")["children"][1]["position"] = {0, 0.5, 9}; },
         "\"Bot0Points/Station\" is 0.5 off the floor's height"},
        {"more capacity than slots",
         [](json& s) { component(s, "Registry", "SceneData")["stuffMaxStack"] = {3, 9}; },
         "stuffMaxStack reaches 9 but this bot has only 6 StackPlaces"},
        {"a table without a serving point",
         [](json& s) { component(s, "T0", "TableManager")["TableID"] = 6; },
         "PlayerAISendTable.MovePaths has no entry 7"},
        {"its table's serving point left empty",
         [](json& s) { component(s, "Bot0", "PlayerAISendTable")["MovePaths"][1] = nullptr; },
         "(TableID 0) is served by bot 0 but PlayerAISendTable.MovePaths names no object at entry 1"},
        {"an agent that stops short",
         [](json& s) { component(s, "Bot0", "NavMeshAgent")["stoppingDistance"] = 0.1; },
         "stoppingDistance is 0.1: a waiter bot's must be below 0.1"},
        {"a bot without an agent",
         [](json& s) {
             auto& comps = object(s, "Bot0")["components"];
             for (size_t i = 0; i < comps.size(); ++i)
                 if (comps[i]["type"] == "NavMeshAgent") comps.erase(i);
         },
         "a waiter bot needs a NavMeshAgent"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        json scene = servingScene();
        k.change(scene);
        std::string why = refusal(scene, kitchenTemplates());
        EXPECT_NE(why.find(k.problem), std::string::npos) << (why.empty() ? "the scene loaded" : why);
    }
}

}  // namespace
