#pragma once
#include <string>
#include <vector>

#include "engine/Profile.h"

namespace mc {

namespace autoplay {
struct Timeline;
}

// Writes `sim --autoplay --report FILE`'s page; false with error set when it cannot. The programs that offer
// reports set it (the runners, the tests): the page replays runs without one, and leaves the HTML and the
// charts out of its download.
using AutoplayReportWriter = bool (*)(const std::string& path, const autoplay::Timeline& timeline,
                                      const std::string& title, std::string& error);
void setAutoplayReportWriter(AutoplayReportWriter writer);

// Mean and max milliseconds per step phase over a run's frames, as `sim --profile` prints them.
std::string formatProfile(const eng::ProfileTotals& totals);

// `sim`: argv[0] is "sim". Returns 0 when the run ends well, 1 when it fails, 2 for usage or a bad script.
int runSimCommand(int argc, char** argv);

}  // namespace mc
