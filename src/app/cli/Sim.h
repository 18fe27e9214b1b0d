#pragma once
#include <string>
#include <vector>

#include "platform/InputScript.h"

namespace mc {

int runSimCommand(int argc, char** argv);
int runCheckContentCommand(int argc, char** argv);

}  // namespace mc
