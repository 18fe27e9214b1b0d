// The tutorial demo as tests/game/fixtures/tutorial-play.jsonl plays it: a new player follows the seven
// arrows (cook, serve, the starting money, the second table, full hands, the new table, the exit), calls the
// VIPs once the button shows, and walks out into the first level.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runner/DemoRun.h"
#include "support/TempDir.h"

namespace {

using demorun::component;
using demorun::find;
using eng::json;

const char* kWalk = MC_SOURCE_DIR "/tests/game/fixtures/tutorial-play.jsonl";

json play(const testsupport::TempDir& tmp, double seconds) {
    bool ran = false;
    json d = demorun::playScripted(tmp, "tutorial-demo", kWalk, seconds, &ran);
    EXPECT_TRUE(ran);
    return d;
}

TEST(TutorialDemoRun, TheStagesAdvanceAndSaveAlongTheWalkAndTheExitLeadsToTheNextScene) {
    testsupport::TempDir tmp("tutorialdemo");
    struct Moment {
        double seconds;
        int stage;
    } moments[] = {{0.4, 0}, {4, 1}, {12, 2}, {20, 3}, {25, 4}, {36, 5}, {41, 6}};
    for (auto& m : moments) {
        SCOPED_TRACE(m.seconds);
        json d = play(tmp, m.seconds);
        ASSERT_EQ(d["flow"]["scene"], "tutorial-demo");
        EXPECT_EQ(d["flow"]["tutorial"]["stage"], m.stage);
        EXPECT_EQ(d["flow"]["tutorial"]["arrow"], "TutorialArrows/A" + std::to_string(m.stage));
        // Saved at every advance; a new game has written no stage yet.
        if (m.stage > 0) EXPECT_EQ(d["record"]["CurrentTutorialStage"], m.stage);
        EXPECT_FALSE(d["flow"]["loading"]["shown"]);
        EXPECT_TRUE(d["level"].is_discarded()) << "a demo outside the build is no player's level: " << d["level"];
    }

    // The VIP call shows at 12 s and is pressed at 13: VIPs only, for ten seconds.
    json vip = play(tmp, 16);
    EXPECT_EQ(vip["flow"]["vipCall"]["state"], "AvtiveNow");
    EXPECT_TRUE(vip["flow"]["vipCall"]["vipAlways"]);
    json after = play(tmp, 24);
    EXPECT_EQ(after["flow"]["vipCall"]["state"], "CountDownForActivation");
    EXPECT_FALSE(after["flow"]["vipCall"]["vipAlways"]);

    // Past the last arrow and through the exit: the demo stands outside the build, so its exit leads to the
    // build's first scene, the first level, whose own tutorial has nothing left to show.
    json end = play(tmp, 50);
    EXPECT_EQ(end["flow"]["scene"], "level-1");
    EXPECT_EQ(end["flow"]["buildIndex"], 0);
    EXPECT_EQ(end["level"], (json{{"scene", "level-1"}})) << "the player's level is the one walked into";
    EXPECT_NE(find(end["objects"], "StaffUpgrade"), nullptr);
    EXPECT_EQ(end["flow"]["tutorial"]["arrow"], nullptr);
    EXPECT_FALSE(end["flow"]["loading"]["shown"]);
    EXPECT_EQ(end["record"]["CurrentTutorialStage"], 7);
    EXPECT_EQ(end["record"]["TableUnlock"][1], 1) << "the second table was paid for on the way";
    int exits = 0;
    for (auto& l : end["log"]) exits += l == "OtherSceneExit" ? 1 : 0;
    EXPECT_EQ(exits, 1);
}

}  // namespace
