// The tutorial's stages: arrows shown one at a time, the pointer, the saved stage, stage 2's money and the
// full-hands rule of stage 4.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/money/MoneyCollectPlaces.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/Tutorial.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/KitchenScene.h"
#include "game/support/MoneyScene.h"

using namespace gametest;
using mc::Tutorial;

namespace {

// Each arrow stands 2.5 over the floor: reaching one is measured at the tutorial's own height.
const std::vector<eng::Vec3> kArrows = {{0, 2.5f, -2}, {6, 2.5f, -6}, {6, 2.5f, 6}, {-6, 2.5f, 6},
                                        {0, 2.5f, 0},  {-6, 2.5f, -6}, {12, 2.5f, -12}};

// The test kitchen (the hot-dog station at the origin, where arrow 4 stands) with a pile and the
// tutorial's money giver at (14, 0, 0), and the tutorial riding on the player, its pointer 1.2 ahead.
json tutorialScene(int capacity = 3) {
    json s = kitchenScene(capacity);
    json& player = object(s, "Player");
    player["components"].push_back({{"type", "PlayerUpgradeController"},
                                    {"upgradeInstantiateCanvas", "Canvas"},
                                    {"UpgradesOnPlayer", "upgrade-notice"}});
    // An arrow's index in kArrows is also its name, its place in the tutorial's list and the stage
    // that leads to it. They start inactive, so one found active was switched on by the tutorial.
    json arrows = json::array(), arrowPaths = json::array();
    for (size_t i = 0; i < kArrows.size(); ++i) {
        arrows.push_back({{"name", "A" + std::to_string(i)},
                          {"active", false},
                          {"position", {kArrows[i].x, kArrows[i].y, kArrows[i].z}}});
        arrowPaths.push_back("Arrows/A" + std::to_string(i));
    }
    s["objects"].push_back({{"name", "Arrows"}, {"children", arrows}});
    player["children"].push_back({{"name", "Tutorial"},
                                  {"position", {0, 0.05, 0}},
                                  {"components",
                                   {{{"type", "Tutorial"},
                                     {"arrows", arrowPaths},
                                     {"arrowIndicator", "Player/Tutorial/Pointer"},
                                     {"_moneyCreateForTutorial", "Giver"}}}},
                                  {"children", {{{"name", "Pointer"}, {"position", {0, 0, 1.2}}}}}});
    s["objects"].push_back({{"name", "Pile"},
                            {"position", {14, 0, 0}},
                            {"components",
                             {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}},
                              {{"type", "MoneyCollectPlaces"}, {"width", 3}, {"length", 3}, {"height", 3}, {"model", "money-slot"}}}}});
    // The amount of five is the number of bills that the test of resuming at stage 2 expects on
    // the pile.
    s["objects"].push_back({{"name", "Giver"},
                            {"position", {14, 0, 0}},
                            {"components",
                             {{{"type", "MoneyCreateForTutorial"},
                               {"moneyStackable", "bill"},
                               {"_moneyCollectPlaces", "Pile"},
                               {"amount", 5}}}}});
    return s;
}

// A record an earlier run left: the stage reached and the wallet.
void seedRecord(const std::string& dataDir, int stage, int money = 0) {
    mc::SaveLoadSystem r;
    r.CurrentTutorialStage = stage;
    r.TotalMoney = money;
    mc::savefile::replaceAtomically(dataDir + "/save.dat", r.encode(), mc::savefile::Durability::Now);
    // Clearing the shared instance keeps a record already in memory from standing in for the file
    // just written. Callers seed before the first frame, because the tutorial sets up its stage
    // from the record then.
    mc::SaveLoadSystem::instance.reset();
}

// Reads the stage from the file and not from the running tutorial, so an advance that was not
// saved shows up. Pending writes are waited for first.
int stageOnDisk(const std::string& dataDir) {
    mc::savefile::waitForDurability();
    return mc::SaveLoadSystem::decode(mc::savefile::readAll(dataDir + "/save.dat"))->CurrentTutorialStage;
}

struct Tut {
    GameFixture g;
    // The fixture has to exist before the record can be written, since the data directory comes
    // from it, and the record has to be there before the first frame. The default stage writes no
    // record, which gives a new game.
    explicit Tut(int stage = -1, int capacity = 3) : g(tutorialScene(capacity), 1.0f / 60, kitchenTemplates()) {
        if (stage >= 0) seedRecord(g.dataDir(), stage);
        g.step();
    }
    Tutorial* tutorial() { return g.get<Tutorial>("Player/Tutorial"); }
    // The indexes come in rising order, and comparing the whole list also catches an arrow that
    // was left on.
    std::vector<int> shownArrows() {
        std::vector<int> shown;
        for (size_t i = 0; i < kArrows.size(); ++i)
            if (g.find("Arrows/A" + std::to_string(i))->activeSelf()) shown.push_back(int(i));
        return shown;
    }
    bool pointerShown() { return g.find("Player/Tutorial/Pointer")->activeSelf(); }
    // The player stands `d` from the arrow across the floor, on the side away from the origin.
    void standNear(int arrow, float d) {
        eng::Vec3 a = kArrows[size_t(arrow)];
        // Arrow 4 stands at the origin, where normalizing a zero vector gives no usable direction,
        // so the player goes to its -z side. For arrow 0 at z -2, a distance of 1.6 puts the
        // player at z -3.6.
        eng::Vec3 away = glm::length(eng::Vec2(a.x, a.z)) > 0 ? glm::normalize(eng::Vec3(a.x, 0, a.z))
                                                               : eng::Vec3(0, 0, -1);
        putPlayer(g, eng::Vec3(a.x, 0, a.z) + away * d);
        g.step();
    }
};

TEST(Tutorial, ANewGameShowsTheFirstArrowAndEachArrivalAdvancesAndSaves) {
    Tut t;
    EXPECT_EQ(t.tutorial()->stage(), 0);
    EXPECT_EQ(t.shownArrows(), std::vector<int>{0});
    EXPECT_TRUE(t.pointerShown()) << "setting a stage up leaves the pointer as the scene placed it";

    // The pointer turns round the player towards the arrow, level with the tutorial.
    putPlayer(t.g, {5, 0, -2});
    t.g.step();
    // The arrow lies straight along -x from the player, so the pointer belongs at 5 - 1.2 = 3.8.
    // It keeps the tutorial's height of 0.05 and does not tilt up towards the arrow at 2.5.
    eng::Vec3 pointer = t.g.find("Player/Tutorial/Pointer")->position();
    EXPECT_NEAR(pointer.x, 5 - 1.2f, 1e-3);
    EXPECT_NEAR(pointer.z, -2, 1e-3);
    EXPECT_NEAR(pointer.y, 0.05f, 1e-3);

    std::uint64_t saves = savesSoFar();
    t.standNear(0, 1.6f);
    EXPECT_EQ(t.tutorial()->stage(), 0) << "1.6 away is not there yet";
    // 1.4 across the floor, though the arrow floats 2.5 over it.
    t.standNear(0, 1.4f);
    // With the height counted in, the distance would be about 2.8 (1.4 across and 2.45 up) and
    // this arrival would be missed.
    EXPECT_EQ(t.tutorial()->stage(), 1);
    EXPECT_EQ(t.shownArrows(), std::vector<int>{1});
    EXPECT_EQ(savesSoFar() - saves, 1u);
    EXPECT_EQ(stageOnDisk(t.g.dataDir()), 1);
    // The player stands at z -3.4, about 6.5 from the next arrow at (6, -6), so ten more frames
    // must not bring a second advance.
    t.g.step(10);
    EXPECT_EQ(t.tutorial()->stage(), 1) << "one advance, then the next arrow is far";
}

TEST(Tutorial, StageFourWaitsForFullHandsThenTheLastMealAtTheStationEndsIt) {
    Tut t(4);
    ASSERT_EQ(t.tutorial()->stage(), 4);
    EXPECT_EQ(t.shownArrows(), std::vector<int>{4});
    auto* stack = t.g.get<mc::CharacterStackManager>("Player");
    // On the station with two of three: neither the pointer nor the next arrow, and no advance.
    std::uint64_t saves = savesSoFar();
    // One unit from the arrow is near enough for this stage, so full hands are the one condition
    // still open.
    putPlayer(t.g, {0, 0, -1});
    // Here `full` tells whether the second of three meals came within 600 frames, which is 10 s.
    bool full = t.g.stepUntil([&] { return stack->currentStack == 2; }, 600);
    ASSERT_TRUE(full);
    EXPECT_FALSE(t.pointerShown());
    EXPECT_EQ(t.shownArrows(), std::vector<int>{4});
    EXPECT_EQ(t.tutorial()->stage(), 4);
    EXPECT_EQ(savesSoFar(), saves);
    // The third meal fills the hands: the stage ends in that frame, the pointer is back and arrow 5 leads on.
    ASSERT_TRUE(t.g.stepUntil([&] { return stack->currentStack == 3; }, 600));
    // stepUntil stops in the frame that fills the hands and no other frame runs before these
    // checks, so the change cannot come a frame late.
    EXPECT_EQ(t.tutorial()->stage(), 5);
    EXPECT_TRUE(t.pointerShown());
    EXPECT_EQ(t.shownArrows(), std::vector<int>{5});
    EXPECT_EQ(stageOnDisk(t.g.dataDir()), 5);
}

// The held meals must be in the scene before the fixture is built, which Tut has no way to do, so
// its order is repeated here: build, seed, step. Two hot dogs at a capacity of two make the hands
// full from the start.
TEST(Tutorial, FullHandsAwayFromArrowFourShowThePointerAndArrowFiveWithoutEndingTheStage) {
    json s = tutorialScene(2);
    holdItems(s, {"hotdog", "hotdog"});
    GameFixture g(s, 1.0f / 60, kitchenTemplates());
    seedRecord(g.dataDir(), 4);
    g.step(3);
    auto* tutorial = g.get<Tutorial>("Player/Tutorial");
    EXPECT_EQ(tutorial->stage(), 4);
    EXPECT_TRUE(g.find("Player/Tutorial/Pointer")->activeSelf());
    EXPECT_TRUE(g.find("Arrows/A5")->activeSelf());
    EXPECT_TRUE(g.find("Arrows/A4")->activeSelf());
    // Within 2.0 of arrow 4 is close enough at this stage.
    putPlayer(g, {0, 0, -1.9f});
    // At stage 0 a distance of 1.6 was too far; here 1.9 ends the stage.
    g.step();
    EXPECT_EQ(tutorial->stage(), 5);
}

TEST(Tutorial, AfterTheLastStageNothingShowsAndNothingIsWrittenWhereverThePlayerGoes) {
    Tut t(6);
    t.standNear(6, 1.0f);
    EXPECT_EQ(t.tutorial()->stage(), 7);
    EXPECT_EQ(stageOnDisk(t.g.dataDir()), 7);
    EXPECT_TRUE(t.shownArrows().empty());
    EXPECT_FALSE(t.pointerShown());
    EXPECT_EQ(t.tutorial()->lookingAt(), nullptr);
    std::uint64_t saves = savesSoFar();
    for (int a = 0; a < 7; ++a) t.standNear(a, 0.2f);
    t.g.step(30);
    EXPECT_EQ(t.tutorial()->stage(), 7);
    EXPECT_EQ(savesSoFar(), saves);
    EXPECT_FALSE(t.pointerShown());
    // Nor by a call from the scene: a stage past the last would be a record the game cannot read back.
    EXPECT_TRUE(t.tutorial()->invoke("NextStage", {}));
    EXPECT_EQ(t.tutorial()->stage(), 7);
    EXPECT_EQ(savesSoFar(), saves);
}

TEST(Tutorial, ResumingAtStageTwoWithAnEmptyWalletGivesTheStartingBillsAgain) {
    for (int money : {0, 40}) {
        SCOPED_TRACE(money);
        GameFixture g(tutorialScene(), 1.0f / 60, kitchenTemplates());
        // The record is written by hand because seedRecord does not set
        // MoneyCreateForTutorialBool.
        mc::SaveLoadSystem r;
        r.CurrentTutorialStage = 2;
        r.TotalMoney = money;
        r.MoneyCreateForTutorialBool = true;  // given in an earlier run already
        mc::savefile::replaceAtomically(g.dataDir() + "/save.dat", r.encode(), mc::savefile::Durability::Now);
        mc::SaveLoadSystem::instance.reset();
        g.run(1.5f);
        EXPECT_EQ(g.get<Tutorial>("Player/Tutorial")->stage(), 2);
        EXPECT_TRUE(g.find("Arrows/A2")->activeSelf());
        // An empty wallet brings the five bills back although the record says they were given.
        // With 40 in the wallet the pile stays empty. The 1.5 s run leaves time for the bills to
        // arrive.
        EXPECT_EQ(g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), money == 0 ? 5u : 0u);
    }
}

TEST(Tutorial, AStageFromADamagedRecordNeverBreaksIt) {
    {
        Tut t(-3);
        EXPECT_EQ(t.tutorial()->stage(), 0) << "below the first stage is a new game";
        EXPECT_EQ(t.shownArrows(), std::vector<int>{0});
    }
    // Past the last stage is a finished tutorial.
    Tut t(2000000000);
    EXPECT_EQ(t.tutorial()->stage(), Tutorial::kStages);
    EXPECT_TRUE(t.shownArrows().empty());
    EXPECT_FALSE(t.pointerShown());
    t.standNear(0, 0.1f);
    EXPECT_EQ(t.tutorial()->stage(), Tutorial::kStages);
}

// Each case breaks one thing in a scene that otherwise runs, and expects a refusal whose text
// contains the given message.
TEST(Tutorial, ContentItCannotRunOnIsRefusedNamingTheObject) {
    struct Case {
        const char* what;
        std::function<void(json&)> patch;
        const char* message;
    } cases[] = {
        {"six arrows", [](json& s) { component(s, "Tutorial", "Tutorial")["arrows"].erase(6); },
         "object \"Player/Tutorial\": component Tutorial: arrows holds 6 objects"},
        {"an empty arrow", [](json& s) { component(s, "Tutorial", "Tutorial")["arrows"][3] = nullptr; },
         "arrows[3] names no object"},
        {"no pointer", [](json& s) { component(s, "Tutorial", "Tutorial").erase("arrowIndicator"); },
         "arrowIndicator names no object"},
        {"the pointer holds the tutorial",
         [](json& s) { component(s, "Tutorial", "Tutorial")["arrowIndicator"] = "Player"; },
         "arrowIndicator \"Player\" holds the tutorial itself"},
        {"no money giver", [](json& s) { component(s, "Tutorial", "Tutorial").erase("_moneyCreateForTutorial"); },
         "_moneyCreateForTutorial names no MoneyCreateForTutorial"},
        {"no player's carry stack",
         [](json& s) {
             // Takes out the PlayerUpgradeController that tutorialScene added. Without it the
             // tutorial is refused for want of the player's carry stack.
             auto& comps = object(s, "Player")["components"];
             for (size_t i = 0; i < comps.size(); ++i)
                 if (comps[i]["type"] == "PlayerUpgradeController") comps.erase(i);
         },
         "Tutorial watches the player's carry stack"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case keeps the patches from adding up, so the message belongs to
        // one change.
        json s = tutorialScene();
        c.patch(s);
        std::string why = refusal(s, kitchenTemplates());
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
}

}  // namespace
