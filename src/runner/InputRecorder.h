#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/Input.h"

namespace mc {

// Writes the input of a run as an input script, so that `sim --input` plays the same run again: told
// once per frame, before it runs, what the world's input is about to deliver. The numbers are written so
// that the script's reader gets back the very same floats.
class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();

    // Starts a recording into `file`, emptied first. Returns a message naming the file and what is wrong
    // with it, empty when fine.
    std::string open(const std::string& file);
    // Starts a recording kept only in memory (text() and script() read it).
    void openInMemory();
    bool recording() const { return recording_; }

    // The frame starting `t` seconds into the run is about to take `input`.
    void record(double t, const eng::Input& input);
    // The run ended at `t`: the last line, so that the script lasts as long as the run. Writes what is
    // left to the file and closes it; false when the file could not take all of it (error() says why).
    bool finish(double t);

    // The lines so far, and the script as if the run ended at `t` (what finish(t) leaves in the file).
    const std::string& text() const { return text_; }
    std::string script(double t) const;
    const std::string& file() const { return file_; }
    // Empty while every write went through.
    const std::string& error() const { return error_; }

private:
    std::string joyLine(double t) const;
    void flush();

    std::FILE* out_ = nullptr;
    std::string file_, error_;
    // In memory: the whole recording; with a file: what is not written yet.
    std::string text_;
    bool recording_ = false, haveJoy_ = false;
    float h_ = 0, v_ = 0;
    double flushedAt_ = 0;
};

// The runner's command that replays a recording of `frames` steps of 1/60 s of `scene`, laid out for a
// screen of w×h, with the file name quoted for a shell where it needs it.
std::string replayCommand(const std::string& scene, std::uint64_t frames, int w, int h,
                          const std::string& file);

// Shortest text that reads back as the same number: a float for the axes and taps, a double for times.
std::string formatFloat(float f);
std::string formatTime(double t);

}  // namespace mc
