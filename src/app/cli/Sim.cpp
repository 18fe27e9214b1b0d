/*
 * Runs a scene headless for a set span of game time, feeding it scripted input, then writes the
 * final world as JSON; a second command checks the game's content. The sim command goes from
 * arguments to SimOptions, from the input file to a time-sorted list of events, and from there
 * into a fixed-step frame loop. Bad usage or a bad script exits with 2, failures while running or
 * writing with 1.
 */
#include "app/cli/Sim.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "render/ModelFile.h"

namespace mc {

using eng::json;

// Reads one JSON object per line and throws std::runtime_error at the first bad one, with the file
// name and line number in front. Blank lines are skipped but still counted, so the number matches
// the file. runSim walks the result once from front to back, which is why the order of times is
// enforced here.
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
        json j;
        try {
            j = json::parse(line);
        } catch (const json::parse_error&) {
            fail("not a JSON object");
        }
        if (!j.is_object()) fail("not a JSON object");
        if (!j.contains("t") || !j["t"].is_number()) fail("needs a time \"t\" in seconds");
        ScriptEvent e;
        e.t = j["t"].get<double>();
        if (!std::isfinite(e.t) || e.t < 0) fail("\"t\" must be a time of 0 or more");
        // Equal times pass, so several events can land in the same frame, in file order.
        if (e.t < lastT) fail("events must be in time order");
        lastT = e.t;
        int kinds = 0;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "t") continue;
            ++kinds;
            if (k == "joy") {
                auto& a = it.value();
                if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
                    fail("\"joy\" must be [horizontal, vertical]");
                e.kind = ScriptEvent::Kind::Joy;
                // The stick is clamped to [-1, 1], so [1.7, 0] becomes [1, 0]. Tap coordinates
                // below are pixels and are kept as given.
                e.h = std::fmax(-1.0f, std::fmin(1.0f, a[0].get<float>()));
                e.v = std::fmax(-1.0f, std::fmin(1.0f, a[1].get<float>()));
            } else if (k == "key" || k == "press") {
                if (!it.value().is_string() || it.value().get<std::string>().empty())
                    fail("\"" + k + "\" must be a name");
                e.kind = k == "key" ? ScriptEvent::Kind::Key : ScriptEvent::Kind::Press;
                e.name = it.value().get<std::string>();
            } else if (k == "tap") {
                auto& a = it.value();
                if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
                    fail("\"tap\" must be [x, y] in screen pixels");
                e.kind = ScriptEvent::Kind::Tap;
                e.h = a[0].get<float>();
                e.v = a[1].get<float>();
            } else {
                fail("unknown event \"" + k + "\" (expected joy, key, press or tap)");
            }
        }
        // {"t": 1} counts 0 kinds and a line with both "key" and "tap" counts 2; both are refused,
        // since a ScriptEvent holds a single kind.
        if (kinds != 1) fail("one event per line: joy, key, press or tap");
        out.push_back(e);
    }
    return out;
}

// The whole string must be a finite number: "12abc" stops at position 2 of 5 and fails. std::stod
// throws on text with no number or out of range, which also ends as false.
static bool parseNumber(const std::string& s, double& v) {
    try {
        size_t pos = 0;
        v = std::stod(s, &pos);
        return pos == s.size() && std::isfinite(v);
    } catch (...) {
        return false;
    }
}

// Returns an empty string on success, otherwise the message to print; options read before the
// error stay written in o.
std::string parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::vector<std::string>* extra) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own increment then steps past it.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        double d;
        if (a == "--scene") {
            if (!value(o.scene)) return "--scene needs a scene name";
        } else if (a == "--seconds") {
            if (!value(v) || !parseNumber(v, d) || d < 0 || d > 36000) return "--seconds needs a time from 0 to 36000";
            o.seconds = d;
        } else if (a == "--dt") {
            if (!value(v) || !parseNumber(v, d) || d <= 0 || d > 1) return "--dt needs a frame time above 0 and up to 1";
            o.dt = d;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return "--input needs a file";
        } else if (a == "--seed") {
            if (!value(v) || !parseNumber(v, d) || d < 0 || d != std::floor(d)) return "--seed needs a whole number";
            o.seed = std::uint64_t(d);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return "--data-dir needs a folder";
        } else if (a == "--dump") {
            // A caller that passes extra gets options unknown here as name and value pairs, to
            // parse itself. With null, or with no value after the name, they are errors.
            if (!value(o.dumpFile)) return "--dump needs a file";
        } else if (extra && a.rfind("--", 0) == 0 && i + 1 < args.size()) {
            extra->push_back(a);
            extra->push_back(args[++i]);
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    if (o.scene.empty()) return "--scene is required";
    return {};
}

// Steps the scene through round(seconds / dt) frames and leaves the last world in scenes for the
// caller to read. The script must be in time order.
void runSim(const SimOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script) {
    if (!o.dataDir.empty()) eng::Application::setPersistentDataPath(o.dataDir);
    // Installed before the load so that it is in place for the first world too. It holds a
    // reference to o, so o has to outlive the use of scenes.
    scenes.onNewWorld = [&](eng::World& w) {
        w.setScreenSize(o.width, o.height);
    };
    scenes.loadScene(o.scene);
    scenes.world().random().setSeed(o.seed);
    size_t next = 0;
    double t = 0;
    // Rounded, not truncated: 0.3 / 0.1 comes out just under 3 in doubles and would lose a frame.
    auto frames = std::uint64_t(std::llround(o.seconds / o.dt));
    for (std::uint64_t f = 0; f < frames; ++f) {
        // Events at or before the start of this frame's time are fed to it.
        while (next < script.size() && script[next].t <= t + 1e-9) {
            const ScriptEvent& e = script[next++];
            auto& in = scenes.world().input();
            switch (e.kind) {
                case ScriptEvent::Kind::Joy: in.setJoystick(e.h, e.v); break;
                case ScriptEvent::Kind::Key: in.pressKey(e.name); break;
                case ScriptEvent::Kind::Press: in.pressButton(e.name); break;
                case ScriptEvent::Kind::Tap: in.tap({e.h, e.v}); break;
            }
        }
        // A joy event sets the stick once, to be held until the next one. If the frame swaps the
        // world, the held position is carried into the new world's input, so it is read before the
        // old world can go away.
        float jh = scenes.world().input().horizontal(), jv = scenes.world().input().vertical();
        eng::World* before = &scenes.world();
        scenes.frame(float(o.dt));
        if (&scenes.world() != before) scenes.world().input().setJoystick(jh, jv);
        t += o.dt;
    }
}

// Binary mode keeps the bytes as they are. ok tells whether the file opened, which sets an empty
// file, a valid script without events, apart from an unreadable one.
static std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static const char* kSimUsage =
    "usage: mealcourt sim --scene NAME --seconds T [--dt S] [--input FILE] [--seed N] [--data-dir DIR] [--dump FILE]\n";

// argv[0] is the command's own name, so options start at argv[1]. Exceptions other than
// ContentError from the run pass through to main.
int runSimCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    SimOptions o;
    std::string err = parseSimOptions(args, o, nullptr);
    if (!err.empty()) {
        std::cerr << "mealcourt sim: " << err << "\n" << kSimUsage;
        return 2;
    }
    std::vector<ScriptEvent> script;
    if (!o.inputFile.empty()) {
        bool ok;
        std::string text = readFile(o.inputFile, ok);
        if (!ok) {
            std::cerr << "mealcourt sim: cannot read input file " << o.inputFile << "\n";
            return 2;
        }
        try {
            script = parseInputScript(text, o.inputFile);
        } catch (const std::exception& e) {
            std::cerr << "mealcourt sim: " << e.what() << "\n";
            return 2;
        }
    }
    eng::SceneManager scenes(eng::Content::shared());
    try {
        runSim(o, scenes, script);
    } catch (const eng::ContentError& e) {
        std::cerr << "mealcourt sim: " << e.what() << "\n";
        return 1;
    }
    json dump = eng::dumpWorld(scenes.world());
    std::string text = dump.dump(1) + "\n";
    if (o.dumpFile.empty() || o.dumpFile == "-") {
        std::cout << text;
    } else {
        std::ofstream out(o.dumpFile, std::ios::binary);
        out << text;
        // A failed open leaves the stream failed as well, so this one test covers it.
        if (!out) {
            std::cerr << "mealcourt sim: cannot write " << o.dumpFile << "\n";
            return 1;
        }
    }
    return 0;
}

// Prints every problem found in the content and the models to stderr, one per line, and returns 1
// if there was at least one.
int runCheckContentCommand(int argc, char** argv) {
    if (argc > 1) {
        std::cerr << "mealcourt check-content: unknown option \"" << argv[1] << "\"\nusage: mealcourt check-content\n";
        return 2;
    }
    auto problems = eng::Content::shared().check();
    for (auto& p : render::checkModels(eng::Content::shared().dir())) problems.push_back(p);
    for (auto& p : problems) std::cerr << p << "\n";
    if (problems.empty()) {
        std::cout << "content OK: " << eng::Content::shared().dir() << "\n";
        return 0;
    }
    return 1;
}

}  // namespace mc
