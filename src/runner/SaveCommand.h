#pragma once

namespace mc {

// `save show FILE` prints a save file as JSON; `save new FILE` writes a fresh record to FILE.
// argv[0] is "save". Returns 0 on success, 1 for a file that cannot be read or decoded, 2 for usage.
int runSaveCommand(int argc, char** argv);

}  // namespace mc
