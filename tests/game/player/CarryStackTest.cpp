#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/UI.h"
#include "game/food/HotDogCreator.h"
#include "game/food/ServingCounter.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/player/CharacterMover.h"
#include "game/player/CharacterStackManager.h"
#include "game/support/KitchenScene.h"

using namespace gametest;
using mc::CharacterStackManager;
using Event = mc::CharacterStackManager::StackEvent;

namespace {

struct Kitchen : GameFixture {
    explicit Kitchen(const json& scene, float dt = 0.125f) : GameFixture(scene, dt, kitchenTemplates()) {}
    eng::Object* player() { return find("Player"); }
    CharacterStackManager* stack() { return get<CharacterStackManager>("Player"); }
    mc::HotDogCreator* station(const std::string& name) { return get<mc::HotDogCreator>(name); }
    // Teleports the carrier; trigger enter and exit follow in the next frame.
    void putAt(eng::Vec3 p) { player()->setPosition(p); }
    void putInto(const std::string& name) { putAt(find(name)->position()); }
    int notices() {
        int n = 0;
        eng::Object* canvas = find("Canvas");
        for (int i = 0; i < canvas->childCount(); ++i)
            if (canvas->child(i)->name == "Notice") ++n;
        return n;
    }
    bool barShown() { return find("Player/Bar")->activeSelf(); }
    std::string event() { return fields("Player", "CharacterStackManager")["_stackEvent"]; }
    // Frames (counted from 1) in which currentStack changed, over the next `frames` frames.
    std::vector<int> takes(int frames) {
        std::vector<int> out;
        int before = stack()->currentStack;
        for (int f = 1; f <= frames; ++f) {
            step();
            if (stack()->currentStack != before) out.push_back(f);
            before = stack()->currentStack;
        }
        return out;
    }
};

TEST(CarryStack, TakesOneItemPerIntervalIntoTheNextSlot) {
    Kitchen k(kitchenScene(5));
    k.step(40);  // the station has cooked three hot dogs (frames 1, 18 and 35)
    ASSERT_EQ(k.station("HotDog")->HotDogPlaceInfo, (std::vector<int>{1, 1, 1}));
    k.putInto("HotDog");
    k.step(4);
    EXPECT_TRUE(k.barShown());
    EXPECT_TRUE(k.find("Player/Bar/I0")->activeSelf());  // the hot-dog icon
    EXPECT_FLOAT_EQ(k.get<eng::Image>("Player/Bar/Fill")->fillAmount, 0.5f);
    // The countdown of 1 s reaches 0 in the 8th frame; the 9th frame hands the item over.
    EXPECT_EQ(k.takes(23), (std::vector<int>{5, 14, 23}));
    EXPECT_EQ(eng::Haptics::pulses(), 3u);
    k.step(5);  // the last flight lands
    for (int i = 0; i < 3; ++i) {
        mc::MoveAbleMeal* m = k.stack()->stackMeals[size_t(i)].get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->gameObject()->parent(), k.find("Player/Back/S" + std::to_string(i)));
        EXPECT_EQ(m->_mealType, mc::MoveAbleMeal::MealType::Hotdog);
    }
}

TEST(CarryStack, AnEmptyStationPausesCollectingWithoutLeavingIt) {
    json scene = kitchenScene(5);
    json& st = component(scene, "HotDog", "HotDogCreator");
    st["HotDogPlaces"] = {"HotDog/P0"};
    st["HotDogPlaceInfo"] = {0};
    st["waitingMeals"] = {nullptr};
    object(scene, "Player")["position"] = {0, 0, 0};  // standing in the station from the start
    Kitchen k(scene);
    // The carrier updates before the station: the first item is cooked in frame 1 and seen in frame 2.
    std::vector<int> got;
    int before = 0;
    for (int f = 1; f <= 27; ++f) {
        k.step();
        if (f >= 11 && f <= 18) {
            SCOPED_TRACE(f);
            EXPECT_FALSE(k.barShown());
            EXPECT_EQ(k.event(), "Collecting");
        }
        if (k.stack()->currentStack != before) got.push_back(f);
        before = k.stack()->currentStack;
    }
    EXPECT_EQ(got, (std::vector<int>{10, 27}));
}

TEST(CarryStack, MovingRestartsTheIntervalAndWalkingAwayEndsCollecting) {
    struct Case {
        const char* what;
        std::vector<float> stick;  // joystick h in the frames after 4 standing ones; standing after that
        std::vector<int> takes;
        const char* event;
    } cases[] = {
        {"standing still", {}, {9, 18}, "Collecting"},
        // One step of 0.5 units restarts the countdown; the item comes 9 frames after the step.
        {"one step inside", {1}, {14}, "Collecting"},
        // 1.0 from the entry point is not yet away; 1.5 is, although still inside the volume. Standing
        // there again, the carrier takes up collecting from where it stands (frame 8), as a bot does.
        {"walking 1.5 units, then standing inside", {1, 1, 1}, {16}, "Collecting"},
        // Walking about inside the volume after leaving it by distance takes nothing.
        {"walking on inside", {1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1}, {}, "Idle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kitchen k(kitchenScene(5));
        k.step(40);
        k.putInto("HotDog");
        std::vector<int> got;
        int before = 0;
        for (int f = 1; f <= 22; ++f) {
            size_t i = size_t(f - 5);
            k.joy(f > 4 && i < c.stick.size() ? c.stick[i] : 0.0f, 0);
            k.step();
            if (k.stack()->currentStack != before) got.push_back(f);
            before = k.stack()->currentStack;
        }
        EXPECT_EQ(got, c.takes);
        EXPECT_EQ(k.event(), c.event);
    }
}

TEST(CarryStack, CollectingResumesOnlyAfterEnteringTheVolumeAgain) {
    Kitchen k(kitchenScene(5));
    k.step(40);
    k.putInto("HotDog");
    k.step();
    k.joy(1, 0);
    k.step(6);  // 3 units: out of the volume
    k.joy(0, 0);
    k.step(20);
    EXPECT_EQ(k.stack()->currentStack, 0);
    EXPECT_EQ(k.event(), "Idle");
    k.putAt({0, 0, -6});
    k.step();
    k.putInto("HotDog");
    EXPECT_EQ(k.takes(9), (std::vector<int>{9}));
}

TEST(CarryStack, StandingInAStationAfterSteppingOntoItsNeighbourAndBackCollectsFromIt) {
    json scene = kitchenScene(5);
    // A burger station whose volume (x 2.2 to 6.2) the carrier touches from x = 1.8 on.
    scene["objects"].push_back(stationObject("Burger", {4.2f, 0, 0}, "Hamburger", "burger", 3));
    Kitchen k(scene);
    k.step(40);
    k.putInto("HotDog");
    k.step();
    k.joy(1, 0);
    k.step(4);  // onto the burger station's edge, at x = 2
    k.joy(-1, 0);
    k.step(3);  // back to x = 0.5: off the burger station, 1.5 from where it was entered
    k.joy(0, 0);
    std::vector<int> got = k.takes(12);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(k.stack()->stackMeals[0]->_mealType, mc::MoveAbleMeal::MealType::Hotdog);
}

// A wall across the hot-dog station's volume, half a unit ahead of its middle, that the mover's ground
// probe sees as an obstacle.
json kitchenWithCounterWall() {
    json scene = kitchenScene(5);
    component(scene, "Player", "CharacterMover")["groundAndObstacles"] = {6, 8};
    scene["objects"].push_back(json::parse(R"(
      {"name": "CounterWall", "layer": 8, "position": [0, 0, 1.4],
       "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [4, 1, 1.2]}]})"));
    return scene;
}

TEST(CarryStack, PushingTheStickIntoACounterCountsAsStanding) {
    Kitchen k(kitchenWithCounterWall());
    k.step(40);
    k.putInto("HotDog");
    k.joy(0, 1);
    // The first push carries the carrier half a unit, up to the wall, which restarts the countdown; from
    // then on the mover only turns it, and every 9th frame brings an item.
    EXPECT_EQ(k.takes(30), (std::vector<int>{10, 19, 28}));
    EXPECT_NEAR(k.player()->position().z, 0.5f, 1e-4f);
    EXPECT_TRUE(k.get<mc::CharacterMover>("Player")->isMoving());  // the animation still walks
    EXPECT_EQ(k.event(), "Collecting");
    // Letting go changes nothing: it was standing all along, and the next item keeps its beat.
    k.joy(0, 0);
    EXPECT_EQ(k.takes(9), (std::vector<int>{7}));
}

TEST(CarryStack, AFullCarrierStandingInTheVolumeGetsOneNoticeNotOneASecond) {
    struct Case {
        const char* what;
        std::vector<int> walkFrames;  // counted from entering
    } cases[] = {
        {"standing where it filled up", {}},
        // Past the leaving distance and still inside the volume, then standing.
        {"after walking 1.5 units inside", {20, 21, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kitchen k(kitchenScene(1));
        k.step(40);
        k.putInto("HotDog");
        for (int f = 1; f <= 80; ++f) {
            bool walk = std::find(c.walkFrames.begin(), c.walkFrames.end(), f) != c.walkFrames.end();
            k.joy(walk ? 1.0f : 0.0f, 0);
            k.step();
        }
        EXPECT_EQ(k.stack()->currentStack, 1);
        EXPECT_EQ(k.notices(), 1);
        EXPECT_EQ(k.event(), "Idle");
    }
}

TEST(CarryStack, HandFullNoticeTiming) {
    struct Case {
        const char* what;
        int onePlaceStation;  // the station holds one item at a time
        std::vector<int> walkFrames;
        int noticeFrame;  // counted from entering; 0: none within the window
    } cases[] = {
        // The last slot fills in frame 9; the station still has items, so frame 10 shows the notice.
        {"full while the station has items", 0, {}, 10},
        // The station is empty after the take: no notice until the carrier is more than 1 away.
        {"full at an empty station", 1, {11, 12, 13}, 13},
        {"full at an empty station, standing", 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = kitchenScene(1);
        if (c.onePlaceStation) {
            json& st = component(scene, "HotDog", "HotDogCreator");
            st["HotDogPlaces"] = {"HotDog/P0"};
            st["HotDogPlaceInfo"] = {0};
            st["waitingMeals"] = {nullptr};
        }
        Kitchen k(scene);
        k.step(c.onePlaceStation ? 2 : 40);
        k.putInto("HotDog");
        int shown = 0;
        for (int f = 1; f <= 16; ++f) {
            bool walk = std::find(c.walkFrames.begin(), c.walkFrames.end(), f) != c.walkFrames.end();
            k.joy(walk ? 1.0f : 0.0f, 0);
            k.step();
            if (!shown && k.notices() > 0) shown = f;
        }
        EXPECT_EQ(shown, c.noticeFrame);
        EXPECT_LE(k.notices(), 1);
        EXPECT_EQ(k.stack()->currentStack, 1);
    }
}

TEST(CarryStack, EnteringWithAFullStackShowsOneNoticeAtMostOncePerSecond) {
    json scene = kitchenScene(1);
    holdItems(scene, {"hotdog"});
    Kitchen k(scene);
    k.step(2);
    k.putInto("HotDog");
    k.step();
    EXPECT_EQ(k.notices(), 1);
    EXPECT_EQ(k.event(), "Idle");
    // Over the carrier's screen point.
    eng::Vec3 screen = k.world().mainCamera()->WorldToScreenPoint(k.player()->position());
    eng::Vec3 at = k.find("Canvas")->child(0)->position();
    EXPECT_NEAR(at.x, screen.x, 1e-3f);
    EXPECT_NEAR(at.y, screen.y, 1e-3f);

    struct Reentry {
        int framesAway;
        int noticesAfter;
    } steps[] = {{3, 1}, {9, 2}};  // out and back in after 0.5 s, then after more than 1 s
    for (auto s : steps) {
        k.putAt({0, 0, -6});
        k.step(s.framesAway - 1);
        k.putInto("HotDog");
        k.step();
        EXPECT_EQ(k.notices(), s.noticesAfter) << "after " << s.framesAway << " frames away";
    }
    EXPECT_EQ(eng::Haptics::pulses(), 0u);
}

TEST(CarryStack, ASupplyBoxStationKeepsGivingWhereverTheCarrierWalks) {
    Kitchen k(kitchenScene(5));
    k.step(40);
    k.putInto("Boxes");
    k.step();
    EXPECT_EQ(k.event(), "Collecting");
    EXPECT_FALSE(k.barShown());  // no fill bar for boxes
    // Walk away and back and forth, never standing still, far from every volume.
    int f = 0;
    bool full = k.stepUntil(
        [&] {
            ++f;
            k.joy(f <= 8 ? 0.0f : (f / 8 % 2 ? 1.0f : -1.0f), f <= 8 ? -1.0f : 0.0f);
            return k.stack()->currentStack == 5;
        },
        120);
    EXPECT_TRUE(full);
    EXPECT_LT(k.player()->position().z, -3.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(k.stack()->stackMeals[size_t(i)]->_mealType, mc::MoveAbleMeal::MealType::SupplyBox);
    // Full: done as soon as the station has a box again (an empty station only pauses).
    k.joy(0, 0);
    EXPECT_TRUE(k.stepUntil([&] { return k.event() == "Idle"; }, 20));
    EXPECT_EQ(k.stack()->currentStack, 5);
    EXPECT_EQ(k.notices(), 1);
}

TEST(CarryStack, ASupplyBoxStationStopsGivingWhenAnotherVolumeIsEntered) {
    Kitchen k(kitchenScene(5));
    k.step(40);
    k.putInto("Boxes");
    k.step(10);
    ASSERT_EQ(k.stack()->currentStack, 1);
    k.putInto("Counter");
    k.step(30);
    EXPECT_EQ(k.event(), "Giving");
    EXPECT_EQ(k.stack()->currentStack, 1);
}

TEST(CarryStack, ServesTheTopmostMealOfTheRightKindAndCompacts) {
    json scene = kitchenScene(5);
    holdItems(scene, {"hotdog", "pizza", "hotdog"});
    Kitchen k(scene, 1.0f / 64);
    auto held = [&](int i) { return k.stack()->stackMeals[size_t(i)].get(); };
    mc::MoveAbleMeal* bottom = held(0);
    mc::MoveAbleMeal* pizza = held(1);
    mc::MoveAbleMeal* top = held(2);
    k.step();
    k.putInto("Counter");
    // The giving countdown of 0.1 s runs out after 7 frames of 1/64 s; the 8th serves.
    EXPECT_EQ(k.takes(8), (std::vector<int>{8}));
    EXPECT_EQ(held(2), nullptr);
    EXPECT_EQ(held(0), bottom);
    EXPECT_EQ(countLog("This is not true meal"), 0);
    EXPECT_EQ(top->holder(), k.find("Counter/Plate"));

    EXPECT_EQ(k.takes(8), (std::vector<int>{8}));
    EXPECT_EQ(countLog("This is not true meal"), 1);
    EXPECT_EQ(k.stack()->currentStack, 1);
    EXPECT_EQ(held(0), pizza);
    EXPECT_EQ(held(1), nullptr);
    EXPECT_EQ(pizza->holder(), k.find("Player/Back/S0"));
    EXPECT_FLOAT_EQ(pizza->upDownPower, 0.0f);  // slid down: flies flat from now on
    EXPECT_EQ(bottom->holder(), k.find("Counter/Plate"));
    EXPECT_EQ(k.get<mc::ServingCounter>("Counter")->mealsServed, 2);

    // Nothing of the kind left: every attempt logs the pizza and serves nothing.
    k.step(16);
    EXPECT_EQ(countLog("This is not true meal"), 3);
    EXPECT_EQ(k.stack()->currentStack, 1);
    EXPECT_EQ(k.get<mc::ServingCounter>("Counter")->mealsServed, 2);
    // A pulse per meal served and per serving attempt.
    EXPECT_EQ(eng::Haptics::pulses(), 2u + 4u);
}

TEST(CarryStack, AServedMealIsDestroyedTwoTenthsBeforeTheEatingTimeEnds) {
    json scene = kitchenScene(5);
    holdItems(scene, {"hotdog"});
    component(scene, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {2};
    Kitchen k(scene, 1.0f / 64);
    eng::ObjRef meal(k.stack()->stackMeals[0]->gameObject());
    k.step();
    k.putInto("Counter");
    ASSERT_EQ(k.takes(8), (std::vector<int>{8}));
    k.step(int(1.75f * 64));
    EXPECT_TRUE(meal);
    EXPECT_EQ(meal->parent(), k.find("Counter/Plate"));
    k.step(int(0.1f * 64));
    EXPECT_FALSE(meal);
}

TEST(CarryStack, LeavingATableByDistanceEndsServing) {
    json scene = kitchenScene(5);
    holdItems(scene, {"pizza"});
    Kitchen k(scene);
    k.step();
    k.putInto("Counter");
    k.step(2);
    EXPECT_EQ(k.event(), "Giving");
    k.putAt(k.find("Counter")->position() + eng::Vec3(0, 0, 1.9f));  // inside the volume, 1.9 away
    k.step(2);
    EXPECT_EQ(k.event(), "Giving");
    k.putAt(k.find("Counter")->position() + eng::Vec3(3.1f, 0, 0));
    k.step();
    EXPECT_EQ(k.event(), "Idle");
}

TEST(CarryStack, StocksAContainerUntilItReportsFull) {
    json scene = kitchenScene(5);
    holdItems(scene, {"supplybox", "supplybox", "supplybox"});
    component(scene, "Container", "SupplyBoxContainer")["boxPlaces"] = {"Container/C0", "Container/C1",
                                                                        "Container/C2"};
    Kitchen k(scene);
    auto* box = k.get<mc::SupplyBoxContainer>("Container");
    mc::MoveAbleMeal* top = k.stack()->stackMeals[2].get();
    mc::MoveAbleMeal* middle = k.stack()->stackMeals[1].get();
    k.step();
    k.putInto("Container");
    // 0.5 s of countdown in frames of 0.125 s: the 5th frame stocks, then every 5th.
    EXPECT_EQ(k.takes(12), (std::vector<int>{5, 10}));
    EXPECT_EQ(k.event(), "Idle");
    EXPECT_EQ(box->BoxCount, 2);
    ASSERT_EQ(box->Boxes.size(), 2u);
    EXPECT_EQ(box->Boxes[0].get(), top->gameObject());
    EXPECT_EQ(box->Boxes[1].get(), middle->gameObject());
    EXPECT_EQ(top->holder(), k.find("Container/C0"));
    EXPECT_EQ(middle->holder(), k.find("Container/C1"));
    // The carrier holds the container by its contract only; the dump still names it by its path.
    EXPECT_EQ(k.fields("Player", "CharacterStackManager")["_currentSupplyBoxContainer"], "Container");
    EXPECT_EQ(k.stack()->currentStack, 1);
    EXPECT_EQ(countLog("This is not true meal"), 0);
    EXPECT_EQ(eng::Haptics::pulses(), 0u);
}

TEST(CarryStack, AFullContainerIsNotStocked) {
    json scene = kitchenScene(5);
    holdItems(scene, {"supplybox"});
    component(scene, "Container", "SupplyBoxContainer")["boxPlaces"] = {"Container/C0"};
    Kitchen k(scene);
    k.step();
    k.putInto("Container");
    k.step(20);
    EXPECT_EQ(k.event(), "Idle");
    EXPECT_EQ(k.stack()->currentStack, 1);
    EXPECT_EQ(k.get<mc::SupplyBoxContainer>("Container")->BoxCount, 0);
}

TEST(CarryStack, ABotFillsItsStackSilently) {
    json scene = kitchenScene(5);
    component(scene, "Player", "CharacterStackManager")["RealPlayer"] = false;
    Kitchen k(scene);
    k.stack()->TotalStack(2);  // as a waiter bot writes its capacity
    k.step(40);
    k.putInto("HotDog");
    k.step(40);
    EXPECT_EQ(k.stack()->currentStack, 2);
    EXPECT_EQ(k.event(), "Idle");
    EXPECT_EQ(k.notices(), 0);
    EXPECT_EQ(eng::Haptics::pulses(), 0u);
}

}  // namespace
