#pragma once
#include <string>
#include <vector>

namespace mc {

// A pinned replay: `mealcourt sim` arguments and the hash their dump must have (tests/replay/*.pin).
struct ReplayPin {
    std::vector<std::string> args;
    std::string hash;
};

// Reads a pin file's text: "args: ..." (split at spaces) and "hash: ..." lines; '#' starts a comment line.
// Throws std::runtime_error when either is missing.
ReplayPin parseReplayPin(const std::string& text);

struct ReplayResult {
    int exitCode = 0;
    std::string hash;    // what `sim --hash` printed, without the line end
    std::string errors;  // what it wrote to stderr
};

// Runs `mealcourt sim ARGS --data-dir DATA_DIR --hash` inside a running program (the browser page's test
// hook, the native tests): in a scratch scene manager, with the process-wide services and the save record
// set aside for the run, so that the dump is the one a fresh `mealcourt sim` process writes. DATA_DIR
// should be empty. The caller's scene manager and world are current again afterwards.
ReplayResult replaySim(const std::vector<std::string>& args, const std::string& dataDir);

}  // namespace mc
