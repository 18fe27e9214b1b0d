#pragma once
#include <optional>
#include <string>
#include <vector>

#include "autoplay/Timeline.h"

// The economy report of an autoplayed run: one HTML page with everything inline, to open anywhere.
namespace mc::autoplay {

// Customers served in each minute of the run (index 0 is [0 s, 60 s)), from the samples' running total.
std::vector<int> servedPerMinute(const Timeline& tl);

// The time of the last sample or purchase, whichever is later.
double runLength(const Timeline& tl);

// Stretches over this long without a purchase are flagged: the player is likely stuck saving up.
constexpr double kLongGap = 120;

struct Gap {
    double from = 0, to = 0;
    std::string fromWhat, toWhat;
    double length() const { return to - from; }
    bool tooLong() const { return length() > kLongGap; }
};

struct SceneSummary {
    std::string scene;
    std::optional<double> firstTable, lastTable;  // "Table ..." unlocks
    std::optional<Gap> longestGap;                // between consecutive purchases of any kind in the scene
};

// In the order the run entered the scenes.
std::vector<SceneSummary> sceneSummaries(const Timeline& tl);

// A level's pace, as its balance is judged: times from the level's start (the run's start for the first
// scene, the arrival through an exit for the others).
struct LevelPace {
    std::string scene;
    // 1 the first time through the build, one more after each renovation.
    int pass = 1;
    double start = 0;              // run time
    std::vector<double> tables;    // when each table was bought, from the start, in order
    std::optional<double> opened;  // the exit bought
    // Between two purchases, the start counting as one, up to the exit (or the last purchase without one):
    // a player who has bought the exit has finished the level.
    std::optional<Gap> longestGap;
    std::optional<double> firstUnlock() const {
        return tables.empty() ? std::nullopt : std::optional<double>(tables.front());
    }
    // The n-th table bought (from 1), when the run got that far.
    std::optional<double> table(size_t n) const {
        return n >= 1 && n <= tables.size() ? std::optional<double>(tables[n - 1]) : std::nullopt;
    }
};

// In the order the run entered the scenes.
std::vector<LevelPace> levelPaces(const Timeline& tl);

// The paces as a markdown table, times from each level's start (m:ss): the first unlock, every fifth
// table, the last, the exit and the longest gap; a level of a later pass is named "level-1 #2".
// scripts/balance.sh reads it.
std::string paceTable(const Timeline& tl);

// The level's name in the pace tables: "level-1", and "level-1 #2" on the second pass.
std::string paceName(const LevelPace& p);

// What the court made beyond play: each renovation (time, the multiplier from then on) and each absence
// (seconds away, what the card showed and what it credited), as a markdown table; empty without either.
std::string courtTable(const Timeline& tl);

std::string reportHtml(const Timeline& tl, const std::string& title);
// Replaces the file whole or not at all; on failure error names the path and the reason.
bool writeReport(const std::string& path, const Timeline& tl, const std::string& title, std::string& error);

// The purchases as a markdown table, for pasting into notes.
std::string milestoneTable(const Timeline& tl);

}  // namespace mc::autoplay
