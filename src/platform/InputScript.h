#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Content.h"

// Scripted input for a headless run, shared by the runner and the front-ends' screenshot command.
namespace mc {

// One scripted input event of the runner's input file (JSON lines).
struct ScriptEvent {
    double t = 0;
    enum class Kind { Joy, Key, Press, Tap } kind = Kind::Joy;
    float h = 0, v = 0;
    std::string name;  // key or button path
};

// Parses an input file; throws std::runtime_error naming the line and what is wrong.
std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& file);
// Reads and parses an input file; returns an error message naming the file, empty when fine.
std::string readInputScript(const std::string& file, std::vector<ScriptEvent>& out);

struct SimOptions {
    std::string scene;
    double seconds = 1;
    double dt = 1.0 / 60.0;
    std::string inputFile;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string dumpFile;
    int width = 1280, height = 720;
};

// Parses the options of `sim` and `shot`; returns an error message, empty when fine.
std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& o,
                            std::vector<std::string>* extra);

// Runs a scene headless with scripted input. The world is left in `scenes` for the caller to dump or draw.
void runSim(const SimOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script);

}  // namespace mc
