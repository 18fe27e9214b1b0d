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

#include "audio/Audio.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "platform/GameLoop.h"
#include "runner/InputRecorder.h"
#include "runner/InputScript.h"
#include "runner/Options.h"
#include "runner/Sim.h"
#include "runner/Usage.h"
#include "ui/Settings.h"
#include "ui/SettingsPanel.h"

namespace mc {

namespace {

// What the GLFW callbacks need, reached through the window's user pointer. The loop and the window
// are borrowed from runDesktop and must outlive it.
struct Desktop {
    platform::GameLoop* loop = nullptr;
    GLFWwindow* window = nullptr;
    bool mouseDown = false;
    // Where the window was before it went full screen, to come back to.
    platform::WindowPlace windowed;

    // In full screen the position and size stay those kept in windowed, because GLFW would report
    // the monitor's. The saved place therefore still says where to return to, with fullScreen set
    // beside it.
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
        // Taken before the switch, while GLFW still reports the windowed geometry. Without a
        // monitor or a video mode the window stays as it is.
        windowed = place();
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }

    // Turns GLFW's cursor position, in window units from the top left, into framebuffer pixels
    // from the bottom left. With a 1280x720 window on a 2560x1440 framebuffer, (100, 50) scales by
    // 2 and flips to (200, 1340). A window of zero size scales by 1 rather than dividing by zero.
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
    // Repeats and releases stop here, so a held key counts once. S and D also steer, but keyAxis
    // polls those by itself.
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
        // Remembered so that onCursor passes on drags and drops plain hovering. Pointer number 0
        // ties the down, the moves and the up together.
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

// Each side is capped at 1 before the subtraction, so A and Left together still give -1, and A,
// Left and D give 0 instead of leaning left.
float keyAxis(GLFWwindow* w, int neg1, int neg2, int pos1, int pos2) {
    auto down = [&](int k) { return glfwGetKey(w, k) == GLFW_PRESS ? 1.0f : 0.0f; };
    return std::min(1.0f, down(pos1) + down(pos2)) - std::min(1.0f, down(neg1) + down(neg2));
}

GLFWwindow* openWindow(int w, int h) {
    // Hints stay set between calls, so the second attempt below asks for the same ES 3.0 context
    // and 4 samples and differs just in how the context is made. Null comes back when both
    // attempts fail.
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
    std::string open(const std::string& file) {
        namespace fs = std::filesystem;
        std::error_code ec;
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
        // Call this after the scene has started, since its name is read from the world here. The
        // hook below captures this object, so the Recording must outlive the loop's last step.
        scene = loop.scenes().world().sceneName;
        if (live) loop.setFixedStep(1.0 / 60.0);
        loop.beforeStep = [this](eng::World& w) {
            if (steps == 0) {
                width = w.screenWidth();
                height = w.screenHeight();
            }
            resized |= w.screenWidth() != width || w.screenHeight() != height;
            // Recorded before the step runs, so the time and input written are those the step is
            // about to use. Step 90 is written at 1.5 s.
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

}  // namespace

int runDesktop(int argc, char** argv) {
    RunOptions o;
    std::vector<ScriptEvent> script;
    if (auto exit = startRunCommand(RunCommand::Play, {argv + 1, argv + argc}, o, script)) return *exit;
    const std::string& input = o.inputFile;
    const bool sized = o.sizeGiven;
    int width = o.width, height = o.height;
    // A scripted run plays in the window at 1/60 s a frame, as the runner plays it, and ends two seconds
    // after its last event unless --frames says otherwise.
    long frames = long(o.frames);
    if (!input.empty() && frames == 0)
        frames = std::min(1000000L, long((script.empty() ? 0 : script.back().t) * 60) + 120);
    if (!o.dataDir.empty()) eng::Application::setPersistentDataPath(o.dataDir);
    Recording recording;
    if (!o.recordFile.empty()) {
        std::string err = recording.open(o.recordFile);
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
                loop.start(o.scene);
                if (o.autoplay) loop.startAutoplay();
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

}  // namespace mc
#endif
