#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The options of the run commands, `sim`, `shot` and `play` (the window): one table of flags they all parse
// through.
namespace mc {

constexpr double kMaxSeconds = 36000;
constexpr double kMinDt = 1e-6;
// Ten hours of game time at 1/60 s: a long soak, not a run that never ends.
constexpr std::uint64_t kMaxFrames = 2'160'000;
// The longest absence a run simulates, either way: ten years of 365 days.
constexpr double kMaxAwaySeconds = 315'360'000;

// A simulated absence (`--away SECONDS[@AT]`): the wall clock moves by `seconds` (backwards when negative)
// while the game is closed; before the run, or at game time `at` of the run, where the game is closed as a
// quit would and started again as a game start does.
struct Absence {
    double seconds = 0;
    double at = -1;  // below 0: before the run
    bool beforeRun() const { return at < 0; }
};

struct RunOptions {
    std::string scene;
    double seconds = 1;
    double dt = 1.0 / 60.0;
    std::string inputFile;
    std::string recordFile;  // where the run's input is written as a script, for replaying it
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string dumpFile;
    bool hash = false;          // print the dump's FNV-1a hash instead of the dump
    bool profile = false;       // print the per-phase profile table to stderr
    bool autoplay = false;      // the built-in player plays instead of a script
    std::string reportFile;     // the autoplayed run's economy report page
    std::vector<Absence> away;  // in the order given
    int width = 1280, height = 720;
    // shot's own: the picture, the sound track, and the settings card drawn open.
    std::string outFile, soundFile;
    bool settingsCard = false;
    // play's own: frames to draw at 1/60 s (0: a person plays until the window closes), and whether --size
    // was given (without it the window opens where it was last closed).
    std::uint64_t frames = 0;
    bool sizeGiven = false;
};

// The commands that read the table; a flag names those that take it.
enum class RunCommand : unsigned { Sim = 1, Shot = 2, Play = 4 };

// One option of the table. `set` reads the value and returns false when it is not acceptable, and `problem`
// then says what the option needs. A switch takes no value and is set with "". A command that does not take
// the flag answers `elsewhere` when given, if it is one of `toldElsewhere` (shot, of sim's flags: they belong
// to sim), or else that it is an unknown option. One name has two rows where commands read it differently,
// never two that the same command takes.
struct RunFlag {
    const char* name;
    unsigned commands;  // RunCommand bits
    const char* problem;
    bool (*set)(const std::string& value, RunOptions& o);
    bool takesValue = true;
    const char* elsewhere = nullptr;
    unsigned toldElsewhere = 0;  // RunCommand bits

    bool takenBy(RunCommand c) const { return (commands & unsigned(c)) != 0; }
};
std::span<const RunFlag> runFlags();
// The row `command` reads for `name`: the one it takes, else any of that name (to refuse it by); or null.
const RunFlag* findRunFlag(RunCommand command, const std::string& name);

// Parses the options of `sim`, `shot` or `play` (help aside); returns an error message, empty when fine.
std::string parseRunOptions(RunCommand command, const std::vector<std::string>& args, RunOptions& o);
inline std::string parseSimOptions(const std::vector<std::string>& args, RunOptions& o) {
    return parseRunOptions(RunCommand::Sim, args, o);
}
inline std::string parseShotOptions(const std::vector<std::string>& args, RunOptions& o) {
    return parseRunOptions(RunCommand::Shot, args, o);
}
// That --record would write over the --input script; empty when not. Play asks it once its script is read.
std::string recordOverInput(const RunOptions& o);

// Frames a run takes: seconds / dt, rounded.
std::uint64_t simFrames(const RunOptions& o);

// True when the arguments ask for help (--help or -h anywhere).
bool wantsHelp(const std::vector<std::string>& args);

// Strict numbers for flags: plain decimal, the whole text, finite; no sign, space, hex or exponent games.
bool parseDecimal(const std::string& s, double& v);
bool parseWhole(const std::string& s, std::uint64_t max, std::uint64_t& v);
// WxH, each side plain digits from 16 to 8192.
bool parseSize(const std::string& s, int& w, int& h);
// SECONDS or SECONDS@AT: SECONDS decimal, may be negative, at most kMaxAwaySeconds either way; AT a game
// time from 0 to kMaxSeconds.
bool parseAbsence(const std::string& s, Absence& a);

}  // namespace mc
