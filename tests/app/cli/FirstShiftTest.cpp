// A new player's first shift in the first level, as tests/game/fixtures/level-1-play.jsonl plays it: the
// tutorial's arrows through the first table bought, the restaurant station, a hire, and the exit into the
// second level. The development key C stands in for what the rest of the level would earn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/cli/DemoRun.h"
#include "app/cli/SaveCommand.h"
#include "app/cli/Sim.h"
#include "engine/Debug.h"
#include "support/TempDir.h"

namespace {

using demorun::find;
using demorun::runTool;
using eng::json;

const char* kWalk = MC_SOURCE_DIR "/tests/game/fixtures/level-1-play.jsonl";

json play(const testsupport::TempDir& tmp, double seconds) {
    std::string at = std::to_string(seconds);
    std::string dumpFile = (tmp.path / ("d" + at + ".json")).string();
    std::string data = (tmp.path / ("data" + at)).string();
    eng::Debug::clear();
    EXPECT_EQ(runTool(mc::runSimCommand, {"sim", "--scene", "level-1", "--seconds", at, "--input", kWalk, "--dump",
                                          dumpFile, "--data-dir", data}),
              0);
    json d = json::parse(std::ifstream(dumpFile));
    std::string record;
    runTool(mc::runSaveCommand, {"save", "show", data + "/save.dat"}, &record);
    d["record"] = record.empty() ? json() : json::parse(record);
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
    json end = play(tmp, 98);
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

}  // namespace
