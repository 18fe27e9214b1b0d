#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Model.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/support/MoneyScene.h"

using namespace gametest;
using Pile = mc::MoneyCollectPlaces;

namespace {

Pile* pileOf(GameFixture& g) { return g.get<Pile>("Pile"); }

int liveImages(GameFixture& g) {
    int n = 0;
    g.world().each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen& m) { n += m.credited() ? 0 : 1; });
    return n;
}

TEST(MoneyPile, BuildsItsGridAlongXThenZThenUpAndReplacesItsChildren) {
    json scene = moneyScene(2, 3, 2);
    object(scene, "Pile")["rotation"] = {0, 30, 0};
    object(scene, "Pile")["position"] = {1, 0, 2};
    object(scene, "Pile")["children"] = json::array({{{"name", "Leftover"}}});
    GameFixture g(scene, 1.0f / 60);
    g.step();
    Pile* pile = pileOf(g);
    ASSERT_EQ(pile->allModels.size(), 12u);
    eng::Object* self = pile->gameObject();
    EXPECT_EQ(self->childCount(), 12);  // the scene's own child is gone
    EXPECT_EQ(g.find("Pile/Leftover"), nullptr);
    EXPECT_NEAR(glm::length(self->eulerAngles()), 0, 1e-4);  // turned back square to the world
    // Spaced by the marker as drawn: the bill model, 0.46 x 0.052 x 0.24.
    eng::Vec3 s = pile->allModels[0]->GetComponent<eng::Model>()->renderedSize();
    EXPECT_NEAR(s.x, 0.46, 1e-4);
    EXPECT_NEAR(s.z, 0.24, 1e-4);
    auto at = [&](int i) { return pile->allModels[size_t(i)]->position(); };
    eng::Vec3 o(1, 0, 2);
    struct Slot {
        int index;
        eng::Vec3 offset;
    } slots[] = {{0, {0, 0, 0}},   {1, {s.x, 0, 0}}, {2, {2 * s.x, 0, 0}},
                 {3, {0, 0, s.z}}, {6, {0, s.y, 0}}, {11, {2 * s.x, s.y, s.z}}};
    for (auto& sl : slots) {
        SCOPED_TRACE(sl.index);
        EXPECT_NEAR(glm::length(at(sl.index) - (o + sl.offset)), 0, 1e-4);
    }
    // Markers are placeholders, not drawn.
    for (auto& m : pile->allModels) EXPECT_FALSE(m->GetComponent<eng::Model>()->enabled());
    pile->EnableMeshRender();
    EXPECT_TRUE(pile->allModels[5]->GetComponent<eng::Model>()->enabled());
    pile->Clear();
    EXPECT_TRUE(pile->allModels.empty());
}

TEST(MoneyPile, AnySizeOfZeroMakesNoSlots) {
    for (auto dims : {std::array<int, 3>{0, 3, 2}, {2, 0, 2}, {2, 3, 0}}) {
        GameFixture g(moneyScene(dims[0], dims[1], dims[2]), 1.0f / 60);
        g.step();
        EXPECT_TRUE(pileOf(g)->allModels.empty());
    }
}

TEST(MoneyPile, HandsOverNewestFirstEvery003WhileThePlayerStaysAndNotAfterItLeaves) {
    const float dt = 0.005f;
    GameFixture g(moneyScene(), dt);
    g.step();
    Pile* pile = pileOf(g);
    std::vector<mc::MoneyStackable*> bills;
    for (int i = 0; i < 3; ++i) bills.push_back(sendBill(g, pile, {0, 1, -3}));
    // Handles, not pointers: they read empty once the pile has handed the bill over.
    eng::ObjRef third(bills[2]->gameObject()), second(bills[1]->gameObject()), first(bills[0]->gameObject());
    // Something other than the player changes nothing.
    eng::Object* box = g.world().createObject("Box");
    box->AddComponent<eng::BoxCollider>();
    box->setPosition({0, 0.5f, 0});
    g.step(5);
    EXPECT_EQ(pile->_moneyStackEvents, Pile::MoneyStack::Idle);
    EXPECT_EQ(pile->billCount(), 3u);

    putPlayer(g, {0, 0, 0});
    g.step();  // enters, and the timer has run out: the newest bill goes in this frame
    EXPECT_EQ(pile->_moneyStackEvents, Pile::MoneyStack::GivingMoney);
    EXPECT_FALSE(third);
    EXPECT_TRUE(second);
    EXPECT_EQ(liveImages(g), 1);
    int framesToSecond = 0;
    while (second && framesToSecond < 100) {
        g.step();
        ++framesToSecond;
    }
    EXPECT_GE(framesToSecond * dt, 0.03f - 1e-4f);
    EXPECT_LE(framesToSecond * dt, 0.03f + 2 * dt);
    EXPECT_TRUE(first);

    // Leaving stops the handover at once; the last bill stays for the next visit.
    putPlayer(g, {0, 0, -6});
    g.step(40);
    EXPECT_EQ(pile->_moneyStackEvents, Pile::MoneyStack::Idle);
    EXPECT_TRUE(first);
    EXPECT_EQ(pile->billCount(), 1u);
    // The countdown stood still while the player was away: the last bill comes once it has run out.
    putPlayer(g, {0, 0, 0});
    int framesToFirst = 0;
    while (first && framesToFirst < 100) {
        g.step();
        ++framesToFirst;
    }
    EXPECT_GE(framesToFirst * dt, 0.03f - 1e-4f);
    EXPECT_LE(framesToFirst * dt, 0.03f + 2 * dt);
    EXPECT_EQ(pile->billCount(), 0u);
}

TEST(MoneyPile, PulsesEveryTenthOfASecondOnlyWhileItHasBills) {
    const float dt = 0.01f;
    GameFixture g(moneyScene(4, 4, 4), dt);
    g.step();
    Pile* pile = pileOf(g);
    for (int i = 0; i < 30; ++i) sendBill(g, pile, {0, 1, -3});
    putPlayer(g, {0, 0, 0});
    g.step();
    std::uint64_t before = eng::Haptics::pulses();
    g.run(0.5f);  // 30 bills take about 0.9 s
    std::uint64_t during = eng::Haptics::pulses() - before;
    EXPECT_GE(during, 4u);
    EXPECT_LE(during, 5u);
    g.run(1.0f);
    ASSERT_EQ(pile->billCount(), 0u);
    std::uint64_t emptied = eng::Haptics::pulses();
    g.run(1.0f);  // still inside, nothing left: no more pulses
    EXPECT_EQ(eng::Haptics::pulses(), emptied);
}

TEST(MoneyPile, HidesItsTutorialObjectWhenThePlayerComes) {
    json scene = moneyScene();
    scene["objects"].push_back({{"name", "Arrow"}});
    component(scene, "Pile", "MoneyCollectPlaces")["CloseForTutorial"] = "Arrow";
    GameFixture g(scene, 1.0f / 60);
    g.step();
    EXPECT_TRUE(g.find("Arrow")->activeSelf());
    putPlayer(g, {0, 0, 0});
    g.step();
    EXPECT_FALSE(g.find("Arrow")->activeSelf());
}

// A full pile used to grow a layer of slots for every layer it filled, so an idle hour piled up thousands
// of objects. Now bills past the top land on it and are counted there, shown by a label, and every one is
// money once: the pile holds no more objects than its slots and the bills still flying to it.
TEST(MoneyPile, AFullPileCountsTheBillsThatLandOnItAndHandsEachOverOnce) {
    GameFixture g(moneyScene(1, 2, 1), 1.0f / 64);
    g.step();
    Pile* pile = pileOf(g);
    const size_t objects = g.world().objectCount();
    std::vector<mc::MoneyStackable*> bills;
    for (int i = 0; i < 5; ++i) bills.push_back(sendBill(g, pile, {0, 1, -3}));
    EXPECT_EQ(pile->allModels.size(), 2u);
    EXPECT_EQ(bills[4]->slot(), pile->allModels[1].get());  // the top slot
    g.run(1.1f);
    EXPECT_EQ(pile->currentFillPlaces.size(), 2u);
    EXPECT_EQ(pile->countedBills(), 3);
    EXPECT_EQ(pile->billCount(), 5u);
    eng::Object* label = pile->gameObject()->find("Overflow");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->find("Face/Text")->GetComponent<eng::Text>()->text, "+3");

    // An idle while at a pile: two hundred more bills, and no more objects than its slots hold.
    for (int i = 0; i < 200; ++i) {
        sendBill(g, pile, {0, 1, -3});
        g.run(0.05f);
    }
    g.run(1.1f);
    EXPECT_EQ(pile->billCount(), 205u);
    EXPECT_EQ(pile->currentFillPlaces.size(), 2u);
    EXPECT_EQ(g.world().objectCount(), objects + 2 * 2 + 3);  // two bills of two objects, the label's three
    EXPECT_EQ(label->find("Face/Text")->GetComponent<eng::Text>()->text, "+203");

    const int before = g.get<mc::PlayerMoneyData>("Registry")->TotalMoney();
    putPlayer(g, {0, 0, 0});
    g.run(12.0f);  // a bill every third frame
    EXPECT_EQ(pile->billCount(), 0u);
    EXPECT_EQ(liveImages(g), 0);
    EXPECT_EQ(g.get<mc::PlayerMoneyData>("Registry")->TotalMoney(), before + 205 * 20);
    EXPECT_FALSE(label->activeSelf());
}

// A pile set up with no slots takes its bills to itself and counts them.
TEST(MoneyPile, APileWithoutSlotsStillTakesBills) {
    GameFixture g(moneyScene(0, 0, 0), 0.01f);
    g.step();
    Pile* pile = pileOf(g);
    mc::MoneyStackable* a = sendBill(g, pile, {0, 1, -3});
    sendBill(g, pile, {0, 1, -3});
    EXPECT_EQ(a->slot(), pile->gameObject());
    g.run(1.1f);
    EXPECT_EQ(pile->countedBills(), 2);
    putPlayer(g, {0, 0, 0});
    g.run(1.5f);
    EXPECT_EQ(g.get<mc::PlayerMoneyData>("Registry")->TotalMoney(), 40);
}

}  // namespace
