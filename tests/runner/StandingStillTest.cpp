// Standing still in the first level, as a new player does it in the first minute, on the level's own
// counters and pads (scripted walks in tests/game/fixtures): standing on a station's pad fills the stack
// however the player got there, and standing on the restaurant station's pad opens its canvas.
//   level-1-counter-slide.jsonl: up the left end of the hot-dog counter, onto its pad (stepping in there),
//     then along the counter to the pad's middle, more than 1 unit on, and stand.
//   level-1-counter-push.jsonl: from where the cook starts, below the middle of the hot-dog counter, up
//     and keep pushing the stick into it.
//   level-1-restaurant-pad.jsonl: aside, down onto the restaurant station's pad at its edge, on to its
//     middle, stand, and tap the free carry level.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/Debug.h"
#include "engine/Math.h"
#include "runner/DemoRun.h"
#include "runner/SimCommand.h"
#include "support/TempDir.h"

namespace {

using demorun::component;
using demorun::find;
using demorun::runTool;
using eng::json;

json standingRun(const testsupport::TempDir& tmp, const std::string& script, const std::string& seconds) {
    std::string dumpFile = (tmp.path / (script + seconds + ".json")).string();
    eng::Debug::clear();
    EXPECT_EQ(runTool(mc::runSimCommand, {"sim", "--scene", "level-1", "--seconds", seconds, "--input",
                                          MC_SOURCE_DIR "/tests/game/fixtures/" + script + ".jsonl", "--dump",
                                          dumpFile, "--data-dir", (tmp.path / (script + seconds)).string()}),
              0);
    return json::parse(std::ifstream(dumpFile));
}

const json& fieldsIn(const json& dump, const std::string& path, const std::string& type) {
    static const json none;
    const json* o = find(dump["objects"], path);
    const json* c = o ? component(*o, type) : nullptr;
    return c ? (*c)["fields"] : none;
}

eng::Vec3 vec(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }
eng::Vec3 positionOf(const json& dump, const std::string& path) {
    return vec((*find(dump["objects"], path))["position"]);
}

// The player's stack holds `n` hot dogs.
void holdsHotDogs(const json& dump, int n) {
    const json& stack = fieldsIn(dump, "Player", "CharacterStackManager");
    EXPECT_EQ(stack["currentStack"], n);
    for (int i = 0; i < n; ++i) {
        const json& meal = stack["stackMeals"][size_t(i)];
        ASSERT_TRUE(meal.is_string()) << "slot " << i;
        EXPECT_EQ(fieldsIn(dump, meal.get<std::string>(), "MoveAbleMeal")["_mealType"], "Hotdog")
            << "slot " << i;
    }
}

TEST(StandingStill, SlidingAlongTheCounterOntoTheHotDogPadAndStandingFillsTheStack) {
    testsupport::TempDir tmp("standing-slide");
    // On the pad and collecting, stepped in at its left end on the way up.
    json on = standingRun(tmp, "level-1-counter-slide", "4.5");
    const json& entered = fieldsIn(on, "Player", "CharacterStackManager");
    ASSERT_EQ(entered["_stackEvent"], "Collecting");
    eng::Vec3 entry = vec(entered["colliderHitPoint"]);

    json end = standingRun(tmp, "level-1-counter-slide", "8");
    eng::Vec3 at = positionOf(end, "Player");
    EXPECT_GT(glm::distance(at, entry), 1.0f) << "the slide goes past the leaving distance";
    EXPECT_NEAR(at.x, positionOf(end, "HotDogStation").x, 0.2f) << "and ends at the pad's middle";
    holdsHotDogs(end, 3);  // the first level's capacity, in under two seconds of standing
    EXPECT_FALSE(fieldsIn(end, "Player", "CharacterMover")["_isMoving"]);
}

TEST(StandingStill, PushingTheStickIntoTheHotDogCounterFillsTheStack) {
    testsupport::TempDir tmp("standing-push");
    json early = standingRun(tmp, "level-1-counter-push", "4.5");
    json end = standingRun(tmp, "level-1-counter-push", "8");
    // The counter holds the player where it stood at 4.5 s, facing it, the stick still pushed: the cook
    // starts straight below it, so the first push a newcomer makes is the right one.
    EXPECT_EQ(glm::distance(positionOf(early, "Player"), positionOf(end, "Player")), 0.0f);
    const json& mover = fieldsIn(end, "Player", "CharacterMover");
    EXPECT_TRUE(mover["_isMoving"]);
    EXPECT_EQ(mover["moveSpeed"], 0);
    EXPECT_EQ(mover["Hit"], "HotDogStation/Counter");
    holdsHotDogs(end, 3);
}

TEST(StandingStill, StandingOnTheMiddleOfTheRestaurantPadOpensItsCanvasForTaps) {
    testsupport::TempDir tmp("standing-restaurant");
    // Just past the middle of the pad, still walking: more than 1 from the edge where it stepped on.
    json walking = standingRun(tmp, "level-1-restaurant-pad", "9.3");
    EXPECT_FALSE((*find(walking["objects"], "RestaurantUpgradeCanvas"))["active"]);
    json end = standingRun(tmp, "level-1-restaurant-pad", "10.85");
    EXPECT_TRUE((*find(end["objects"], "RestaurantUpgradeCanvas"))["active"]);
    EXPECT_LT(glm::distance(positionOf(end, "Player"), positionOf(end, "RestaurantUpgrade")), 0.1f);
    // The tap bought the free carry level; the player stepped onto the pad once.
    EXPECT_EQ(fieldsIn(end, "RestaurantUpgrade", "UpgradeController2")["labels"][0], "$250");
    EXPECT_EQ(fieldsIn(end, "Player", "CharacterStackManager")["totalStack"], 4);
    EXPECT_EQ(std::count(end["log"].begin(), end["log"].end(), "PlayerCame"), 1);
}

}  // namespace
