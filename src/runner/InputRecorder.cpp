/*
 * Turns the input of a run into JSON lines, gathered in text_ and written to the file about once
 * per second of run time. A recording has to be opened before record() does anything; record()
 * then adds a joystick line when the axes change, followed by the frame's keys, presses and taps.
 * finish() adds a closing joystick line and ends the recording, and later record() calls are
 * ignored.
 */
#include "runner/InputRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Reflect.h"

namespace mc {

namespace {

// Tries rising precision until the text parses back to the same T. 0.1f stops at 6 digits as
// "0.1"; 9 digits are enough for any finite float and 17 for any double, so the last try succeeds.
template <class T>
std::string shortest(T x, int fromDigits, int toDigits) {
    char buf[40];
    for (int p = fromDigits; p <= toDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, double(x));
        if (T(std::strtod(buf, nullptr)) == x) break;
    }
    std::string s = buf;
    // "-0" reads back as an integer, and so as +0; a sign flip can turn an angle the other way.
    if (std::signbit(x) && s == "-0") s = "-0.0";
    return s;
}

// What the script's reader accepts: axes of -1..1, taps within a million pixels, finite numbers only.
float axis(float a) { return std::isfinite(a) ? std::fmax(-1.0f, std::fmin(1.0f, a)) : 0.0f; }
float pixel(float p) { return std::isfinite(p) ? std::fmax(-1e6f, std::fmin(1e6f, p)) : 0.0f; }

// The replace handler turns invalid UTF-8 in a name into the replacement character, where a plain
// dump() would throw.
std::string quoted(const std::string& name) {
    return eng::json(name).dump(-1, ' ', false, eng::json::error_handler_t::replace);
}

}  // namespace

std::string replayCommand(const std::string& scene, std::uint64_t frames, int w, int h,
                          const std::string& file) {
    auto shellWord = [](const std::string& s) {
        if (!s.empty() &&
            s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+=:,") ==
                std::string::npos)
            return s;
        std::string q = "'";
        // Inside single quotes a quote has to close the string, add an escaped quote and reopen
        // it: it's becomes 'it'\''s'. An empty word ends up as ''.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    // Milliseconds are enough: the runner rounds the time to whole frames.
    char seconds[32];
    // For example, 100 frames print as 1.667, which at 60 frames per second is 100.02 and rounds
    // back to 100.
    std::snprintf(seconds, sizeof seconds, "%.3f", double(frames) / 60.0);
    return "mealcourt sim --scene " + shellWord(scene) + " --seconds " + seconds + " --size " +
           std::to_string(w) + "x" + std::to_string(h) + " --input " + shellWord(file);
}

std::string formatFloat(float f) { return shortest(f, 6, 9); }
std::string formatTime(double t) { return shortest(t, 15, 17); }

InputRecorder::~InputRecorder() {
    if (out_) std::fclose(out_);
}

std::string InputRecorder::open(const std::string& file) {
    openInMemory();
    out_ = std::fopen(file.c_str(), "wb");
    if (!out_) {
        // openInMemory() has just switched recording on; without this, record() would keep
        // gathering lines that have no file to go to.
        recording_ = false;
        return "cannot write record file " + file + " (" + std::strerror(errno) + ")";
    }
    file_ = file;
    return {};
}

void InputRecorder::openInMemory() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
    file_.clear();
    error_.clear();
    text_.clear();
    haveJoy_ = false;
    flushedAt_ = 0;
    recording_ = true;
}

std::string InputRecorder::joyLine(double t) const {
    return "{\"t\":" + formatTime(t) + ",\"joy\":[" + formatFloat(h_) + "," + formatFloat(v_) + "]}\n";
}

void InputRecorder::record(double t, const eng::Input& in) {
    if (!recording_) return;
    // Clamped before the comparison, so an axis going from 1.2 to 1.5 stays at 1 and adds no line.
    float h = axis(in.horizontal()), v = axis(in.vertical());
    // Compared as bits: +0 and -0 are different axes to the game.
    if (!haveJoy_ || std::memcmp(&h, &h_, sizeof h) != 0 || std::memcmp(&v, &v_, sizeof v) != 0) {
        h_ = h;
        v_ = v;
        haveJoy_ = true;
        text_ += joyLine(t);
    }
    const std::string at = "{\"t\":" + formatTime(t) + ",";
    for (const std::string& k : in.pendingKeys()) text_ += at + "\"key\":" + quoted(k) + "}\n";
    for (const std::string& b : in.pendingButtons()) text_ += at + "\"press\":" + quoted(b) + "}\n";
    for (const eng::Vec2& p : in.pendingTaps())
        text_ += at + "\"tap\":[" + formatFloat(pixel(p.x)) + "," + formatFloat(pixel(p.y)) + "]}\n";
    // A crash loses at most the last second.
    if (out_ && t - flushedAt_ >= 1.0) {
        flushedAt_ = t;
        flush();
    }
}

void InputRecorder::flush() {
    // In memory there is no file, so this returns early and text_ keeps the whole recording.
    if (!out_ || text_.empty()) return;
    // After the first failure nothing more is written, but text_ is still cleared so that it
    // cannot grow for the rest of the run.
    if (error_.empty() &&
        (std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size() || std::fflush(out_) != 0))
        error_ = "cannot write record file " + file_ + " (" + std::strerror(errno) + ")";
    text_.clear();
}

std::string InputRecorder::script(double t) const { return text_ + joyLine(t); }

bool InputRecorder::finish(double t) {
    // A second call adds no line and gives the first call's result again.
    if (!recording_) return error_.empty();
    text_ += joyLine(t);
    recording_ = false;
    if (out_) {
        flush();
        // Buffered data can fail as late as the close; an earlier error is kept, as it is the
        // first cause.
        if (std::fclose(out_) != 0 && error_.empty())
            error_ = "cannot write record file " + file_ + " (" + std::strerror(errno) + ")";
        out_ = nullptr;
    }
    return error_.empty();
}

}  // namespace mc
