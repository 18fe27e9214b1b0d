/*
 * Turns command-line arguments into RunOptions for sim, shot and play by way of one table.
 * parseRunOptions() finds the row of each argument, and the row's `set` function parses the value
 * and stores it. Once all arguments are read, checkRunOptions() applies the rules that span
 * several flags, which have to wait because flags come in any order. The first problem ends the
 * parse with a message, and options read before it stay set in the caller's struct.
 */
#include "runner/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace mc {

bool wantsHelp(const std::vector<std::string>& args) {
    for (auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

bool parseDecimal(const std::string& s, double& v) {
    // As from_chars in general format, which Emscripten's libc++ has only for integers: an optional '-',
    // digits with a point, an exponent. Only these characters reach strtod, so no leading space, '+',
    // hex, "inf" or "nan" does; strtod rounds correctly in glibc and in musl alike.
    if (s.empty() || s[0] == '+') return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // A sign may stand at the start or right after the exponent letter: "-1.5e+3" passes,
        // "1-2" does not.
        bool sign = (c == '-' || c == '+') && (i == 0 || s[i - 1] == 'e' || s[i - 1] == 'E');
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && !sign) return false;
    }
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The characters alone do not make a number: strtod stops early in "1e" and "1.2.3", so `end`
    // falls short of the text's end. "1e999" is read whole but overflows to infinity, which
    // isfinite refuses.
    return end == s.c_str() + s.size() && std::isfinite(v);
}

bool parseWhole(const std::string& s, std::uint64_t max, std::uint64_t& v) {
    // The largest 64-bit value has 20 digits, so longer text is refused even if it is zeros in
    // front. A 20-digit number that is still too large makes from_chars report an error.
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end && v <= max;
}

bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first x: "12x34x56" leaves "34x56" for the height, which fails as not all
    // digits. w and h are left alone unless both sides pass.
    size_t x = s.find_first_of("xX");
    std::uint64_t a = 0, b = 0;
    if (x == std::string::npos || !parseWhole(s.substr(0, x), 8192, a) ||
        !parseWhole(s.substr(x + 1), 8192, b))
        return false;
    if (a < 16 || b < 16) return false;
    w = int(a);
    h = int(b);
    return true;
}

bool parseAbsence(const std::string& s, Absence& a) {
    size_t at = s.find('@');
    double seconds = 0, when = -1;
    // Without an '@', `at` is npos and substr takes the whole text. "3600" leaves `when` at -1,
    // before the run; "3600@10" puts the absence at 10 seconds of game time.
    if (!parseDecimal(s.substr(0, at), seconds) || std::fabs(seconds) > kMaxAwaySeconds) return false;
    if (at != std::string::npos) {
        const std::string t = s.substr(at + 1);
        // The test for '-' is needed besides when < 0: "-0" parses to negative zero, which is not
        // below 0.
        if (t.empty() || t[0] == '-' || !parseDecimal(t, when) || when < 0 || when > kMaxSeconds)
            return false;
    }
    a = {seconds, when};
    return true;
}

namespace {

// The problem texts of --seed and --frames spell out these two limits, so text and constant have
// to change together.
constexpr std::uint64_t kMaxSeed = 9223372036854775807ull;
constexpr std::uint64_t kMaxPlayFrames = 1'000'000;
constexpr unsigned kSim = unsigned(RunCommand::Sim), kShot = unsigned(RunCommand::Shot),
                   kPlay = unsigned(RunCommand::Play);
// What shot says of sim's flags: it draws a frame, it neither dumps, times, records nor plays by itself.
constexpr const char* kSimsOwn = "--hash, --profile and --record belong to sim";
constexpr const char* kSimsRun = "--dump, --autoplay and --report belong to sim";

// %g drops trailing zeros, so a message says 120 where std::to_string would give 120.000000.
std::string plainNumber(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

bool optionText(const std::string& v, std::string& out) {
    out = v;
    return !v.empty();
}
// The window takes an empty value as none given: no scene is the player's level, no folder the usual one,
// no script a person's play.
bool playText(const std::string& v, std::string& out) {
    out = v;
    return true;
}

// Rows fill RunFlag by position: after `set` come takesValue, the `elsewhere` text and the
// commands that are told it. A row that ends at `set` takes a value and has no such text. The
// functions capture nothing, which lets them convert to plain function pointers.
const RunFlag kRunFlags[] = {
    {"--scene", kSim | kShot, "--scene needs a scene name",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.scene); }},
    {"--scene", kPlay, "--scene needs a scene name",
     [](const std::string& v, RunOptions& o) { return playText(v, o.scene); }},
    {"--seconds", kSim | kShot, "--seconds needs a time from 0 to 36000",
     [](const std::string& v, RunOptions& o) {
         return parseDecimal(v, o.seconds) && o.seconds >= 0 && o.seconds <= kMaxSeconds;
     }},
    {"--dt", kSim | kShot, "--dt needs a frame time from 0.000001 to 1",
     [](const std::string& v, RunOptions& o) {
         return parseDecimal(v, o.dt) && o.dt >= kMinDt && o.dt <= 1;
     }},
    {"--input", kSim | kShot, "--input needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.inputFile); }},
    {"--input", kPlay, "--input needs an input file",
     [](const std::string& v, RunOptions& o) { return playText(v, o.inputFile); }},
    {"--record", kSim | kPlay, "--record needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.recordFile); }, true, kSimsOwn, kShot},
    {"--size", kSim | kShot | kPlay, "--size needs WxH, each 16 to 8192",
     [](const std::string& v, RunOptions& o) {
         // An assignment on purpose: it runs only after the size has parsed, and its value, true,
         // becomes the result.
         return parseSize(v, o.width, o.height) && (o.sizeGiven = true);
     }},
    {"--seed", kSim | kShot, "--seed needs a whole number from 0 to 9223372036854775807",
     [](const std::string& v, RunOptions& o) { return parseWhole(v, kMaxSeed, o.seed); }},
    {"--data-dir", kSim | kShot, "--data-dir needs a folder",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.dataDir); }},
    {"--data-dir", kPlay, "--data-dir needs a folder",
     [](const std::string& v, RunOptions& o) { return playText(v, o.dataDir); }},
    {"--dump", kSim, "--dump needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.dumpFile); }, true, kSimsRun, kShot},
    {"--hash", kSim, "", [](const std::string&, RunOptions& o) { return o.hash = true; }, false, kSimsOwn,
     kShot},
    {"--profile", kSim, "", [](const std::string&, RunOptions& o) { return o.profile = true; }, false,
     kSimsOwn, kShot},
    {"--autoplay", kSim | kPlay, "", [](const std::string&, RunOptions& o) { return o.autoplay = true; },
     false, kSimsRun, kShot},
    {"--report", kSim, "--report needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.reportFile); }, true, kSimsRun, kShot},
    {"--away", kSim | kShot,
     "--away needs SECONDS[@AT]: seconds away, at most 315360000 (ten years) either way, and the game time "
     "of the run it happens at, 0 to 36000 (none: before the run)",
     [](const std::string& v, RunOptions& o) {
         // Parsed into a local first, so a bad value adds nothing to the list. Repeated --away
         // flags add up, while repeating a flag such as --seconds replaces the earlier value.
         Absence a;
         if (!parseAbsence(v, a)) return false;
         o.away.push_back(a);
         return true;
     }},
    {"--out", kShot, "--out needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.outFile); }},
    {"--sound", kShot, "--sound needs a file",
     [](const std::string& v, RunOptions& o) { return optionText(v, o.soundFile); }},
    {"--settings", kShot, "", [](const std::string&, RunOptions& o) { return o.settingsCard = true; }, false},
    {"--frames", kPlay, "--frames needs a count from 1 to 1000000",
     [](const std::string& v, RunOptions& o) {
         // Zero is refused because in `frames` it stands for play without a frame limit.
         return parseWhole(v, kMaxPlayFrames, o.frames) && o.frames > 0;
     }},
};

// What no single flag can say: the flags that exclude each other, and what a run needs in all.
std::string checkRunOptions(RunCommand command, const RunOptions& o) {
    const bool play = command == RunCommand::Play;
    if (!play && o.scene.empty()) return "--scene is required";
    if (o.hash && !o.dumpFile.empty())
        return "--hash prints the dump's hash instead of writing it: not with --dump";
    if (o.autoplay && !o.inputFile.empty()) return "--autoplay plays by itself: not with --input";
    if (!o.reportFile.empty() && !o.autoplay)
        return "--report writes what an autoplayed run did: it needs --autoplay";
    if (!play) {
        if (std::string err = recordOverInput(o); !err.empty()) return err;
    }
    // An absence exactly at the end is allowed: with --seconds 60, 100@60 passes and 100@61 does
    // not. One before the run has -1 here and passes.
    for (const Absence& a : o.away)
        if (a.at > o.seconds)
            return "--away at game time " + plainNumber(a.at) + " is past the run's end (--seconds " +
                   plainNumber(o.seconds) + ")";
    // 36000 seconds at the default 1/60 give 2160000 frames, just within the limit; with --dt 0.01
    // they give 3600000 and are refused.
    if (simFrames(o) > kMaxFrames)
        return "--seconds / --dt is " + std::to_string(simFrames(o)) + " frames; a run is at most " +
               std::to_string(kMaxFrames) + " frames (10 hours at 1/60 s)";
    if (command == RunCommand::Shot && o.outFile.empty()) return "--out is required";
    return {};
}

}  // namespace

std::span<const RunFlag> runFlags() { return kRunFlags; }

// A row the command takes wins over an earlier one of the same name: for play, the first --scene
// row is merely remembered and the second is returned. Callers must still test takenBy(), as the
// remembered row may be one the command refuses.
const RunFlag* findRunFlag(RunCommand command, const std::string& name) {
    const RunFlag* named = nullptr;
    for (const RunFlag& f : kRunFlags) {
        if (name != f.name) continue;
        if (f.takenBy(command)) return &f;
        if (!named) named = &f;
    }
    return named;
}

std::string recordOverInput(const RunOptions& o) {
    if (o.recordFile.empty() || o.inputFile.empty()) return {};
    std::error_code ec;
    // Comparing the names works even when neither file exists; equivalent() also catches two
    // spellings of one file, such as a.txt and ./a.txt. If the record file does not exist yet,
    // equivalent() reports an error through `ec` and returns false, so a new file is accepted.
    if (o.recordFile == o.inputFile || std::filesystem::equivalent(o.recordFile, o.inputFile, ec))
        return "--record would write over the --input script " + o.inputFile + ": record to another file";
    return {};
}

std::string parseRunOptions(RunCommand command, const std::vector<std::string>& args, RunOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const RunFlag* flag = findRunFlag(command, a);
        // shot given --hash is told that it belongs to sim, while play given --hash falls through
        // to the unknown option message.
        if (flag && !flag->takenBy(command) && (flag->toldElsewhere & unsigned(command)))
            return flag->elsewhere;
        if (!flag || !flag->takenBy(command)) return "unknown option \"" + a + "\"";
        // A flag with a value takes the next argument whatever it looks like, so `--input --hash`
        // names a file called --hash. The ++i keeps that argument from being read as a flag, and
        // the size test covers a flag that comes last.
        if (!flag->takesValue) {
            if (!flag->set("", o)) return flag->problem;
        } else if (i + 1 >= args.size() || !flag->set(args[++i], o)) {
            return flag->problem;
        }
    }
    return checkRunOptions(command, o);
}

std::uint64_t simFrames(const RunOptions& o) {
    double f = std::round(o.seconds / o.dt);
    // Written as a negation so that NaN, which fails every comparison, also gives 0 frames.
    if (!(f >= 0)) return 0;
    // Converting a double beyond the 64-bit range is undefined, so huge counts become the largest
    // value, which the kMaxFrames test then refuses.
    return f >= 1.8e19 ? ~std::uint64_t(0) : std::uint64_t(f);
}

}  // namespace mc
