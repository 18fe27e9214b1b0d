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

std::string reportHtml(const Timeline& tl, const std::string& title);
// Replaces the file whole or not at all; on failure error names the path and the reason.
bool writeReport(const std::string& path, const Timeline& tl, const std::string& title, std::string& error);

// The purchases as a markdown table, for pasting into notes.
std::string milestoneTable(const Timeline& tl);

}  // namespace mc::autoplay
