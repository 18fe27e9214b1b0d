#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/SceneManager.h"

// Scripted input for a headless run, shared by the runner and the front-ends' screenshot command.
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
constexpr double kMaxSeconds = 36000;
constexpr double kMinDt = 1e-6;
// Ten hours of game time at 1/60 s: a long soak, not a run that never ends.
constexpr std::uint64_t kMaxFrames = 2'160'000;

// The keys the front-ends deliver (the development keys); a script may press only these.
const std::vector<std::string>& scriptKeys();

// Parses an input file; throws std::runtime_error naming the line and what is wrong.
std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& file);
// Reads and parses an input file; returns an error message naming the file, empty when fine.
std::string readInputScript(const std::string& file, std::vector<ScriptEvent>& out);

struct SimOptions {
    std::string scene;
    double seconds = 1;
    double dt = 1.0 / 60.0;
    std::string inputFile;
    std::string recordFile;  // where the run's input is written as a script, for replaying it
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string dumpFile;
    bool hash = false;     // print the dump's FNV-1a hash instead of the dump
    bool profile = false;  // print the per-phase profile table to stderr
    bool autoplay = false;  // the built-in player plays instead of a script
    std::string reportFile;  // the autoplayed run's economy report page
    int width = 1280, height = 720;
};

// Usage lines, shared so every build can answer --help, with or without a window.
const char* simUsage();
const char* shotUsage();
const char* playUsage();
// True when the arguments ask for help (--help or -h anywhere).
bool wantsHelp(const std::vector<std::string>& args);

// Strict numbers for flags: plain decimal, the whole text, finite; no sign, space, hex or exponent games.
bool parseDecimal(const std::string& s, double& v);
bool parseWhole(const std::string& s, std::uint64_t max, std::uint64_t& v);
// WxH, each side plain digits from 16 to 8192.
bool parseSize(const std::string& s, int& w, int& h);

// Parses the options of `sim` and `shot`; returns an error message, empty when fine.
// Options it does not know that look like `--name value` go to `extra` when given.
std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& o,
                            std::vector<std::string>* extra);
// Frames a run takes: seconds / dt, rounded.
std::uint64_t simFrames(const SimOptions& o);

// Feeds `world` the script's events due by `t` (seconds from the run's start), from `next` on; joystick
// events go to `joystick` (the runner sets the world's axes, the window its keys'). Throws ScriptError for a
// press of a button the running scene does not have.
void feedScript(const std::vector<ScriptEvent>& script, size_t& next, double t, eng::World& world,
                const std::string& file, const std::function<void(float, float)>& joystick);

// Runs a scene headless with scripted input. The world is left in `scenes` for the caller to dump or draw.
// Throws ScriptError when the script presses a button the loaded scene does not have. With `profile`, the
// worlds time their phases and the frames' totals are added to it, across every world the run made (a
// scene change makes one); without, the phases go untimed (World::profiling).
// `beforeFrame` runs after the script's events are fed and before each frame, with the run time of the frame;
// `afterFrame` after it, with the run time the frame reached. Either may be empty.
struct RunHooks {
    std::function<void(eng::World&, double)> beforeFrame, afterFrame;
};
void runSim(const SimOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script,
            eng::ProfileTotals* profile = nullptr, const RunHooks* hooks = nullptr);

}  // namespace mc
