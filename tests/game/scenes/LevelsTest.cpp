// The two levels of the build as a returning player finds them: the game's own content, started on a record
// that has bought some of it already.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "support/SceneFixture.h"

namespace fs = std::filesystem;

namespace {

// `paid` tables (by their number in the record) bought, `hired` bots of the first level hired.
struct Level : mctest::SceneFixture {
    Level(const std::string& scene, const std::vector<int>& paid, int hired)
        : SceneFixture(scene, 1.0f / 60, [&](const fs::path&) {
              mctest::saveRecord([&](mc::SaveLoadSystem& r) {
                  for (int t : paid) r.TableUnlock[size_t(t)] = 1;
                  r.upgrades[0] = hired;
                  r.upgrades2[0] = 1;  // the free carry level, so every row takes presses
                  r.TotalMoney = 100000;
              });
          }) {
        // Each bought table shows the next spot, whose own start shows its table, all within the first frame:
        // a returning player never sees the court fill up table by table.
        step();
    }
    bool shown(const std::string& path) { return mctest::shownAt(world(), path); }
    std::string text(const std::string& path) { return mctest::textAt(world(), path); }
};

TEST(Levels, TheFirstLevelShowsWhatWasBoughtAndTheNextSpotOnly) {
    Level l("level-1", {1, 2, 3, 4, 5, 6, 7}, 1);
    for (int t = 0; t <= 7; ++t)
        EXPECT_TRUE(l.shown(t == 0 ? "Table0" : "Open" + std::to_string(t) + "/Table" + std::to_string(t)))
            << t;
    EXPECT_TRUE(l.shown("Open7/Unlock8/Marker")) << "the next table's spot";
    EXPECT_FALSE(l.shown("Open8")) << "table 8 waits for its spot";
    EXPECT_FALSE(l.shown("Open8/Unlock9")) << "and the spot after it with it";
    EXPECT_FALSE(l.shown("Open6/Unlock7/Marker")) << "a bought spot hides its price";
    EXPECT_TRUE(l.shown("Bot0/Body")) << "the bot hired earlier is back at work";
    // One hire made and table 5 bought: the second hire is on sale.
    EXPECT_EQ(l.text("StaffUpgradeCanvas/Panel/R0/Buy/Price"), "$1600");
    EXPECT_FALSE(l.shown("Exit")) << "the way on is bought like a table";
    EXPECT_FALSE(l.shown("Open19/ExitUnlock")) << "and only once every table is";
    // Table 5 bought: the burger station came with it; no pizza table yet, no pizza station nor its boxes.
    EXPECT_TRUE(l.shown("HotDogStation"));
    EXPECT_TRUE(l.shown("Open5/BurgerStation"));
    EXPECT_TRUE(l.shown("Open5/BurgerTruck"));
    EXPECT_FALSE(l.shown("Open10/PizzaStation"));
    EXPECT_FALSE(l.shown("Open10/SupplyStation"));
}

TEST(Levels, AReturningPlayersTablesBringTheirStationsAtTheStart) {
    std::vector<int> paid;
    for (int t = 1; t <= 12; ++t) paid.push_back(t);
    Level l("level-1", paid, 2);
    for (const char* s :
         {"HotDogStation", "Open5/BurgerStation", "Open10/PizzaStation", "Open10/SupplyStation",
          "Open10/PizzaBoxes", "Open2/HotDogTruck", "Open5/BurgerTruck"})
        EXPECT_TRUE(l.shown(s)) << s;
    EXPECT_FALSE(l.shown("Open15/ChickenStation"));
    // The hired burger bot's station is there to fetch from.
    EXPECT_TRUE(l.shown("Bot1/Body"));
    for (const auto& c : l.world().cues())
        EXPECT_STRNE(c.name, "reveal") << "what a returning player had is laid out, not revealed";
}

// The second level is a place of its own, its kitchen along a side wall: its cook starts beside the hot-dog
// counter and faces it there too, and its court too shows only what its tables order.
TEST(Levels, TheSecondLevelStartsFacingItsHotDogCounterWithOnlyWhatItsFirstTableOrders) {
    Level l("level-2", {}, 0);
    eng::World& w = l.world();
    EXPECT_TRUE(l.shown("HotDogStation"));
    EXPECT_TRUE(l.shown("HotDogTruck")) << "a returning player's line is there from the start";
    for (const char* s :
         {"Open25/BurgerStation", "Open30/PizzaStation", "Open30/SupplyStation", "Open30/PizzaBoxes",
          "Open35/ChickenStation", "Open35/ChickenBoxes", "Open30/PizzaTruck", "Open39/ExitUnlock"})
        EXPECT_FALSE(l.shown(s)) << s;
    eng::Object* cook = w.find("Player");
    eng::Vec3 toCounter = w.find("HotDogStation")->position() - cook->position();
    toCounter.y = 0;
    EXPECT_LT(glm::length(toCounter), 2.2f);
    EXPECT_GT(glm::dot(cook->rotation() * eng::Vec3(0, 0, 1), glm::normalize(toCounter)), 0.99f);
    EXPECT_LT(std::abs(toCounter.z), 0.01f) << "the counters face into the court from the left wall";
}

// Twenty spots deep, the court's chain of starts once ran past the rounds of one frame.
TEST(Levels, TheLastTableBringsTheExitsSpot) {
    std::vector<int> paid;
    for (int t = 1; t <= 19; ++t) paid.push_back(t);
    Level l("level-1", paid, 0);
    EXPECT_TRUE(l.shown("Open19/ExitUnlock/Marker"));
    EXPECT_FALSE(l.shown("Exit"));
    EXPECT_TRUE(l.shown("Open15/ChickenStation"));
}

// Bought in play, a table's station appears with a flourish of its own where it stands, beside the spot's.
TEST(Levels, BuyingTheFirstBurgerTableRevealsTheBurgerStationAndItsTruck) {
    Level l("level-1", {1, 2, 3, 4}, 0);
    eng::World& w = l.world();
    ASSERT_FALSE(l.shown("Open5/BurgerStation"));
    w.find("Player")->setPosition(w.find("Open4/Unlock5")->position());
    std::vector<eng::Vec3> reveals;
    for (int f = 0; f < 60 * 20 && !l.shown("Open5"); ++f) {
        l.step();
        for (const auto& c : w.cues())
            if (std::string(c.name) == "reveal") reveals.push_back(c.pos);
    }
    ASSERT_TRUE(l.shown("Open5/BurgerStation"));
    ASSERT_EQ(reveals.size(), 2u) << "the station and the truck";
    std::vector<eng::Vec3> expected = {w.find("Open5/BurgerStation")->position(),
                                       w.find("Open5/BurgerTruck")->position()};
    for (const eng::Vec3& e : expected)
        EXPECT_TRUE(std::any_of(reveals.begin(), reveals.end(),
                                [&](const eng::Vec3& r) { return glm::distance(r, e) < 1e-3f; }));
}

TEST(Levels, TheSecondLevelKeepsItsOwnTablesHiresAndPricesButThePlayersCarryLevel) {
    // What the first level bought leaves the second one's block alone.
    Level l("level-2", {1, 2, 3, 4, 5, 6, 7, 40}, 2);
    EXPECT_TRUE(l.shown("Table20"));
    EXPECT_TRUE(l.shown("Unlock21/Marker"));
    EXPECT_EQ(l.text("Unlock21/Marker/Label/Face/Text"), "$1000");
    EXPECT_FALSE(l.shown("Open21"));
    EXPECT_FALSE(l.shown("Bot0/Body")) << "the first level's hires stay there";
    EXPECT_EQ(l.text("StaffUpgradeCanvas/Panel/R0/Buy/Price"), "$3000");
    // Rows 0 and 1 are the player's own: the carry level bought in the first level holds here.
    EXPECT_EQ(l.text("RestaurantUpgradeCanvas/Panel/R0/Buy/Price"), "$250");
    EXPECT_EQ(l.world().find("TutorialArrows"), nullptr);
    EXPECT_FALSE(l.shown("Exit"));
}

}  // namespace
