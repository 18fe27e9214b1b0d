#pragma once
#include <string>
#include <vector>

#include "engine/Profile.h"

namespace mc {

// Mean and max milliseconds per step phase over a run's frames, as `sim --profile` prints them.
std::string formatProfile(const eng::ProfileTotals& totals);

// `sim`: argv[0] is "sim". Returns 0 when the run ends well, 1 when it fails, 2 for usage or a bad script.
int runSimCommand(int argc, char** argv);

}  // namespace mc
