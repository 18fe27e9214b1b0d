/*
 * Steps a test kitchen in frames of 0.125 s and checks when a food station cooks, which place an
 * item lands on or leaves from, and how supply boxes are used up. A station's state is read from
 * two parallel lists, the place info (1 taken, 0 free) and the waiting meals. cookLog turns
 * changes of the first into a frame-by-frame record, while Supplied has the player carry boxes to
 * the container so that the pizza station can cook from them. The container tests then drive its
 * box count and box list directly.
 */
#include <gtest/gtest.h>

#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/player/CharacterStackManager.h"
#include "game/support/KitchenScene.h"

using namespace gametest;
using MealType = mc::MoveAbleMeal::MealType;

namespace {

// Frames (from 1) in which the station's place info changed, with the info after the change.
std::vector<std::pair<int, std::vector<int>>> cookLog(GameFixture& g, mc::HotDogCreator* st, int frames) {
    std::vector<std::pair<int, std::vector<int>>> out;
    // Copied before the first step, so an item cooked in frame 1 already shows up as a change.
    // Changes within one frame give a single entry.
    std::vector<int> before = st->HotDogPlaceInfo;
    for (int f = 1; f <= frames; ++f) {
        g.step();
        if (st->HotDogPlaceInfo != before) out.push_back({f, st->HotDogPlaceInfo});
        before = st->HotDogPlaceInfo;
    }
    return out;
}

TEST(FoodStation, CooksOnItsBeatOntoTheLowestFreePlace) {
    struct Case {
        float multiply;
        // At speed 1 the 2 s countdown takes 2 / 0.125 = 16 frames: cooked in frame 1, at zero in
        // frame 17, cooked again in 18, then 35. At speed 2 it takes 8 frames, giving 1, 10 and
        // 19. The step 0.125 is exact in binary, so no rounding shifts these frames.
        std::vector<int> frames;  // cook frames with frames of 0.125 s
    } cases[] = {
        {1, {1, 18, 35}},  // 2 s of countdown, then the frame that finds it at or below 0
        {2, {1, 10, 19}},  // twice as fast: 1 s
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.multiply);
        json scene = kitchenScene();
        component(scene, "HotDog", "HotDogCreator")["collectSpeedMultiply"] = c.multiply;
        GameFixture g(scene, 0.125f, kitchenTemplates());
        auto* st = g.get<mc::HotDogCreator>("HotDog");
        // 80 frames run far past the third item (frame 35 at the latest), so a fourth one would be
        // recorded and fail the size check.
        auto log = cookLog(g, st, 80);
        ASSERT_EQ(log.size(), 3u);  // then full: nothing more until an item is taken
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(log[i].first, c.frames[i]);
            // Places fill from the front: after the second item (i = 1) the expected info is {1,
            // 1, 0}.
            std::vector<int> expect(3, 0);
            for (size_t j = 0; j <= i; ++j) expect[j] = 1;
            EXPECT_EQ(log[i].second, expect);
        }
        for (int i = 0; i < 3; ++i) {
            mc::MoveAbleMeal* m = st->waitingMeals[size_t(i)].get();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->gameObject()->parent(), g.find("HotDog/P" + std::to_string(i)));
            EXPECT_EQ(m->_mealType, MealType::Hotdog);
        }
    }
}

TEST(FoodStation, FillsTheGapFirstAndHandsOverTheLowestItem) {
    json scene = kitchenScene();
    json& hd = object(scene, "HotDog");
    hd["children"][0]["children"] = json::array({{{"name", "A"}, {"template", "hotdog"}}});
    hd["children"][2]["children"] = json::array({{{"name", "B"}, {"template", "hotdog"}}});
    json& st = component(scene, "HotDog", "HotDogCreator");
    // The info, the waiting meals and the items parented under P0 and P2 have to agree, since the
    // station starts from this state. Only place 1 is free.
    st["HotDogPlaceInfo"] = {1, 0, 1};
    st["waitingMeals"] = {"HotDog/P0/A", nullptr, "HotDog/P2/B"};
    GameFixture g(scene, 0.125f, kitchenTemplates());
    auto* station = g.get<mc::HotDogCreator>("HotDog");
    g.step();
    EXPECT_EQ(station->HotDogPlaceInfo, (std::vector<int>{1, 1, 1}));
    mc::MoveAbleMeal* cooked = station->waitingMeals[1].get();
    ASSERT_NE(cooked, nullptr);
    EXPECT_TRUE(cooked->isMoving());
    EXPECT_TRUE(station->IsThereMealAvaible());  // a place counts from the moment its item flies there

    auto* carrier = g.get<mc::CharacterStackManager>("Player");
    // No frame is stepped between the two handovers, so place 0 is not refilled and the cooked
    // item is still in the air. That makes place 1 the lowest taken place for the second call.
    station->giveOnetoPlayer(carrier, 0, g.find("Player/Back/S0"));
    EXPECT_EQ(carrier->currentStack, 1);
    EXPECT_EQ(carrier->stackMeals[0]->gameObject()->name, "A");
    EXPECT_EQ(station->HotDogPlaceInfo, (std::vector<int>{0, 1, 1}));
    // Taken while still flying to its place: it turns to the carrier from where it is.
    station->giveOnetoPlayer(carrier, 1, g.find("Player/Back/S1"));
    EXPECT_EQ(carrier->stackMeals[1].get(), cooked);
    EXPECT_EQ(cooked->holder(), g.find("Player/Back/S1"));
}

TEST(FoodStation, MealIndexFollowsTheDisplayOrder) {
    struct Case {
        MealType type;
        int index;
    } cases[] = {{MealType::Hotdog, 0},
                 {MealType::Hamburger, 1},
                 {MealType::Pizza, 2},
                 {MealType::KFC, 3},
                 {MealType::SupplyBox, 4}};
    GameFixture g(kitchenScene(), 0.125f, kitchenTemplates());
    auto* st = g.get<mc::HotDogCreator>("HotDog");
    for (auto c : cases) {
        // Changing the type on a live station is enough, as the index follows the current type.
        st->_mealType = c.type;
        EXPECT_EQ(st->MealIndex(), c.index) << int(c.type);
    }
}

// The test kitchen's carrier holding `boxes` supply boxes stocks the container (4 places), then the pizza
// station cooks from it.
struct Supplied : GameFixture {
    // Use at most 3 boxes: a container with 4 places is full at 3, and the rest would stay with
    // the player.
    explicit Supplied(int boxes, int perBox = 3)
        : GameFixture(scene(boxes, perBox), 0.125f, kitchenTemplates()) {
        step();
        find("Player")->setPosition(find("Container")->position());
        // Five frames, 0.625 s, per box for the handover; with 0 boxes nothing more is stepped.
        step(5 * boxes);
    }
    // Static because it runs to build the base class's argument, before the fixture itself exists.
    static json scene(int boxes, int perBox) {
        json s = kitchenScene();
        holdItems(s, std::vector<std::string>(size_t(boxes), "supplybox"));
        component(s, "Pizza", "HotDogCreator")["perBoxMealCount"] = perBox;
        return s;
    }
    mc::SupplyBoxContainer* container() { return get<mc::SupplyBoxContainer>("Container"); }
    mc::HotDogCreator* pizza() { return get<mc::HotDogCreator>("Pizza"); }
    // Adds up the taken places, which equals the number cooked only as long as nobody takes an
    // item away.
    int cooked() {
        int n = 0;
        for (int v : pizza()->HotDogPlaceInfo) n += v;
        return n;
    }
};

TEST(FoodStation, EachBoxYieldsPerBoxMealCountItemsAndCookingStopsWhenEmpty) {
    struct Case {
        int boxes, perBox, items;
    } cases[] = {{2, 3, 6}, {2, 1, 2}, {3, 2, 6}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxes << " boxes, " << c.perBox << " per box");
        Supplied s(c.boxes, c.perBox);
        ASSERT_EQ(s.container()->BoxCount, c.boxes);
        // References are copied because the container's own list shrinks; a reference tests false
        // once its object is destroyed.
        std::vector<eng::ObjRef> boxes(s.container()->Boxes.begin(), s.container()->Boxes.end());
        std::vector<int> deletedAfter;  // items cooked when each "Box Deleted" came
        int logged = 0;
        for (int f = 0; f < 200; ++f) {
            s.step();
            // The log count is cumulative, so a rise means a box was deleted in this frame. One
            // entry is recorded per frame, which relies on two boxes not going in the same frame.
            if (countLog("Box Deleted") > logged) {
                logged = countLog("Box Deleted");
                deletedAfter.push_back(s.cooked());
                // Last in, first out: the newest box goes first.
                EXPECT_FALSE(boxes[boxes.size() - size_t(logged)]);
                if (size_t(logged) < boxes.size()) EXPECT_TRUE(boxes[0]);
            }
        }
        EXPECT_EQ(s.cooked(), c.items);
        std::vector<int> expect;
        // A box goes in the frame that cooks its last item: 3 boxes of 2 give 2, 4, 6.
        for (int b = 1; b <= c.boxes; ++b) expect.push_back(b * c.perBox);
        EXPECT_EQ(deletedAfter, expect);
        EXPECT_EQ(s.container()->BoxCount, 0);
        EXPECT_TRUE(s.container()->Boxes.empty());
    }
}

TEST(FoodStation, ABoxStillFlyingInCanBeUsedUp) {
    Supplied s(0, 1);
    auto* c = s.container();
    // One box stocked by hand this frame, still in the air when the station's next attempt comes.
    auto* box = s.world().Instantiate(s.world().find("Boxes")->GetComponent<mc::HotDogCreator>()->HotDog,
                                      eng::Vec3(-30, 0, 0), eng::Quat(1, 0, 0, 0));
    auto* meal = box->GetComponent<mc::MoveAbleMeal>();
    // Slow enough, starting from x = -30, to stay in flight during the 20 frames below.
    meal->MoveSpeed = 0.01f;
    meal->StartMove(c->EmptyPlace(), mc::MoveAbleMeal::moveEvent::ToSupplyContainer, false, c);
    // Raised after EmptyPlace was asked, because that place is picked by the count: 0 gives C0,
    // while 1 would already give C1.
    c->BoxCount += 1;
    eng::ObjRef ref(box);
    s.step(20);
    EXPECT_EQ(countLog("Box Deleted"), 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(s.cooked(), 1);
}

TEST(SupplyBoxContainer, TakesOneBoxFewerThanItHasPlaces) {
    struct Case {
        int places;
        // One entry per place, so the highest count tried is places - 1 and EmptyPlace stays
        // within the list. With a single place the container is full at 0 and takes no box.
        std::vector<bool> fullAtCount;  // BoxCapacityFull for BoxCount 0, 1, 2, …
    } cases[] = {{4, {false, false, false, true}}, {1, {true}}, {2, {false, true}}};
    for (const auto& c : cases) {
        json scene = kitchenScene();
        json places = json::array();
        for (int i = 0; i < c.places; ++i) places.push_back("Container/C" + std::to_string(i));
        component(scene, "Container", "SupplyBoxContainer")["boxPlaces"] = places;
        GameFixture g(scene, 0.125f, kitchenTemplates());
        auto* box = g.get<mc::SupplyBoxContainer>("Container");
        for (size_t n = 0; n < c.fullAtCount.size(); ++n) {
            // Only the count is set, not the box list, so the three answers below depend on the
            // count.
            box->BoxCount = int(n);
            EXPECT_EQ(box->BoxCapacityFull(), c.fullAtCount[n]) << c.places << " places, " << n << " boxes";
            EXPECT_EQ(box->IsThereBox(), n > 0);
            EXPECT_EQ(box->EmptyPlace(), g.find("Container/C" + std::to_string(n)));
        }
    }
}

TEST(SupplyBoxContainer, TheNextBoxTakesThePlaceOfTheOneUsedUp) {
    json scene = kitchenScene();
    holdItems(scene, {"supplybox", "supplybox", "supplybox", "supplybox"});
    GameFixture g(scene, 0.125f, kitchenTemplates());
    auto* box = g.get<mc::SupplyBoxContainer>("Container");
    g.step();
    g.find("Player")->setPosition(g.find("Container")->position());
    g.step(20);  // three boxes stocked and landed, then full
    ASSERT_EQ(box->BoxCount, 3);
    eng::ObjRef third(box->Boxes[2].get());
    EXPECT_EQ(third->parent(), g.find("Container/C2"));
    box->DeleteOneBox();
    EXPECT_EQ(box->BoxCount, 2);
    // The deleted box is checked after a frame has passed, whereas the count drops within the
    // call.
    g.step();
    EXPECT_FALSE(third);
    EXPECT_EQ(box->EmptyPlace(), g.find("Container/C2"));
    box->Boxes.clear();
    // The count is still 2 here, so it is the empty list, not a zero count, that makes the call do
    // nothing.
    box->DeleteOneBox();  // an empty list changes nothing
    EXPECT_EQ(box->BoxCount, 2);
}

}  // namespace
