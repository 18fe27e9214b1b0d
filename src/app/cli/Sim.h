#pragma once
#include <string>
#include <vector>

#include "engine/Profile.h"
#include "runner/InputScript.h"

namespace mc {

// Mean and max milliseconds per step phase over a run's frames, as `sim --profile` prints them.
std::string formatProfile(const eng::ProfileTotals& totals);

int runSimCommand(int argc, char** argv);
int runCheckContentCommand(int argc, char** argv);

}  // namespace mc
