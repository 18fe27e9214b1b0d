#ifndef __EMSCRIPTEN__
#include "platform/Desktop.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include "audio/Audio.h"
#include "audio/CuePlayer.h"
#include "engine/Application.h"
#include "engine/Notices.h"
#include "engine/UI.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "platform/GameLoop.h"
#include "platform/SafeArea.h"
#include "runner/InputRecorder.h"
#include "runner/InputScript.h"
#include "platform/Offscreen.h"
#include "ui/Settings.h"
#include "ui/SettingsPanel.h"
#include "stb_image_write.h"

namespace mc {

namespace {

struct Desktop {
    platform::GameLoop* loop = nullptr;
    GLFWwindow* window = nullptr;
    bool mouseDown = false;
    // Where the window was before it went full screen, to come back to.
    platform::WindowPlace windowed;

    platform::WindowPlace place() const {
        platform::WindowPlace p = windowed;
        p.known = true;
        p.fullScreen = glfwGetWindowMonitor(window) != nullptr;
        if (!p.fullScreen) {
            glfwGetWindowPos(window, &p.x, &p.y);
            glfwGetWindowSize(window, &p.width, &p.height);
        }
        return p;
    }

    void toggleFullScreen() {
        if (glfwGetWindowMonitor(window)) {
            glfwSetWindowMonitor(window, nullptr, windowed.x, windowed.y, windowed.width, windowed.height, 0);
            return;
        }
        windowed = place();
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }

    eng::Vec2 toPixels(double x, double y) const {
        int ww, wh, fw, fh;
        glfwGetWindowSize(window, &ww, &wh);
        glfwGetFramebufferSize(window, &fw, &fh);
        float sx = ww > 0 ? float(fw) / float(ww) : 1, sy = wh > 0 ? float(fh) / float(wh) : 1;
        return {float(x) * sx, float(fh) - float(y) * sy};
    }
};

Desktop* desktopOf(GLFWwindow* w) { return static_cast<Desktop*>(glfwGetWindowUserPointer(w)); }

void onKey(GLFWwindow* w, int key, int, int action, int) {
    if (action != GLFW_PRESS) return;
    Desktop* d = desktopOf(w);
    switch (key) {
        case GLFW_KEY_SPACE:
            d->loop->pressKey("Space");
            break;
        case GLFW_KEY_B:
            d->loop->pressKey("B");
            break;
        case GLFW_KEY_C:
            d->loop->pressKey("C");
            break;
        case GLFW_KEY_S:
            d->loop->pressKey("S");
            break;
        case GLFW_KEY_D:
            d->loop->pressKey("D");
            break;
        case GLFW_KEY_ESCAPE:
            // As in the games it is like: the settings card, not the end of the game.
            d->loop->pressPanel(d->loop->panel().isOpen() ? "close" : "open");
            break;
        case GLFW_KEY_P:
            d->loop->setPaused(!d->loop->paused());
            break;
        case GLFW_KEY_F11:
            d->toggleFullScreen();
            break;
        default:
            break;
    }
}

void onMouseButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Desktop* d = desktopOf(w);
    double x, y;
    glfwGetCursorPos(w, &x, &y);
    if (action == GLFW_PRESS) {
        d->mouseDown = true;
        d->loop->pointerDown(0, d->toPixels(x, y));
    } else {
        d->mouseDown = false;
        d->loop->pointerUp(0);
    }
}

void onCursor(GLFWwindow* w, double x, double y) {
    Desktop* d = desktopOf(w);
    if (d->mouseDown) d->loop->pointerMove(0, d->toPixels(x, y));
}

float keyAxis(GLFWwindow* w, int neg1, int neg2, int pos1, int pos2) {
    auto down = [&](int k) { return glfwGetKey(w, k) == GLFW_PRESS ? 1.0f : 0.0f; };
    return std::min(1.0f, down(pos1) + down(pos2)) - std::min(1.0f, down(neg1) + down(neg2));
}

GLFWwindow* openWindow(int w, int h) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SAMPLES, 4);
    GLFWwindow* win = glfwCreateWindow(w, h, "Mealcourt", nullptr, nullptr);
    if (!win) {
        // Some X servers only give ES contexts through EGL.
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        win = glfwCreateWindow(w, h, "Mealcourt", nullptr, nullptr);
    }
    return win;
}

// A window placed where no monitor shows it (a monitor unplugged since) opens where the system puts it.
bool onSomeMonitor(const platform::WindowPlace& p) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        int mx, my, mw, mh;
        glfwGetMonitorWorkarea(monitors[i], &mx, &my, &mw, &mh);
        if (p.x + 80 <= mx + mw && p.x + p.width >= mx + 80 && p.y >= my - 20 && p.y + 40 <= my + mh)
            return true;
    }
    return false;
}

// `play --record`: the person's input, step by step, and the save the run started from beside it.
struct Recording {
    InputRecorder recorder;
    std::string scene, startSave;
    std::uint64_t steps = 0;
    int width = 0, height = 0;
    bool resized = false;

    // Before the window opens, so that a file that cannot be written is said before any play.
    std::string open(const std::string& file, const std::string& input) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!input.empty() && (file == input || fs::equivalent(file, input, ec)))
            return "--record would write over the --input script " + input + ": record to another file";
        std::string err = recorder.open(file);
        if (!err.empty()) return err;
        // The replay must start where the play did: the save as it is before the game reads it.
        const std::string save = eng::Application::persistentDataPath() + "/save.dat";
        startSave = file + ".save.dat";
        fs::remove(startSave, ec);
        if (fs::is_regular_file(save, ec) && !fs::copy_file(save, startSave, ec))
            return "cannot copy the starting save " + save + " to " + startSave + " (" + ec.message() + ")";
        if (!fs::exists(startSave, ec)) startSave.clear();
        return {};
    }

    // Live play steps at exactly 1/60 s from the clock (a scripted or counted run already steps so).
    void follow(platform::GameLoop& loop, bool live) {
        scene = loop.scenes().world().sceneName;
        if (live) loop.setFixedStep(1.0 / 60.0);
        loop.beforeStep = [this](eng::World& w) {
            if (steps == 0) {
                width = w.screenWidth();
                height = w.screenHeight();
            }
            resized |= w.screenWidth() != width || w.screenHeight() != height;
            recorder.record(double(steps) / 60.0, w.input());
            ++steps;
        };
    }

    void finish() {
        if (!recorder.recording()) return;
        if (!recorder.finish(double(steps) / 60.0)) {
            std::cerr << "mealcourt: " << recorder.error() << "\n";
            return;
        }
        std::cerr << "replay: " << replayCommand(scene, steps, width, height, recorder.file())
                  << " --data-dir DIR, DIR a new folder "
                  << (startSave.empty()
                          ? "(the play started with no save)"
                          : "holding a copy of " + startSave + " as save.dat (the play's start)")
                  << "\n";
        if (resized)
            std::cerr << "mealcourt: the window changed size during the play; the replay lays the screen out "
                         "at the first size throughout and may go another way\n";
    }
};

// `shot --sound F.wav`: what the run's speakers would have played, cues and music, through OpenAL
// Soft's loopback device, step by step, as a 16-bit stereo WAV file.
class SoundTrack {
public:
    static constexpr int kRate = 44100;
    bool open(const std::string& file, std::string* err) {
        file_ = file;
        if (!audio::Audio::initLoopback(kRate)) {
            *err = "--sound needs OpenAL Soft's loopback device, which this OpenAL lacks";
            return false;
        }
        return true;
    }
    bool recording() const { return !file_.empty(); }
    void step(eng::World& w, double t, double dt) {
        cues_.play(w, t);
        audio::Audio::update(float(dt));
        owed_ += dt * kRate;
        int frames = int(owed_);
        owed_ -= frames;
        size_t at = pcm_.size();
        pcm_.resize(at + 2 * size_t(frames));
        audio::Audio::renderLoopback(pcm_.data() + at, frames);
    }
    bool finish(std::string* err) {
        audio::Audio::shutdown();
        float peak = 0;
        size_t full = 0;
        std::vector<std::int16_t> s16(pcm_.size());
        for (size_t i = 0; i < pcm_.size(); ++i) {
            float v = pcm_[i];
            peak = std::max(peak, std::fabs(v));
            full += std::fabs(v) >= 1.0f;
            s16[i] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        if (!f) {
            *err = "cannot write " + file_;
            return false;
        }
        auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const std::uint32_t bytes = std::uint32_t(s16.size() * 2);
        std::fwrite("RIFF", 1, 4, f);
        u32(36 + bytes);
        std::fwrite("WAVEfmt ", 1, 8, f);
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
    std::vector<float> pcm_;
    double owed_ = 0;
    audio::CuePlayer cues_;
};

}  // namespace

int runDesktop(int argc, char** argv) {
    if (wantsHelp({argv + 1, argv + argc})) {
        std::cout << playUsage();
        return 0;
    }
    std::string scene, dataDir, input, record;
    bool autoplay = false;
    int width = 1280, height = 720;
    bool sized = false;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--scene") {
            if (!value(scene))
                return std::cerr << "mealcourt: --scene needs a scene name\n" << playUsage(), 2;
        } else if (a == "--data-dir") {
            if (!value(dataDir))
                return std::cerr << "mealcourt: --data-dir needs a folder\n" << playUsage(), 2;
        } else if (a == "--size") {
            if (!value(v) || !parseSize(v, width, height))
                return std::cerr << "mealcourt: --size needs WxH, each 16 to 8192\n" << playUsage(), 2;
            sized = true;
        } else if (a == "--input") {
            if (!value(input))
                return std::cerr << "mealcourt: --input needs an input file\n" << playUsage(), 2;
        } else if (a == "--autoplay") {
            autoplay = true;
        } else if (a == "--record") {
            if (!value(record) || record.empty())
                return std::cerr << "mealcourt: --record needs a file\n" << playUsage(), 2;
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!value(v) || !parseWhole(v, 1000000, n) || n == 0)
                return std::cerr << "mealcourt: --frames needs a count from 1 to 1000000\n" << playUsage(), 2;
            frames = long(n);
        } else {
            std::cerr << "mealcourt: unknown option \"" << a << "\"\n" << playUsage();
            return 2;
        }
    }
    // A scripted run plays in the window at 1/60 s a frame, as the runner plays it, and ends two seconds
    // after its last event unless --frames says otherwise.
    if (autoplay && !input.empty())
        return std::cerr << "mealcourt: --autoplay plays by itself: not with --input\n" << playUsage(), 2;
    std::vector<ScriptEvent> script;
    if (!input.empty()) {
        std::string err = readInputScript(input, script);
        if (!err.empty()) return std::cerr << "mealcourt: " << err << "\n" << playUsage(), 2;
        if (frames == 0) frames = std::min(1000000L, long((script.empty() ? 0 : script.back().t) * 60) + 120);
    }
    if (!dataDir.empty()) eng::Application::setPersistentDataPath(dataDir);
    Recording recording;
    if (!record.empty()) {
        std::string err = recording.open(record, input);
        if (!err.empty()) return std::cerr << "mealcourt: " << err << "\n" << playUsage(), 2;
    }
    if (!glfwInit()) {
        std::cerr << "mealcourt: cannot open a window (no display?)\n";
        return 1;
    }
    // The window opens where it was last closed, unless --size says otherwise; only a person's play
    // (not a counted or scripted run) remembers where it ended.
    const bool live = frames == 0;
    platform::WindowPlace place = platform::Settings::load().window;
    if (!sized && place.known) {
        width = place.width;
        height = place.height;
    }
    GLFWwindow* win = openWindow(width, height);
    if (!win) {
        std::cerr << "mealcourt: cannot create an OpenGL ES 3 window\n";
        glfwTerminate();
        return 1;
    }
    if (!sized && place.known && onSomeMonitor(place)) glfwSetWindowPos(win, place.x, place.y);
    glfwMakeContextCurrent(win);
    audio::Audio::init();
    glfwSwapInterval(frames > 0 ? 0 : 1);

    int code = 0;
    {
        platform::GameLoop loop(eng::Content::shared());
        Desktop d{&loop, win};
        d.windowed = d.place();
        if (live && !sized && place.known && place.fullScreen) d.toggleFullScreen();
        {
            platform::SettingsPanel::Options o;
            o.saveFolder = eng::Application::persistentDataPath();
            loop.panel().setOptions(o);
        }
        glfwSetWindowUserPointer(win, &d);
        glfwSetKeyCallback(win, onKey);
        glfwSetMouseButtonCallback(win, onMouseButton);
        glfwSetCursorPosCallback(win, onCursor);
        std::string err;
        if (!loop.initGraphics(&err)) {
            std::cerr << "mealcourt: " << err << "\n";
            code = 1;
        } else {
            try {
                int fw, fh;
                glfwGetFramebufferSize(win, &fw, &fh);
                loop.frame(0, fw, fh);  // the size is known before the scene's hooks run
                loop.start(scene);
                if (autoplay) loop.startAutoplay();
                if (recording.recorder.recording()) recording.follow(loop, frames == 0);
            } catch (const std::exception& e) {
                std::cerr << "mealcourt: " << e.what() << "\n";
                code = 1;
            }
        }
        if (code == 0) {
            // A desktop has nothing to vibrate: the pulses are counted, and felt only on a phone.
            std::vector<double> times;
            double last = glfwGetTime();
            size_t next = 0;
            while (!glfwWindowShouldClose(win)) {
                glfwPollEvents();
                double now = glfwGetTime();
                float dt = float(now - last);
                last = now;
                if (input.empty()) {
                    loop.setKeyAxes(keyAxis(win, GLFW_KEY_A, GLFW_KEY_LEFT, GLFW_KEY_D, GLFW_KEY_RIGHT),
                                    keyAxis(win, GLFW_KEY_S, GLFW_KEY_DOWN, GLFW_KEY_W, GLFW_KEY_UP));
                } else {
                    // As the runner feeds it, but the joystick as the keys' axes: the thumb's stays free.
                    try {
                        feedScript(script, next, double(times.size()) / 60.0, loop.scenes().world(), input,
                                   [&](float h, float v) { loop.setKeyAxes(h, v); });
                    } catch (const ScriptError& e) {
                        std::cerr << "mealcourt: " << e.what() << "\n";
                        code = 1;
                        break;
                    }
                }
                int fw, fh;
                glfwGetFramebufferSize(win, &fw, &fh);
                auto t0 = std::chrono::steady_clock::now();
                loop.frame(frames > 0 ? 1.0f / 60.0f : dt, fw, fh);
                glfwSwapBuffers(win);
                if (frames > 0) {
                    glFinish();
                    times.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                            .count());
                    if (long(times.size()) >= frames) break;
                }
            }
            if (!times.empty()) {
                std::sort(times.begin(), times.end());
                std::printf("frames %zu, median %.2f ms, p90 %.2f ms (%dx%d, %s)\n", times.size(),
                            times[times.size() / 2], times[times.size() * 9 / 10], width, height,
                            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            }
            if (live) {
                platform::Settings s = loop.settings();
                s.window = d.place();
                loop.changeSettings(s);
            }
            loop.scenes().world().quit();
            // The quit hooks save; the last record must be on disk before the process goes.
            mc::SaveLoadSystem::waitForWrites();
            mc::savefile::waitForDurability();
            recording.finish();
        }
        eng::Haptics::setHook(nullptr);
        audio::Audio::shutdown();
    }
    glfwDestroyWindow(win);
    glfwTerminate();
    return code;
}

int runShotCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc), extra;
    if (wantsHelp(args)) {
        std::cout << shotUsage();
        return 0;
    }
    // A flag of shot's own, without a value, taken out before the run's options are read.
    const bool card = std::erase(args, std::string("--settings")) > 0;
    SimOptions o;
    std::string err = parseSimOptions(args, o, &extra);
    std::string out, sound;
    for (size_t i = 0; err.empty() && i < extra.size(); i += 2) {
        if (extra[i] != "--out" && extra[i] != "--sound")
            err = "unknown option \"" + extra[i] + "\"";
        else if (i + 1 >= extra.size() || extra[i + 1].empty())
            err = extra[i] + " needs a file";
        else
            (extra[i] == "--out" ? out : sound) = extra[i + 1];
    }
    if (err.empty() && (o.hash || o.profile || !o.recordFile.empty()))
        err = "--hash, --profile and --record belong to sim";
    if (err.empty() && out.empty()) err = "--out is required";
    if (!err.empty()) {
        std::cerr << "mealcourt shot: " << err << "\n" << shotUsage();
        return 2;
    }
    std::vector<ScriptEvent> script;
    if (!o.inputFile.empty()) err = readInputScript(o.inputFile, script);
    if (!err.empty()) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 2;
    }
    eng::SceneManager scenes(eng::Content::shared());
    // The same run as sim's, the level file included.
    CurrentLevel::follow(scenes);
    render::FrameKit kit;
    render::FrameBuilder& builder = kit.builder;
    // The flourishes of the last moments (a money label rising, a burst) show as in play.
    RunHooks hooks;
    SoundTrack track;
    if (!sound.empty() && !track.open(sound, &err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    // Notices too, such as a level that would not open.
    eng::Notices::reset();
    eng::NoticeBanner notices;
    // The HUD keeps off the screen's edges as in play.
    const eng::Vec4 insets = platform::safeInsetsFor(o.width, o.height, eng::Vec4(0));
    hooks.beforeFrame = [&](eng::World& w, double) { w.setSafeInsets(insets); };
    hooks.afterFrame = [&](eng::World& w, double t) {
        builder.takeCues(w);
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
            if (drawn || !j.gameObject()->activeInHierarchy()) return;
            float radius = platform::FloatingJoystick::radiusFor(o.width, o.height);
            eng::Vec2 c = r.screenMin() + r.screenSize() * 0.5f;
            render::FrameBuilder::addJoystick(frame, c, c + axes * radius, radius, 1);
            drawn = true;
        });
    // The gear over the game, as the player sees it (with --settings, the card it opens on the desktop).
    platform::SettingsPanel panel;
    if (card) {
        panel.setOptions({false, eng::Application::persistentDataPath()});
        panel.setOpen(true);
    }
    panel.setInsets(insets);
    panel.layout(o.width, o.height, platform::Settings::load(), false);
    panel.draw(builder, frame);
    builder.addBanner(frame, notices.text(), notices.alpha(), 0,
                      platform::belowTopHud(w, panel.buttons().front().min.y));
    std::vector<std::uint8_t> rgba;
    if (!gl.renderOffscreen(frame, o.width, o.height, rgba)) {
        std::cerr << "mealcourt shot: offscreen drawing failed\n";
        return 1;
    }
    if (!stbi_write_png(out.c_str(), o.width, o.height, 4, rgba.data(), o.width * 4)) {
        std::cerr << "mealcourt shot: cannot write " << out << "\n";
        return 1;
    }
    if (track.recording() && !track.finish(&err)) {
        std::cerr << "mealcourt shot: " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mc
#endif
