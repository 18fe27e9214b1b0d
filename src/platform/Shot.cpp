/*
 * Plays a scene headless through runSim(), then draws the world it leaves behind into a PNG, with
 * the run's sound as a WAV file on request. Hooks around each step collect what one final picture
 * could not know: visual cues, notices and audio samples. The GL context is made only after the
 * run, so the simulation itself needs none. The picture is written before the sound. Failures end
 * the command with 1, a bad input script with 2.
 */
#ifndef __EMSCRIPTEN__
#include "platform/Shot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include "audio/Audio.h"
#include "audio/CuePlayer.h"
#include "engine/Application.h"
#include "engine/Notices.h"
#include "engine/UI.h"
#include "game/save/CurrentLevel.h"
#include "platform/GLRenderer.h"
#include "platform/Offscreen.h"
#include "platform/SafeArea.h"
#include "render/DrawList.h"
#include "runner/InputScript.h"
#include "runner/Options.h"
#include "runner/Sim.h"
#include "runner/Usage.h"
#include "stb_image_write.h"
#include "ui/FloatingJoystick.h"
#include "ui/Settings.h"
#include "ui/SettingsPanel.h"

namespace mc {

namespace {

// `shot --sound F.wav`: what the run's speakers would have played, cues and music, through OpenAL
// Soft's loopback device, step by step, as a 16-bit stereo WAV file.
class SoundTrack {
public:
    // Sample frames per second, for both the loopback device and the WAV header; the two must
    // agree or the file plays at the wrong pitch.
    static constexpr int kRate = 44100;
    // Has to succeed before the run starts, since step() renders from the loopback device it sets
    // up.
    bool open(const std::string& file, std::string* err) {
        file_ = file;
        if (!audio::Audio::initLoopback(kRate)) {
            *err = "--sound needs OpenAL Soft's loopback device, which this OpenAL lacks";
            return false;
        }
        return true;
    }
    bool recording() const { return !file_.empty(); }
    // Cues start before the samples are rendered, so a sound begins within the step that caused
    // it.
    void step(eng::World& w, double t, double dt) {
        cues_.play(w, t);
        audio::Audio::update(float(dt));
        // The fraction of a sample frame is carried over, so sound and game time do not drift
        // apart. At 1/60 s each step gives 735 frames; at 1/144 s it is 306.25, so about every
        // fourth step renders 307 instead of 306.
        owed_ += dt * kRate;
        int frames = int(owed_);
        owed_ -= frames;
        size_t at = pcm_.size();
        // Two floats per frame, left and right. The old end is kept as an index because resizing
        // may move the buffer.
        pcm_.resize(at + 2 * size_t(frames));
        audio::Audio::renderLoopback(pcm_.data() + at, frames);
    }
    // Turns the collected floats into 16-bit samples and writes them behind a 44-byte WAV header.
    // Call it once, after the last step, as it shuts the audio down.
    bool finish(std::string* err) {
        audio::Audio::shutdown();
        float peak = 0;
        size_t full = 0;
        std::vector<std::int16_t> s16(pcm_.size());
        for (size_t i = 0; i < pcm_.size(); ++i) {
            float v = pcm_[i];
            peak = std::max(peak, std::fabs(v));
            // Counts samples at or beyond full scale, so the closing line on standard error shows
            // whether the mix was clipped.
            full += std::fabs(v) >= 1.0f;
            // Clamping comes first, as a louder sample would not fit 16 bits: 1.2 becomes 32767,
            // and 0.5 becomes 16384.
            s16[i] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        if (!f) {
            *err = "cannot write " + file_;
            return false;
        }
        // Both helpers write the host's own byte order, so the header relies on a little-endian
        // machine, as WAV fields are little-endian.
        auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const std::uint32_t bytes = std::uint32_t(s16.size() * 2);
        std::fwrite("RIFF", 1, 4, f);
        // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
        // for the data chunk's head make 36. One second of sound is 176400 bytes, giving 176436.
        u32(36 + bytes);
        std::fwrite("WAVEfmt ", 1, 8, f);
        // The format chunk's 16 bytes: PCM, two channels, the rate, bytes per second, 4 bytes per
        // stereo frame and 16 bits per sample.
        u32(16);
        u16(1);
        u16(2);
        u32(kRate);
        u32(kRate * 4);
        u16(4);
        u16(16);
        std::fwrite("data", 1, 4, f);
        u32(bytes);
        std::fwrite(s16.data(), 2, s16.size(), f);
        bool ok = std::fclose(f) == 0;
        if (!ok) *err = "cannot write " + file_;
        std::fprintf(stderr, "sound: %.1f s, peak %.3f, %zu samples at full scale\n",
                     double(pcm_.size() / 2) / kRate, double(peak), full);
        return ok;
    }

private:
    std::string file_;
    // Interleaved stereo for the whole run, held in memory until finish(), so long runs cost
    // memory.
    std::vector<float> pcm_;
    // Sample frames due but not yet rendered, less than one between steps.
    double owed_ = 0;
    audio::CuePlayer cues_;
};

}  // namespace

int runShotCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunOptions o;
    std::vector<ScriptEvent> script;
    // A value here means the command is already settled, and it becomes the exit code.
    if (auto exit = startRunCommand(RunCommand::Shot, args, o, script)) return *exit;
    eng::SceneManager scenes(eng::Content::shared());
    // The same run as sim's, the level file included.
    CurrentLevel::follow(scenes);
    render::FrameKit kit;
    render::FrameBuilder& builder = kit.builder;
    // The flourishes of the last moments (a money label rising, a burst) show as in play.
    RunHooks hooks;
    SoundTrack track;
    std::string err;
    if (!o.soundFile.empty() && !track.open(o.soundFile, &err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    // Notices too, such as a level that would not open.
    eng::Notices::reset();
    eng::NoticeBanner notices;
    // The HUD keeps off the screen's edges as in play.
    const eng::Vec4 insets = platform::safeInsetsFor(o.width, o.height, eng::Vec4(0));
    // Set before every step, not once, because a scene change brings a new world.
    hooks.beforeFrame = [&](eng::World& w, double) { w.setSafeInsets(insets); };
    hooks.afterFrame = [&](eng::World& w, double t) {
        builder.takeCues(w);
        // Notices age by game time, so the picture shows them as faded as they would be at that
        // moment of play.
        notices.update(float(o.dt));
        if (track.recording()) track.step(w, t, o.dt);
    };
    try {
        runSim(o, scenes, script, nullptr, &hooks);
    } catch (const ScriptError& e) {
        std::cerr << "mealcourt shot: " << e.what() << "\n";
        return 2;
    } catch (const eng::ContentError& e) {
        std::cerr << "mealcourt shot: " << e.what() << "\n";
        return 1;
    }

    // Declared before the renderer, so it is destroyed after it and the context outlives the GL
    // objects.
    platform::OffscreenContext ctx;
    if (!ctx.create(&err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    render::GLRenderer gl;
    if (!gl.init(&kit.font, &kit.icons, &err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    eng::World& w = scenes.world();
    render::Frame frame;
    builder.build(w, frame);
    // Show the joystick where a thumb would hold it while the script is steering.
    eng::Vec2 axes(w.input().horizontal(), w.input().vertical());
    bool drawn = false;
    if (glm::length(axes) > 0.01f)
        w.each<eng::Joystick, eng::UIRect>([&](eng::Joystick& j, eng::UIRect& r) {
            // Only the first active joystick is drawn, as in play there is one thumb.
            if (drawn || !j.gameObject()->activeInHierarchy()) return;
            float radius = platform::FloatingJoystick::radiusFor(o.width, o.height);
            // The base sits at the middle of the control's rectangle. Axes of (1, 0) put the knob
            // one radius to the right, on the rim.
            eng::Vec2 c = r.screenMin() + r.screenSize() * 0.5f;
            render::FrameBuilder::addJoystick(frame, c, c + axes * radius, radius, 1);
            drawn = true;
        });
    // The gear over the game, as the player sees it (with --settings, the card it opens on the desktop).
    platform::SettingsPanel panel;
    if (o.settingsCard) {
        panel.setOptions({false, eng::Application::persistentDataPath()});
        panel.setOpen(true);
    }
    panel.setInsets(insets);
    // Must precede both the drawing and the banner below, which takes its height from the first
    // button. The last argument says the game is not paused.
    panel.layout(o.width, o.height, platform::Settings::load(), false);
    panel.draw(builder, frame);
    builder.addBanner(frame, notices.text(), notices.alpha(), 0,
                      platform::belowTopHud(w, panel.buttons().front().min.y));
    std::vector<std::uint8_t> rgba;
    if (!gl.renderOffscreen(frame, o.width, o.height, rgba)) {
        std::cerr << "mealcourt shot: offscreen drawing failed\n";
        return 1;
    }
    if (!stbi_write_png(o.outFile.c_str(), o.width, o.height, 4, rgba.data(), o.width * 4)) {
        std::cerr << "mealcourt shot: cannot write " << o.outFile << "\n";
        return 1;
    }
    // Comes last, so a failed sound file still leaves the finished picture on disk, though the
    // command returns 1.
    if (track.recording() && !track.finish(&err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mc
#endif
