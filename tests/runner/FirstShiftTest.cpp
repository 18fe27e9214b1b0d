// A new player's first shift in the first level, as tests/game/fixtures/level-1-play.jsonl plays it: the
// tutorial's arrows through the first table bought, the restaurant station, a hire, every other table in
// turn, and the exit into the second level. The development key C stands in for what the rest of the level
// would earn. scripts/content/levels.py prints when each step of the walk is done; the times below follow it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "runner/DemoRun.h"
#include "support/TempDir.h"

namespace {

using demorun::find;
using eng::json;

const char* kWalk = MC_SOURCE_DIR "/tests/game/fixtures/level-1-play.jsonl";

json play(const testsupport::TempDir& tmp, double seconds) {
    bool ran = false;
    json d = demorun::playScripted(tmp, "level-1", kWalk, seconds, &ran);
    EXPECT_TRUE(ran);
    return d;
}

TEST(FirstShift, ANewPlayerBuysATableWithinAMinuteThenAnUpgradeAHireAndTheWayOn) {
    testsupport::TempDir tmp("firstshift");
    // Served table 0, took the starting money and bought table 1: well within the first minute.
    json early = play(tmp, 40);
    ASSERT_EQ(early["flow"]["scene"], "level-1");
    EXPECT_GE(early["flow"]["tutorial"]["stage"], 4);
    EXPECT_EQ(early["record"]["TableUnlock"][1], 1);
    EXPECT_EQ(early["record"]["TableUnlock"][2], -1);

    // The tutorial ends at the restaurant station: the free carry level and a collecting-speed level bought,
    // then the first bot hired at the staff station.
    json mid = play(tmp, 78);
    ASSERT_EQ(mid["flow"]["scene"], "level-1");
    EXPECT_EQ(mid["record"]["CurrentTutorialStage"], 7);
    EXPECT_EQ(mid["record"]["upgrades2"][0], 1);
    EXPECT_EQ(mid["record"]["upgrades2"][1], 1);
    EXPECT_EQ(mid["record"]["upgrades"][0], 1);
    bool hired = false;
    for (auto& l : mid["log"]) hired |= l == "AIEnabled";
    EXPECT_TRUE(hired);

    // The exit is bought like a table, and walking into it leads to the second level.
    json end = play(tmp, 208);
    EXPECT_EQ(end["flow"]["scene"], "level-2");
    EXPECT_EQ(end["flow"]["buildIndex"], 1);
    EXPECT_EQ(end["record"]["TableUnlock"][40], 1);
    EXPECT_FALSE(end["flow"]["loading"]["shown"]);
    EXPECT_EQ(find(end["objects"], "TutorialArrows"), nullptr);
    // The second level starts on its own block: its first table, no hire, its first spot's price.
    EXPECT_NE(find(end["objects"], "Table20"), nullptr);
    EXPECT_EQ(end["record"]["upgrades"][10], 0);
    EXPECT_EQ(end["money"]["wallet"], end["record"]["TotalMoney"]);
}

bool shown(const json& dump, const std::string& path) {
    const json* o = find(dump["objects"], path);
    return o && (*o)["active"].get<bool>();
}

// The meals of the stations shown, and how many containers and truck lines are.
struct Kitchen {
    std::set<std::string> stations;
    int containers = 0, trucks = 0;
};
Kitchen kitchenShown(const json& dump) {
    Kitchen k;
    for (const json& o : dump["objects"]) {
        if (!o["active"].get<bool>()) continue;
        if (const json* s = demorun::component(o, "HotDogCreator"))
            k.stations.insert((*s)["fields"]["_mealType"]);
        k.containers += demorun::component(o, "SupplyBoxContainer") != nullptr;
        k.trucks += demorun::component(o, "HotDogQueuManager") != nullptr;
    }
    return k;
}

float flat(const json& a, const json& b) {
    return std::hypot(a[0].get<float>() - b[0].get<float>(), a[2].get<float>() - b[2].get<float>());
}

TEST(FirstShift, AtTheStartOnlyTheHotDogStationIsShownAndTheCookStandsBelowItFacingIt) {
    testsupport::TempDir tmp("firstshift-start");
    json start = play(tmp, 0.4);  // before the first push
    Kitchen k = kitchenShown(start);
    EXPECT_EQ(k.stations, std::set<std::string>{"Hotdog"}) << "nothing cooks what no one orders";
    EXPECT_EQ(k.containers, 0);
    EXPECT_EQ(k.trucks, 0) << "a truck line would eat from the counter the tutorial points at";
    EXPECT_TRUE(shown(start, "Menu0"));
    for (const char* hidden :
         {"Open5/BurgerStation", "Open5/Menu1", "Open10/PizzaStation", "Open10/SupplyStation",
          "Open10/PizzaBoxes", "Open15/ChickenStation", "Open2/HotDogTruck"})
        EXPECT_FALSE(shown(start, hidden)) << hidden;
    // A step below the counter's middle, facing it: the first push up is the right move.
    const json& cook = *find(start["objects"], "Player");
    const json& counter = *find(start["objects"], "HotDogStation");
    EXPECT_LT(flat(cook["position"], counter["position"]), 2.6f);
    EXPECT_NEAR(cook["position"][0].get<float>(), counter["position"][0].get<float>(), 0.01f);
    float yaw = std::fmod(cook["rotation"][1].get<float>() + 180.0f, 360.0f) - 180.0f;
    EXPECT_NEAR(yaw, 0.0f, 1.0f) << "faces +z, the back wall's counters";
    EXPECT_EQ(start["flow"]["tutorial"]["stage"], 0) << "and the tutorial's first arrow is still to reach";
}

TEST(FirstShift, EachMealsStationComesWithTheFirstTableThatWantsIt) {
    testsupport::TempDir tmp("firstshift-reveal");
    // Table 4 bought, table 5's spot shown: burgers are still nobody's order.
    json before = play(tmp, 92);
    ASSERT_EQ(before["record"]["TableUnlock"][4], 1);
    ASSERT_EQ(before["record"]["TableUnlock"][5], -1);
    EXPECT_TRUE(shown(before, "Open4/Unlock5/Marker"));
    EXPECT_EQ(kitchenShown(before).stations, std::set<std::string>{"Hotdog"});
    EXPECT_TRUE(shown(before, "Open2/HotDogTruck"))
        << "the hot-dog line came with the first table after the tutorial";
    EXPECT_FALSE(shown(before, "Open5/BurgerTruck"));

    // The first burger table brings the burger station, its board and the burger truck; pizza waits.
    json after = play(tmp, 99.5);
    ASSERT_EQ(after["record"]["TableUnlock"][5], 1);
    EXPECT_EQ(kitchenShown(after).stations, (std::set<std::string>{"Hotdog", "Hamburger"}));
    for (const char* path :
         {"Open5/BurgerStation", "Open5/Menu1", "Open5/BurgerTruck", "Open5/BurgerTruckPile"})
        EXPECT_TRUE(shown(after, path)) << path;
    for (const char* path : {"Open10/PizzaStation", "Open10/SupplyStation", "Open10/PizzaBoxes"})
        EXPECT_FALSE(shown(after, path)) << path;

    // The first pizza table brings the pizza station with the boxes it cooks from.
    json pizza = play(tmp, 123.5);
    ASSERT_EQ(pizza["record"]["TableUnlock"][10], 1);
    Kitchen k = kitchenShown(pizza);
    EXPECT_EQ(k.stations, (std::set<std::string>{"Hotdog", "Hamburger", "Pizza", "SupplyBox"}));
    EXPECT_EQ(k.containers, 1);
}

TEST(FirstShift, TheExitsSpotShowsOnlyOnceTheLastTableIsBought) {
    testsupport::TempDir tmp("firstshift-exit");
    // Every table but the last bought and the exit's price in hand: saving up no longer skips the level.
    json saved = play(tmp, 170);
    ASSERT_EQ(saved["record"]["TableUnlock"][18], 1);
    ASSERT_EQ(saved["record"]["TableUnlock"][19], -1);
    const auto price = [&](const char* spot) {
        return (*demorun::component(*find(saved["objects"], spot), "TableUnlock"))["fields"]["moneyToUnlock"].get<int>();
    };
    EXPECT_GE(saved["money"]["wallet"].get<int>(), price("Open19/ExitUnlock"));
    EXPECT_FALSE(shown(saved, "Open19/ExitUnlock"));
    EXPECT_FALSE(shown(saved, "Exit"));

    json last = play(tmp, 178);
    ASSERT_EQ(last["record"]["TableUnlock"][19], 1);
    EXPECT_TRUE(shown(last, "Open19/ExitUnlock/Marker"));
    EXPECT_FALSE(shown(last, "Exit")) << "still bought like a table";
    EXPECT_EQ(last["record"]["TableUnlock"][40], -1);
}

}  // namespace
