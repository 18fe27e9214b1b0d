#pragma once

namespace mc {

// `check-content`: every scene, template and model file of the content folder, each problem on its own
// line. argv[0] is "check-content". Returns 0 when there are none, 1 when there are, 2 for usage.
int runCheckContentCommand(int argc, char** argv);

}  // namespace mc
