/*
 * Loads an input script and plays it into a world. readInputScript() checks and reads the file and
 * hands its text to parseInputScript(), which makes one event of each non-blank line and throws at
 * the first bad one; the exception comes back to the caller as a message. feedScript() is then
 * called as time advances and relies on the time order the parser has enforced. The caller owns
 * the index `next` and keeps it between calls, since it marks the first event not yet delivered.
 */
#include "runner/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/Content.h"
#include "engine/SceneBuild.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"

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

// Counts open brackets without parsing. Brackets inside strings are skipped, and an escaped quote
// does not end a string, so a name may contain either. {"t":1,"tap":[3,4]} reaches depth 2; a
// fifth open bracket is refused.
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
            // A stray closing bracket can take the depth below 0; the JSON parser stops at it
            // later.
            --depth;
        }
    }
    return false;
}

// A pair of finite numbers, each within ±limit.
bool numberPair(const json& a, double limit, double& x, double& y) {
    if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number()) return false;
    // x and y are set before the range test, so they are meaningful only when this returns true.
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
    // Lower than any accepted time, so the first event passes the order test. Equal times pass
    // too, which lets several events share a frame.
    double lastT = -1e300;
    while (std::getline(in, line)) {
        ++n;
        // Blank lines are skipped after being counted, so the numbers in messages match the file.
        // The \r covers a blank line with a Windows line ending.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(file + ":" + std::to_string(n) + ": " + why);
        };
        if (tooDeep(line)) fail("nested deeper than an event can be");
        // The parser keeps the last of repeated keys; a script that says two things means neither.
        std::vector<std::set<std::string>> seen;
        std::string duplicate;
        // Keeps one set of keys for each open object, so a key repeated in a nested object is not
        // taken for a duplicate. In {"t":1,"key":"B","key":"C"} the second insert fails and
        // `duplicate` becomes "key". Returning true makes the parser keep the value.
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
            // The library's message starts with an error id in square brackets; the text after "]
            // " is kept, or all of it when there is no such mark.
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
                // The wide limit refuses absurd numbers, while moderate overshoot is clamped
                // below: [2, -0.5] becomes 1 and -0.5.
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
                // Key names come from a fixed list and can be checked now. A button path depends
                // on the scene loaded at that moment, so feedScript() checks it on delivery.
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
        // A line with only "t" counts 0 kinds, and one with both "joy" and "key" counts 2; both
        // are refused.
        if (kinds != 1) fail("one event per line: joy, key, press or tap");
        out.push_back(e);
    }
    return out;
}

void feedScript(const std::vector<ScriptEvent>& script, size_t& next, double t, eng::World& world,
                const std::string& file, const std::function<void(float, float)>& joystick) {
    // The small slack absorbs rounding in the caller's time: an event at 0.1 is still delivered
    // when t is 0.09999999999, not a frame later.
    while (next < script.size() && script[next].t <= t + 1e-9) {
        // The index moves on before delivery, so an event that throws is not fed again by a later
        // call.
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
    // The last read() usually fails for want of a full chunk, yet gcount() still tells how many
    // bytes came. A file of 70000 bytes arrives as 65536 and then 4464, and the next turn, with 0,
    // ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, std::size_t(in.gcount()));
        if (text.size() > kMaxInputBytes) return tooBig;
    }
    // Reaching the end sets the eof and fail bits but not the bad bit, so bad() singles out a real
    // read error.
    if (in.bad()) return "cannot read input file " + file;
    try {
        // `out` is assigned after the whole text has parsed, so on an error it keeps what it held
        // before.
        out = parseInputScript(text, file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace mc
