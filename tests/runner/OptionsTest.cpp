// The option table of sim and shot against the usage texts, and shot's options read through it.
#include <gtest/gtest.h>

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
};

std::vector<CommandUsage> runCommands() {
    return {{RunCommand::Sim, "sim", mc::simUsage(), {"--scene", "walk-demo"}},
            {RunCommand::Shot, "shot", mc::shotUsage(), {"--scene", "walk-demo", "--out", "x.png"}}};
}

// A value each flag takes, for showing that the command accepts it.
const std::map<std::string, std::string>& optionSamples() {
    static const std::map<std::string, std::string> samples = {
        {"--scene", "walk-demo"}, {"--seconds", "2.5"},   {"--dt", "0.05"},   {"--input", "in.jsonl"},
        {"--record", "r.jsonl"},  {"--size", "390x844"},  {"--seed", "7"},    {"--data-dir", "data"},
        {"--dump", "d.json"},     {"--report", "r.html"}, {"--out", "x.png"}, {"--sound", "x.wav"}};
    return samples;
}

const mc::RunFlag* tableFlag(const std::string& name) {
    for (const mc::RunFlag& f : mc::runFlags())
        if (name == f.name) return &f;
    return nullptr;
}

// Each flag a command takes is named in its usage (sim's explains each on a line of its own) and read
// without complaint; a flag of the other command is refused, by name.
TEST(RunOptions, EveryFlagOfTheTableIsInItsCommandsUsageAndAccepted) {
    for (const CommandUsage& c : runCommands()) {
        int taken = 0;
        for (const mc::RunFlag& f : mc::runFlags()) {
            SCOPED_TRACE(std::string(c.name) + " " + f.name);
            std::vector<std::string> args = c.needed;
            args.push_back(f.name);
            if (f.takesValue) {
                ASSERT_TRUE(optionSamples().count(f.name)) << "no sample value for the table's " << f.name;
                args.push_back(optionSamples().at(f.name));
            }
            mc::SimOptions o;
            const std::string err = mc::parseRunOptions(c.command, args, o);
            const std::string unknown = "unknown option \"" + std::string(f.name) + "\"";
            if (!f.takenBy(c.command)) {
                EXPECT_EQ(err, f.elsewhere ? std::string(f.elsewhere) : unknown);
                continue;
            }
            ++taken;
            const std::string named = "(^|[ \\[|])" + std::string(f.name) + "([ \\]\n]|$)";
            EXPECT_TRUE(std::regex_search(c.usage, std::regex(named))) << c.usage;
            if (c.command == RunCommand::Sim)
                EXPECT_TRUE(std::regex_search(c.usage, std::regex("\n  " + std::string(f.name) + " ")))
                    << f.name << " is not explained in\n"
                    << c.usage;
            EXPECT_NE(err, unknown);
            if (f.takesValue) EXPECT_NE(err, f.problem);
            if (f.elsewhere) EXPECT_NE(err, f.elsewhere);
        }
        EXPECT_GE(taken, 9) << c.name;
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
            const mc::RunFlag* f = tableFlag(name);
            ASSERT_NE(f, nullptr) << c.name << "'s usage names " << name << ", which the table lacks";
            EXPECT_TRUE(f->takenBy(c.command)) << c.name << "'s usage names " << name;
        }
        EXPECT_GE(named, 9) << c.usage;
    }
}

TEST(RunOptions, ShotReadsItsOwnFlagsAndRefusesWhatBelongsToSim) {
    mc::SimOptions o;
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
        mc::SimOptions fresh;
        EXPECT_EQ(mc::parseRunOptions(c.command, c.args, fresh), c.error);
    }
}

}  // namespace
