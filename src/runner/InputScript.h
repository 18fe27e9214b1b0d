#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/World.h"

// Scripted input: an input file's events, read and checked, then fed to a world frame by frame (by the
// runner, the screenshot command and the window alike).
namespace mc {

// One scripted input event of the runner's input file (JSON lines).
struct ScriptEvent {
    double t = 0;
    enum class Kind { Joy, Key, Press, Tap } kind = Kind::Joy;
    float h = 0, v = 0;
    std::string name;  // key or button path
    int line = 0;      // in the input file, for messages about it
};

// A script that cannot run in the loaded scene (a button path it does not have).
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Input files are read whole; anything bigger is not a hand-written or recorded script.
constexpr std::uint64_t kMaxInputBytes = 16u << 20;

// The keys the front-ends deliver (the development keys); a script may press only these.
const std::vector<std::string>& scriptKeys();

// Parses an input file; throws std::runtime_error naming the line and what is wrong.
std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& file);
// Reads and parses an input file; returns an error message naming the file, empty when fine.
std::string readInputScript(const std::string& file, std::vector<ScriptEvent>& out);

// Feeds `world` the script's events due by `t` (seconds from the run's start), from `next` on; joystick
// events go to `joystick` (the runner sets the world's axes, the window its keys'). Throws ScriptError for a
// press of a button the running scene does not have.
void feedScript(const std::vector<ScriptEvent>& script, size_t& next, double t, eng::World& world,
                const std::string& file, const std::function<void(float, float)>& joystick);

}  // namespace mc
