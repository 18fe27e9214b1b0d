#include "runner/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/SceneBuild.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "runner/InputRecorder.h"

namespace mc {

using eng::json;

const std::vector<std::string>& scriptKeys() {
    static const std::vector<std::string> keys = {"Space", "B", "C", "S", "D"};
    return keys;
}

namespace {

// An event is an object of numbers, strings and two-element arrays; anything deeper is not one, and
// refusing it before parsing keeps a line of a million brackets from costing more than a scan.
constexpr int kMaxLineDepth = 4;

bool tooDeep(const std::string& line) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxLineDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A pair of finite numbers, each within ±limit.
bool numberPair(const json& a, double limit, double& x, double& y) {
    if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number()) return false;
    x = a[0].get<double>();
    y = a[1].get<double>();
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= limit && std::fabs(y) <= limit;
}

std::string keyList() {
    std::string s;
    for (auto& k : scriptKeys()) s += (s.empty() ? "" : ", ") + k;
    return s;
}

}  // namespace

std::vector<ScriptEvent> parseInputScript(const std::string& text, const std::string& file) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double lastT = -1e300;
    while (std::getline(in, line)) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(file + ":" + std::to_string(n) + ": " + why);
        };
        if (tooDeep(line)) fail("nested deeper than an event can be");
        // The parser keeps the last of repeated keys; a script that says two things means neither.
        std::vector<std::set<std::string>> seen;
        std::string duplicate;
        auto watch = [&](int, json::parse_event_t ev, json& parsed) {
            if (ev == json::parse_event_t::object_start) {
                seen.emplace_back();
            } else if (ev == json::parse_event_t::object_end) {
                if (!seen.empty()) seen.pop_back();
            } else if (ev == json::parse_event_t::key && !seen.empty()) {
                const auto& k = parsed.get_ref<const std::string&>();
                if (!seen.back().insert(k).second && duplicate.empty()) duplicate = k;
            }
            return true;
        };
        json j;
        try {
            j = json::parse(line, watch);
        } catch (const json::exception& ex) {
            std::string why = ex.what();
            fail("not a JSON object (" +
                 why.substr(why.find("] ") == std::string::npos ? 0 : why.find("] ") + 2) + ")");
        }
        if (!j.is_object()) fail("not a JSON object");
        if (!duplicate.empty()) fail("\"" + duplicate + "\" appears twice");
        if (!j.contains("t") || !j["t"].is_number()) fail("needs a time \"t\" in seconds");
        ScriptEvent e;
        e.line = n;
        e.t = j["t"].get<double>();
        if (!std::isfinite(e.t) || e.t < 0) fail("\"t\" must be a time of 0 or more");
        if (e.t < lastT) fail("events must be in time order");
        lastT = e.t;
        int kinds = 0;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "t") continue;
            ++kinds;
            double x = 0, y = 0;
            if (k == "joy") {
                if (!numberPair(it.value(), 1e9, x, y))
                    fail("\"joy\" must be [horizontal, vertical], two finite numbers");
                e.kind = ScriptEvent::Kind::Joy;
                e.h = float(std::fmax(-1.0, std::fmin(1.0, x)));
                e.v = float(std::fmax(-1.0, std::fmin(1.0, y)));
            } else if (k == "key" || k == "press") {
                if (!it.value().is_string() || it.value().get<std::string>().empty())
                    fail("\"" + k + "\" must be a name");
                e.kind = k == "key" ? ScriptEvent::Kind::Key : ScriptEvent::Kind::Press;
                e.name = it.value().get<std::string>();
                if (k == "key") {
                    const auto& keys = scriptKeys();
                    if (std::find(keys.begin(), keys.end(), e.name) == keys.end())
                        fail("unknown key \"" + e.name + "\" (the game knows " + keyList() + ")");
                }
            } else if (k == "tap") {
                if (!numberPair(it.value(), 1e6, x, y))
                    fail("\"tap\" must be [x, y] in screen pixels, finite and within ±1000000");
                e.kind = ScriptEvent::Kind::Tap;
                e.h = float(x);
                e.v = float(y);
            } else {
                fail("unknown event \"" + k + "\" (expected joy, key, press or tap)");
            }
        }
        if (kinds != 1) fail("one event per line: joy, key, press or tap");
        out.push_back(e);
    }
    return out;
}

const char* simUsage() {
    return "usage: mealcourt sim --scene NAME [--seconds T] [--dt S] [--input FILE] [--record FILE]\n"
           "                     [--seed N] [--data-dir DIR] [--size WxH] [--dump FILE | --hash] "
           "[--profile]\n"
           "                     [--autoplay [--report FILE.html]]\n"
           "  --scene NAME     scene of the content folder to run\n"
           "  --seconds T      game time to run, 0 to 36000 (default 1)\n"
           "  --dt S           fixed frame time, 0.000001 to 1 (default 1/60); at most 2160000 frames in "
           "all\n"
           "  --input FILE     JSON lines of input events (joy, key, press, tap), at most 16 MB\n"
           "  --record FILE    write the run's input to FILE as an input script; --input FILE replays it\n"
           "  --seed N         whole number, 0 to 9223372036854775807 (default 1)\n"
           "  --data-dir DIR   private data folder (the save and level.json) for the run\n"
           "  --size WxH       screen size the run lays its UI out for, each 16 to 8192 (default 1280x720)\n"
           "  --dump FILE      write the world's JSON dump to FILE (default: standard output)\n"
           "  --hash           print only the 64-bit FNV-1a hash (hex) of the dump instead of the dump\n"
           "  --profile        print mean and max milliseconds per frame phase to standard error\n"
           "  --autoplay       the built-in player plays (from the tutorial on, through the exits), and the\n"
           "                   run's checks are kept every frame: a broken one ends it with exit code 1\n"
           "  --report FILE    with --autoplay: write the economy report page (plots, milestones) to FILE\n"
           "  --help           print this\n";
}
const char* shotUsage() {
    return "usage: mealcourt shot --scene NAME --seconds T --out F.png [--input FILE] [--size WxH] [--dt S] "
           "[--seed N] [--data-dir DIR]\n"
           "                      [--sound F.wav] [--settings]\n"
           "  --sound F.wav  also write what the run's speakers would have played (cues and music)\n"
           "  --settings     draw the settings card open, as the window shows it\n";
}
const char* playUsage() {
    return "usage: mealcourt [play] [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N]\n"
           "                        [--input FILE | --autoplay] [--record FILE]\n"
           "  --scene NAME  the scene to open; without it, the level the player was on (level 1 at first)\n"
           "  --size WxH    window size, each 16 to 8192\n"
           "  --frames N    draw N frames at 1/60 s, 1 to 1000000, then print frame times\n"
           "  --input FILE  play an input script (as sim takes) in the window at 1/60 s a frame, to two\n"
           "                seconds past its last event, then print frame times\n"
           "  --record FILE write the play's input to FILE as an input script, the game stepping at 1/60 s;\n"
           "                on quit, print the sim command that replays it\n"
           "  --autoplay    the built-in player plays, as a demo (the keys and a drag still steer when it stops)\n";
}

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
        bool sign = (c == '-' || c == '+') && (i == 0 || s[i - 1] == 'e' || s[i - 1] == 'E');
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && !sign) return false;
    }
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
}

bool parseWhole(const std::string& s, std::uint64_t max, std::uint64_t& v) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end && v <= max;
}

bool parseSize(const std::string& s, int& w, int& h) {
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

namespace {

constexpr std::uint64_t kMaxSeed = 9223372036854775807ull;

// One option of `sim` and `shot`. `set` reads the value and returns false when it is not acceptable,
// and `problem` then says what the option needs. A switch takes no value and is set with "".
struct Flag {
    const char* name;
    const char* problem;
    bool (*set)(const std::string& value, SimOptions& o);
    bool takesValue = true;
};

const Flag kFlags[] = {
    {"--scene", "--scene needs a scene name",
     [](const std::string& v, SimOptions& o) {
         o.scene = v;
         return !v.empty();
     }},
    {"--seconds", "--seconds needs a time from 0 to 36000",
     [](const std::string& v, SimOptions& o) {
         return parseDecimal(v, o.seconds) && o.seconds >= 0 && o.seconds <= kMaxSeconds;
     }},
    {"--dt", "--dt needs a frame time from 0.000001 to 1",
     [](const std::string& v, SimOptions& o) {
         return parseDecimal(v, o.dt) && o.dt >= kMinDt && o.dt <= 1;
     }},
    {"--input", "--input needs a file",
     [](const std::string& v, SimOptions& o) {
         o.inputFile = v;
         return !v.empty();
     }},
    {"--record", "--record needs a file",
     [](const std::string& v, SimOptions& o) {
         o.recordFile = v;
         return !v.empty();
     }},
    {"--size", "--size needs WxH, each 16 to 8192",
     [](const std::string& v, SimOptions& o) { return parseSize(v, o.width, o.height); }},
    {"--seed", "--seed needs a whole number from 0 to 9223372036854775807",
     [](const std::string& v, SimOptions& o) { return parseWhole(v, kMaxSeed, o.seed); }},
    {"--data-dir", "--data-dir needs a folder",
     [](const std::string& v, SimOptions& o) {
         o.dataDir = v;
         return !v.empty();
     }},
    {"--dump", "--dump needs a file",
     [](const std::string& v, SimOptions& o) {
         o.dumpFile = v;
         return !v.empty();
     }},
    {"--hash", "",
     [](const std::string&, SimOptions& o) {
         o.hash = true;
         return true;
     },
     false},
    {"--profile", "",
     [](const std::string&, SimOptions& o) {
         o.profile = true;
         return true;
     },
     false},
    {"--autoplay", "",
     [](const std::string&, SimOptions& o) {
         o.autoplay = true;
         return true;
     },
     false},
    {"--report", "--report needs a file",
     [](const std::string& v, SimOptions& o) {
         o.reportFile = v;
         return !v.empty();
     }},
};

}  // namespace

std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& o,
                            std::vector<std::string>* extra) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Flag* flag = nullptr;
        for (const Flag& f : kFlags)
            if (a == f.name) flag = &f;
        if (flag && !flag->takesValue) {
            if (!flag->set("", o)) return flag->problem;
        } else if (flag) {
            if (i + 1 >= args.size() || !flag->set(args[++i], o)) return flag->problem;
        } else if (extra && a.rfind("--", 0) == 0 && i + 1 < args.size()) {
            extra->push_back(a);
            extra->push_back(args[++i]);
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    if (o.scene.empty()) return "--scene is required";
    if (o.hash && !o.dumpFile.empty()) return "--hash prints the dump's hash instead of writing it: not with --dump";
    if (o.autoplay && !o.inputFile.empty()) return "--autoplay plays by itself: not with --input";
    if (!o.reportFile.empty() && !o.autoplay) return "--report writes what an autoplayed run did: it needs --autoplay";
    if (!o.recordFile.empty() && !o.inputFile.empty()) {
        std::error_code ec;
        if (o.recordFile == o.inputFile || std::filesystem::equivalent(o.recordFile, o.inputFile, ec))
            return "--record would write over the --input script " + o.inputFile + ": record to another file";
    }
    if (simFrames(o) > kMaxFrames)
        return "--seconds / --dt is " + std::to_string(simFrames(o)) + " frames; a run is at most " +
               std::to_string(kMaxFrames) + " frames (10 hours at 1/60 s)";
    return {};
}

std::uint64_t simFrames(const SimOptions& o) {
    double f = std::round(o.seconds / o.dt);
    if (!(f >= 0)) return 0;
    return f >= 1.8e19 ? ~std::uint64_t(0) : std::uint64_t(f);
}

void feedScript(const std::vector<ScriptEvent>& script, size_t& next, double t, eng::World& world,
                const std::string& file, const std::function<void(float, float)>& joystick) {
    while (next < script.size() && script[next].t <= t + 1e-9) {
        const ScriptEvent& e = script[next++];
        auto& in = world.input();
        switch (e.kind) {
            case ScriptEvent::Kind::Joy:
                joystick(e.h, e.v);
                break;
            case ScriptEvent::Kind::Key:
                in.pressKey(e.name);
                break;
            case ScriptEvent::Kind::Press: {
                // Meant for a later scene that the run has not reached: say so rather than press nothing.
                eng::Object* o = world.find(e.name);
                if (!o || !o->GetComponent<eng::Button>())
                    throw ScriptError(file + ":" + std::to_string(e.line) + ": no button at \"" + e.name +
                                      "\" in scene " + world.sceneName + " at " + std::to_string(e.t) +
                                      " s, when it is pressed");
                in.pressButton(e.name);
                break;
            }
            case ScriptEvent::Kind::Tap:
                in.tap({e.h, e.v});
                break;
        }
    }
}

void runSim(const SimOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script,
            eng::ProfileTotals* profile, const RunHooks* hooks) {
    std::uint64_t frames = simFrames(o);
    if (frames > kMaxFrames)
        throw ScriptError("a run of " + std::to_string(frames) + " frames is longer than the " +
                          std::to_string(kMaxFrames) + " allowed");
    if (!o.dataDir.empty()) eng::Application::setPersistentDataPath(o.dataDir);
    // Phases are timed only for a caller that keeps the totals: the clock reads can cost more than a frame.
    scenes.onNewWorld = [&o, profile](eng::World& w) {
        w.setScreenSize(o.width, o.height);
        w.profiling = profile != nullptr;
    };
    scenes.onWorldEnd = nullptr;
    scenes.loadScene(o.scene);
    scenes.world().random().setSeed(o.seed);
    // A scene change replaces the world, and its profile totals with it: keep each ending world's part.
    auto addTotals = [profile](const eng::World& w) {
        const eng::ProfileTotals& t = w.profileTotals();
        profile->sum.add(t.sum);
        profile->max.keepMax(t.max);
        profile->frames += t.frames;
    };
    if (profile) scenes.onWorldEnd = addTotals;
    // A press of a button no scene of the run can have would only log at its time; say so before running
    // at all. A name the first scene lacks may belong to a later one of the build, reached by an exit.
    auto hasButton = [](const eng::World& w, const std::string& path) {
        eng::Object* ob = w.find(path);
        return ob && ob->GetComponent<eng::Button>();
    };
    std::vector<const ScriptEvent*> unfound;
    for (const ScriptEvent& e : script)
        if (e.kind == ScriptEvent::Kind::Press && !hasButton(scenes.world(), e.name)) unfound.push_back(&e);
    for (const std::string& name : scenes.content().buildScenes()) {
        if (unfound.empty()) break;
        if (name == scenes.world().sceneName) continue;
        eng::World scratch;
        eng::SceneBuild b(scenes.content(), scratch, name);
        try {
            while (!b.step(eng::BuildSlice::whole())) {
            }
        } catch (const eng::ContentError&) {
            continue;  // loading it during the run reports it
        }
        std::erase_if(unfound, [&](const ScriptEvent* e) { return hasButton(scratch, e->name); });
    }
    scenes.world().makeCurrent();
    if (!unfound.empty())
        throw ScriptError(o.inputFile + ":" + std::to_string(unfound.front()->line) + ": no button at \"" +
                          unfound.front()->name + "\" in scene " + o.scene + " or the other scenes of the build");
    // Opened once nothing else can refuse the run, so a refused one leaves an older recording as it was.
    InputRecorder recorder;
    if (!o.recordFile.empty()) {
        std::string err = recorder.open(o.recordFile);
        if (!err.empty()) throw ScriptError(err);
    }
    size_t next = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        // Events at or before the start of this frame's time are fed to it. Counting frames keeps a long
        // run's clock from drifting away from the script's.
        double t = double(f) * o.dt;
        feedScript(script, next, t, scenes.world(), o.inputFile,
                   [&](float h, float v) { scenes.world().input().setJoystick(h, v); });
        if (hooks && hooks->beforeFrame) hooks->beforeFrame(scenes.world(), t);
        float jh = scenes.world().input().horizontal(), jv = scenes.world().input().vertical();
        eng::World* before = &scenes.world();
        // Last before the frame: whatever drove the run, the recording holds what the frame took.
        recorder.record(t, scenes.world().input());
        scenes.frame(float(o.dt));
        if (&scenes.world() != before) scenes.world().input().setJoystick(jh, jv);
        if (hooks && hooks->afterFrame) hooks->afterFrame(scenes.world(), double(f + 1) * o.dt);
    }
    if (profile) {
        addTotals(scenes.world());
        scenes.onWorldEnd = nullptr;
    }
    if (!recorder.finish(double(frames) * o.dt)) throw ScriptError(recorder.error());
}

std::string readInputScript(const std::string& file, std::vector<ScriptEvent>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return "cannot read input file " + file;
    // Checked before opening: opening a pipe waits for a writer, and a device may never end.
    if (fs::is_directory(st)) return "input file " + file + " is a folder";
    if (!fs::is_regular_file(st)) return "input file " + file + " is not a regular file (a device or pipe)";
    const std::string tooBig = "input file " + file + " is over 16 MB, the most an input file may hold";
    if (fs::file_size(file, ec) > kMaxInputBytes) return tooBig;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read input file " + file;
    // The file may still grow after the check: read no more than the limit allows.
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        if (text.size() > kMaxInputBytes) return tooBig;
    }
    if (in.bad()) return "cannot read input file " + file;
    try {
        out = parseInputScript(text, file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace mc
