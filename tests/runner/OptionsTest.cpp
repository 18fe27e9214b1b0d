// The option table of the run commands (sim, shot, play) against their usage texts, and what shot and play
// read through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "runner/Options.h"
#include "runner/Usage.h"

namespace {

using mc::RunCommand;

struct CommandUsage {
    RunCommand command;
    const char* name;
    std::string usage;
    std::vector<std::string> needed;  // what every run of the command must be given
    int flags;                        // how many flags of the table it takes
    bool explained;                   // whether its usage explains each flag on a line of its own
};

std::vector<CommandUsage> runCommands() {
    return {
        {RunCommand::Sim, "sim", mc::simUsage(), {"--scene", "walk-demo"}, 14, true},
        {RunCommand::Shot, "shot", mc::shotUsage(), {"--scene", "walk-demo", "--out", "x.png"}, 11, false},
        {RunCommand::Play, "play", mc::playUsage(), {}, 7, false}};  // --data-dir only in its synopsis
}

// A value each flag takes, for showing that the command accepts it.
const std::map<std::string, std::string>& optionSamples() {
    static const std::map<std::string, std::string> samples = {
        {"--scene", "walk-demo"}, {"--seconds", "2.5"},   {"--dt", "0.05"},   {"--input", "in.jsonl"},
        {"--record", "r.jsonl"},  {"--size", "390x844"},  {"--seed", "7"},    {"--data-dir", "data"},
        {"--dump", "d.json"},     {"--report", "r.html"}, {"--out", "x.png"}, {"--sound", "x.wav"},
        {"--frames", "120"},      {"--away", "3600"}};
    return samples;
}

// The table's flag names, each once, in the table's order.
std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const mc::RunFlag& f : mc::runFlags())
        if (std::find(names.begin(), names.end(), f.name) == names.end()) names.push_back(f.name);
    return names;
}

// A name may have a row for each way of reading it, but a command that took two could read either.
TEST(RunOptions, NoCommandTakesTwoRowsOfOneName) {
    for (const CommandUsage& c : runCommands())
        for (const std::string& name : tableNames()) {
            int rows = 0;
            for (const mc::RunFlag& f : mc::runFlags()) rows += name == f.name && f.takenBy(c.command);
            EXPECT_LE(rows, 1) << c.name << " takes " << rows << " rows of " << name;
        }
}

// Each flag a command takes is named in its usage (sim's explains each on a line of its own) and
// read without complaint; a flag of another command is refused, by name.
TEST(RunOptions, EveryFlagOfTheTableIsInItsCommandsUsageAndAccepted) {
    for (const CommandUsage& c : runCommands()) {
        int taken = 0;
        for (const std::string& name : tableNames()) {
            SCOPED_TRACE(std::string(c.name) + " " + name);
            const mc::RunFlag& f = *mc::findRunFlag(c.command, name);
            std::vector<std::string> args = c.needed;
            args.push_back(f.name);
            if (f.takesValue) {
                ASSERT_TRUE(optionSamples().count(f.name)) << "no sample value for the table's " << f.name;
                args.push_back(optionSamples().at(f.name));
            }
            mc::RunOptions o;
            const std::string err = mc::parseRunOptions(c.command, args, o);
            const std::string unknown = "unknown option \"" + std::string(f.name) + "\"";
            if (!f.takenBy(c.command)) {
                const bool told = (f.toldElsewhere & unsigned(c.command)) != 0;
                EXPECT_EQ(err, told ? std::string(f.elsewhere) : unknown);
                continue;
            }
            ++taken;
            const std::string named = "(^|[ \\[|])" + std::string(f.name) + "([ \\]\n]|$)";
            EXPECT_TRUE(std::regex_search(c.usage, std::regex(named))) << c.usage;
            if (c.explained)
                EXPECT_TRUE(std::regex_search(c.usage, std::regex("\n  " + std::string(f.name) + " ")))
                    << f.name << " is not explained in\n"
                    << c.usage;
            EXPECT_NE(err, unknown);
            if (f.takesValue) EXPECT_NE(err, f.problem);
            if (f.elsewhere) EXPECT_NE(err, f.elsewhere);
        }
        EXPECT_EQ(taken, c.flags) << c.name;
    }
    EXPECT_NE(std::string(mc::simUsage()).find("\n  --help "), std::string::npos);
}

// Nothing the usage promises is missing from the table the command reads.
TEST(RunOptions, EveryFlagAUsageNamesIsInTheTable) {
    for (const CommandUsage& c : runCommands()) {
        const std::regex flag("--[a-z][a-z-]*");
        int named = 0;
        for (std::sregex_iterator it(c.usage.begin(), c.usage.end(), flag), end; it != end; ++it) {
            const std::string name = it->str();
            if (name == "--help") continue;
            ++named;
            const mc::RunFlag* f = mc::findRunFlag(c.command, name);
            ASSERT_NE(f, nullptr) << c.name << "'s usage names " << name << ", which the table lacks";
            EXPECT_TRUE(f->takenBy(c.command)) << c.name << "'s usage names " << name;
        }
        EXPECT_GE(named, c.flags) << c.usage;
    }
}

TEST(RunOptions, ShotReadsItsOwnFlagsAndRefusesWhatBelongsToSim) {
    mc::RunOptions o;
    ASSERT_EQ(
        mc::parseShotOptions(
            {"--scene", "s", "--settings", "--out", "x.png", "--sound", "x.wav", "--size", "390x844"}, o),
        "");
    EXPECT_EQ(o.outFile, "x.png");
    EXPECT_EQ(o.soundFile, "x.wav");
    EXPECT_TRUE(o.settingsCard);
    EXPECT_EQ(o.width, 390);

    struct Case {
        RunCommand command;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {RunCommand::Shot, {"--scene", "s", "--seconds", "1"}, "--out is required"},
        {RunCommand::Shot, {"--seconds", "1", "--out", "x.png"}, "--scene is required"},
        {RunCommand::Shot, {"--scene", "s", "--out", ""}, "--out needs a file"},
        // A flag at the end without its value is named for what it needs, not as unknown.
        {RunCommand::Shot, {"--scene", "s", "--out"}, "--out needs a file"},
        {RunCommand::Shot, {"--scene", "s", "--out", "x.png", "--sound", ""}, "--sound needs a file"},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--frobnicate", "3"},
         "unknown option \"--frobnicate\""},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--hash"},
         "--hash, --profile and --record belong to sim"},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--profile"},
         "--hash, --profile and --record belong to sim"},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--record", "r.jsonl"},
         "--hash, --profile and --record belong to sim"},
        // Shot draws a frame of a scripted run: it neither writes a dump nor plays by itself.
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--dump", "d.json"},
         "--dump, --autoplay and --report belong to sim"},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--autoplay"},
         "--dump, --autoplay and --report belong to sim"},
        {RunCommand::Shot,
         {"--scene", "s", "--out", "x.png", "--report", "r.html"},
         "--dump, --autoplay and --report belong to sim"},
        {RunCommand::Shot,
         {"--scene", "s", "--seconds", "36000", "--dt", "0.001", "--out", "x.png"},
         "--seconds / --dt is 36000000 frames; a run is at most 2160000 frames (10 hours at 1/60 s)"},
        {RunCommand::Sim, {"--scene", "s", "--out", "x.png"}, "unknown option \"--out\""},
        {RunCommand::Sim, {"--scene", "s", "--settings"}, "unknown option \"--settings\""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += " " + a;
        SCOPED_TRACE(joined);
        mc::RunOptions fresh;
        EXPECT_EQ(mc::parseRunOptions(c.command, c.args, fresh), c.error);
    }
}

// An absence is seconds away, either way up to ten years, before the run or at a game time within it; each
// --away adds one, in the order given.
TEST(RunOptions, AwayTakesSecondsEitherWayAndAGameTimeWithinTheRun) {
    struct Case {
        std::string value;
        bool ok;
        double seconds = 0, at = -1;
    } cases[] = {
        {"3600", true, 3600},
        {"-120.5", true, -120.5},
        {"0", true, 0},
        {"315360000", true, 315360000},
        {"-315360000@2", true, -315360000, 2},
        {"7200@0", true, 7200, 0},
        {"60@59.5", true, 60, 59.5},
        {"60@60", true, 60, 60},  // as the run ends: the game it dumps is the one started again
        {"315360001", false},
        {"-315360001", false},
        {"1e9", false},
        {"", false},
        {"@30", false},
        {"3600@", false},
        {"3600@-1", false},
        {"3600@-0", false},
        {"3600@36001", false},
        {"3600@x", false},
        {"3600@30@40", false},
        {"+5", false},
        {" 5", false},
        {"5s", false},
        {"nan", false},
        {"inf", false},
    };
    const std::string problem = mc::findRunFlag(RunCommand::Sim, "--away")->problem;
    for (const Case& c : cases) {
        SCOPED_TRACE("--away \"" + c.value + "\"");
        mc::RunOptions o;
        const std::string err =
            mc::parseSimOptions({"--scene", "s", "--seconds", "60", "--away", c.value}, o);
        if (!c.ok) {
            EXPECT_EQ(err, problem);
            continue;
        }
        ASSERT_EQ(err, "");
        ASSERT_EQ(o.away.size(), 1u);
        EXPECT_EQ(o.away[0].seconds, c.seconds);
        EXPECT_EQ(o.away[0].at, c.at);
        EXPECT_EQ(o.away[0].beforeRun(), c.at < 0);
    }
    mc::RunOptions o;
    EXPECT_EQ(mc::parseSimOptions({"--scene", "s", "--seconds", "10", "--away", "3600@30"}, o),
              "--away at game time 30 is past the run's end (--seconds 10)");
    mc::RunOptions many;
    ASSERT_EQ(
        mc::parseSimOptions(
            {"--away", "-5@8", "--scene", "s", "--away", "3600", "--seconds", "10", "--away", "60@2"}, many),
        "");
    ASSERT_EQ(many.away.size(), 3u);
    EXPECT_EQ(many.away[0].seconds, -5);
    EXPECT_EQ(many.away[0].at, 8);
    EXPECT_TRUE(many.away[1].beforeRun());
    EXPECT_EQ(many.away[2].at, 2);
    // The window plays on the device's clock.
    mc::RunOptions play;
    EXPECT_EQ(mc::parseRunOptions(RunCommand::Play, {"--away", "3600"}, play), "unknown option \"--away\"");
}

// The window needs no scene (it opens the player's level), takes an empty value as none given, and knows
// nothing of the headless runs' flags: they are unknown to it, not sim's or shot's.
TEST(RunOptions, PlayReadsTheWindowsFlagsAndNoneOfTheRunners) {
    mc::RunOptions o;
    ASSERT_EQ(mc::parseRunOptions(RunCommand::Play, {}, o), "");
    EXPECT_EQ(o.frames, 0u);
    EXPECT_FALSE(o.sizeGiven);
    EXPECT_EQ(o.width, 1280);
    ASSERT_EQ(mc::parseRunOptions(RunCommand::Play,
                                  {"--scene", "level-1", "--frames", "1000000", "--size", "320x180",
                                   "--record", "r.jsonl", "--data-dir", "d", "--autoplay"},
                                  o),
              "");
    EXPECT_EQ(o.scene, "level-1");
    EXPECT_EQ(o.frames, 1000000u);
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.height, 180);
    EXPECT_EQ(o.recordFile, "r.jsonl");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_TRUE(o.autoplay);
    ASSERT_EQ(mc::parseRunOptions(RunCommand::Play, {"--scene", "", "--data-dir", "", "--input", ""}, o), "");
    EXPECT_EQ(o.scene, "");
    EXPECT_EQ(o.dataDir, "");
    EXPECT_EQ(o.inputFile, "");
    // Play refuses a record over its script once the script is read (runner/Sim.h), not here.
    mc::RunOptions same;
    EXPECT_EQ(mc::parseRunOptions(RunCommand::Play, {"--input", "s.jsonl", "--record", "s.jsonl"}, same), "");
    EXPECT_EQ(mc::recordOverInput(same),
              "--record would write over the --input script s.jsonl: record to another file");

    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--frames"}, "--frames needs a count from 1 to 1000000"},
        {{"--frames", "0"}, "--frames needs a count from 1 to 1000000"},
        {{"--frames", "1000001"}, "--frames needs a count from 1 to 1000000"},
        {{"--frames", "1e3"}, "--frames needs a count from 1 to 1000000"},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--input"}, "--input needs an input file"},
        {{"--record"}, "--record needs a file"},
        {{"--record", ""}, "--record needs a file"},
        {{"--size", "8x64"}, "--size needs WxH, each 16 to 8192"},
        {{"--autoplay", "--input", "s.jsonl"}, "--autoplay plays by itself: not with --input"},
        // The first thing wrong is the one said.
        {{"--frames", "0", "--bogus"}, "--frames needs a count from 1 to 1000000"},
        {{"--bogus", "--frames", "0"}, "unknown option \"--bogus\""},
        {{"--seconds", "1"}, "unknown option \"--seconds\""},
        {{"--seed", "3"}, "unknown option \"--seed\""},
        {{"--hash"}, "unknown option \"--hash\""},
        {{"--dump", "d.json"}, "unknown option \"--dump\""},
        {{"--report", "r.html"}, "unknown option \"--report\""},
        {{"--out", "x.png"}, "unknown option \"--out\""},
        {{"--settings"}, "unknown option \"--settings\""},
        {{"frobnicate"}, "unknown option \"frobnicate\""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += " " + a;
        SCOPED_TRACE("play" + joined);
        mc::RunOptions fresh;
        EXPECT_EQ(mc::parseRunOptions(RunCommand::Play, c.args, fresh), c.error);
    }
    // Nor do the headless runs take the window's own.
    mc::RunOptions fresh;
    EXPECT_EQ(mc::parseRunOptions(RunCommand::Sim, {"--scene", "s", "--frames", "2"}, fresh),
              "unknown option \"--frames\"");
    EXPECT_EQ(
        mc::parseRunOptions(RunCommand::Shot, {"--scene", "s", "--out", "x.png", "--frames", "2"}, fresh),
        "unknown option \"--frames\"");
    EXPECT_EQ(mc::parseRunOptions(RunCommand::Sim, {"--scene", "", "--seconds", "1"}, fresh),
              "--scene needs a scene name");
}

}  // namespace
