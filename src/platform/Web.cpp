#ifdef __EMSCRIPTEN__
#include "platform/Web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Replay.h"
#include "audio/Audio.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/SaveStatus.h"
#include "engine/UI.h"
#include "game/presentation/AwayEarnings.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "platform/GameLoop.h"
#include "runner/InputRecorder.h"

namespace {

struct WebState {
    mc::platform::GameLoop* loop = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    bool storageReady = false;
    bool hidden = false;
    double hiddenAt = 0;  // the wall clock when the page was hidden
    // The page's Web Lock has answered (held or not): until then no absence may be counted.
    bool ownerKnown = false;
    bool failed = false;
    bool contextLost = false;
    double last = 0;
    double dpr = 1;
    double cssW = 0, cssH = 0;
    int fbW = 0, fbH = 0;
    std::set<std::string> held;
    bool mouseDown = false;
    std::uint64_t frames = 0;
};
WebState g;

// "?record": the page's play kept as an input script for `sim --input`, the game stepping at 1/60 s.
struct WebRecording {
    mc::InputRecorder recorder;
    std::string scene;
    std::uint64_t steps = 0;
    int width = 0, height = 0;
};
WebRecording g_rec;

bool urlHas(const char* param) {
    std::string js = std::string("(function(){try{return new URLSearchParams(location.search).has('") +
                     param + "')?1:0;}catch(e){return 0;}})()";
    return emscripten_run_script_int(js.c_str()) == 1;
}

void startRecording() {
    g_rec.recorder.openInMemory();
    g_rec.scene = g.loop->scenes().world().sceneName;
    g.loop->setFixedStep(1.0 / 60.0);
    g.loop->beforeStep = [](eng::World& w) {
        if (g_rec.steps == 0) {
            g_rec.width = w.screenWidth();
            g_rec.height = w.screenHeight();
        }
        g_rec.recorder.record(double(g_rec.steps) / 60.0, w.input());
        ++g_rec.steps;
    };
}

// Each change of scene as the page lived it: from the frame that started it to the end of the new scene's
// first frame (the frame of the swap), with the longest frame's work (game and drawing) on the way.
struct SceneChange {
    std::string from, to;
    double startedAt = 0, endedAt = 0, longestMs = 0, longestStepMs = 0;
    int frames = 0;
};
std::vector<SceneChange> g_changes;
bool g_changing = false;

// `before` is the world the frame began with; after a swap it is gone, and only compared.
void noteSceneChange(const eng::World* before, double t0, double t1) {
    eng::SceneManager& scenes = g.loop->scenes();
    bool swappedNow = &scenes.world() != before;
    // A change starts loading in the old scene's frame and swaps in a later one.
    if (!g_changing && scenes.loading()) {
        g_changes.push_back({scenes.world().sceneName, "", t0, 0, 0, 0, 0});
        g_changing = true;
    }
    if (!g_changing) return;
    SceneChange& c = g_changes.back();
    c.longestMs = std::max(c.longestMs, t1 - t0);
    c.longestStepMs = std::max(c.longestStepMs, g.loop->lastStepMs());
    ++c.frames;
    // The frame of the swap runs the new scene's first frame too.
    if (swappedNow) {
        c.endedAt = t1;
        c.to = scenes.world().sceneName;
        g_changing = false;
    }
}

const char* kCanvas = "#canvas";

eng::Vec2 toPixels(double cssX, double cssY) {
    return {float(cssX * double(g.fbW) / std::max(1.0, g.cssW)),
            float((g.cssH - cssY) * double(g.fbH) / std::max(1.0, g.cssH))};
}

// Left, bottom, right and top, read off a probe the page pads with the safe-area insets.
EM_JS(void, readSafeArea, (double* out), {
    var p = document.getElementById('safe-area');
    if (!p) return;
    var s = getComputedStyle(p);
    var v = [s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop];
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = parseFloat(v[i]) || 0;
});

void resizeCanvas() {
    emscripten_get_element_css_size(kCanvas, &g.cssW, &g.cssH);
    // Sharp on phones, but not so many pixels that a DPR-3 screen halves the frame rate.
    g.dpr = std::min(2.0, std::max(1.0, emscripten_get_device_pixel_ratio()));
    int w = std::max(1, int(std::lround(g.cssW * g.dpr))), h = std::max(1, int(std::lround(g.cssH * g.dpr)));
    if (w != g.fbW || h != g.fbH) {
        g.fbW = w;
        g.fbH = h;
        emscripten_set_canvas_element_size(kCanvas, w, h);
        // The notch and the home bar, which move as the phone turns: the page's env(safe-area-inset-*)
        // (CSS pixels), in framebuffer pixels.
        double in[4] = {0, 0, 0, 0};
        readSafeArea(in);
        g.loop->setDeviceInsets(eng::Vec4(float(in[0] * g.dpr), float(in[1] * g.dpr), float(in[2] * g.dpr),
                                          float(in[3] * g.dpr)));
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        eng::Vec2 p = toPixels(double(t.targetX), double(t.targetY));
        int id = 1 + int(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            g.loop->pointerDown(id, p);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            g.loop->pointerMove(id, p);
        else
            g.loop->pointerUp(id);
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    // The canvas fills the window, so window coordinates are canvas coordinates.
    eng::Vec2 p = toPixels(double(e->clientX), double(e->clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        g.mouseDown = true;
        g.loop->pointerDown(0, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (g.mouseDown) g.loop->pointerMove(0, p);
    } else if (g.mouseDown) {
        g.mouseDown = false;
        g.loop->pointerUp(0);
    }
    return EM_TRUE;
}

void updateKeyAxes() {
    auto k = [](const char* a, const char* b) { return (g.held.count(a) || g.held.count(b)) ? 1.0f : 0.0f; };
    g.loop->setKeyAxes(k("KeyD", "ArrowRight") - k("KeyA", "ArrowLeft"),
                       k("KeyW", "ArrowUp") - k("KeyS", "ArrowDown"));
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    std::string code = e->code;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!e->repeat) {
            static const std::pair<const char*, const char*> dev[] = {
                {"Space", "Space"}, {"KeyB", "B"}, {"KeyC", "C"}, {"KeyS", "S"}, {"KeyD", "D"}};
            for (auto& [c, name] : dev)
                if (code == c) g.loop->pressKey(name);
        }
        g.held.insert(code);
    } else {
        g.held.erase(code);
    }
    updateKeyAxes();
    return code == "Space" || code.rfind("Arrow", 0) == 0;
}

// A page hidden for less is a glance elsewhere, not an absence.
constexpr double kComeBackAfterSeconds = 120;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const bool wasHidden = g.hidden;
    g.hidden = e->hidden;
    if (!g.hidden) g.last = emscripten_get_now();
    // A phone ends a hidden page without warning: what the player collected must be in the save by then,
    // and the court's time it was left in its file.
    if (g.hidden && !wasHidden) g.hiddenAt = eng::Application::wallClock();
    if (g.hidden && g.loop->started()) g.loop->suspend();
    // By the wall clock, which goes on while a hidden page's timers sleep. The court checks the clock
    // itself too (backwards, or past its cap).
    if (!g.hidden && wasHidden && g.loop->started() &&
        eng::Application::wallClock() - g.hiddenAt >= kComeBackAfterSeconds)
        g.loop->comeBack();
    // A released thumb is not seen while hidden; do not walk on by itself afterwards.
    g.loop->pointerUp(0);
    g.held.clear();
    updateKeyAxes();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    g.contextLost = true;
    return EM_TRUE;  // asks the browser to give the context back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    std::string err;
    if (!g.loop->restoreGraphics(&err)) {
        EM_ASM({ console.error("mealcourt: " + UTF8ToString($0)); }, err.c_str());
        g.failed = true;
    }
    g.contextLost = false;
    g.last = emscripten_get_now();
    return EM_TRUE;
}

// What the first frame can do without, after it: the font's bake (that frame draws no text, under the
// loading card's fade) and the sound's synthesis (no browser plays a page's sound before a touch).
void finishStartUp(void*) {
    g.loop->loadFont();
    mc::audio::Audio::init();
}

void frame() {
    if (g.failed || g.contextLost) return;
    resizeCanvas();
    double now = emscripten_get_now();
    float dt = float(std::min(0.25, (now - g.last) / 1000.0));
    g.last = now;
    if (g.hidden) return;
    if (!g.loop->started() && g.storageReady && g.ownerKnown) {
        EM_ASM({ Module.mcStartAt = performance.now(); });
        try {
            // "?scene=NAME" opens one scene of the build; the content loader refuses names that are not
            // plain.
            const char* wanted = emscripten_run_script_string(
                "(function(){try{return new "
                "URLSearchParams(location.search).get('scene')||'';}catch(e){return '';}})()");
            // The data folder has just come in from IndexedDB, and the settings with it.
            g.loop->loadSettings();
            g.loop->start(wanted ? std::string(wanted) : std::string());
            if (urlHas("autoplay")) g.loop->startAutoplay();
            if (urlHas("record")) startRecording();
        } catch (const std::exception& e) {
            eng::Debug::Log(std::string("Cannot start: ") + e.what());
            EM_ASM({ console.error("mealcourt: cannot start: " + UTF8ToString($0)); }, e.what());
            g.failed = true;
            return;
        }
        g.last = now;
        dt = 0;
    }
    bool live = g.loop->started() && g.loop->scenes().hasWorld();
    const eng::World* before = live ? &g.loop->scenes().world() : nullptr;
    double t0 = emscripten_get_now();
    g.loop->frame(dt, g.fbW, g.fbH);
    if (live) noteSceneChange(before, t0, emscripten_get_now());
    if (g.loop->started() && ++g.frames == 1) {
        EM_ASM({
            Module.mcFirstFrameAt = performance.now();
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
        // In a task of its own, after the one that hands this frame to the screen.
        emscripten_async_call(finishStartUp, nullptr, 0);
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void mc_storage_ready() { g.storageReady = true; }

// The page's Web Lock on the court: held (1) for the page's life, or another tab holds it (0), and this
// one counts no absence (it would pay the same time again).
EMSCRIPTEN_KEEPALIVE void mc_owns_data_folder(int owns) {
    eng::Application::setOwnsDataFolder(owns != 0);
    g.ownerKnown = true;
}

// Whether this page counts the court's absences, for tests.
EMSCRIPTEN_KEEPALIVE int mc_owns_data_folder_now() { return eng::Application::ownsDataFolder() ? 1 : 0; }

// The welcome-back card as the player sees it: whether it shows, its amount and its line, for tests.
EMSCRIPTEN_KEEPALIVE const char* mc_away() {
    static std::string s;
    eng::json j = nullptr;
    if (g.loop && g.loop->started() && g.loop->scenes().hasWorld()) {
        g.loop->scenes().world().makeCurrent();
        if (mc::AwayEarnings* a = mc::AwayEarnings::instance.get()) {
            const eng::Text* t = a->cardText.get();
            j = {{"showing", a->cardShowing()},
                 {"amount", a->cardAmount()},
                 {"seconds", a->cardSeconds()},
                 {"rate", a->rate()},
                 {"text", t ? t->text : std::string()}};
        }
    }
    s = j.dump();
    return s.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* mc_dump() {
    static std::string s;
    s = g.loop && g.loop->started() ? eng::dumpWorld(g.loop->scenes().world()).dump() : std::string("null");
    return s.c_str();
}

// Texts as laid out on screen this frame, for checking layout from a browser.
EMSCRIPTEN_KEEPALIVE const char* mc_texts() {
    static std::string s;
    eng::json j = eng::json::array();
    if (g.loop)
        for (auto& t : g.loop->lastFrame().texts)
            j.push_back({{"text", t.text},
                         {"min", {t.min.x, t.min.y}},
                         {"max", {t.max.x, t.max.y}},
                         {"world", t.world}});
    s = j.dump();
    return s.c_str();
}

// The current world's profile totals: mean and max milliseconds per phase (the engine's step and the
// renderer's draw list), draw calls and triangles per frame.
EMSCRIPTEN_KEEPALIVE const char* mc_profile() {
    static std::string s;
    s = g.loop && g.loop->scenes().hasWorld()
            ? eng::dumpProfile(g.loop->scenes().world().profileTotals()).dump()
            : std::string("null");
    return s.c_str();
}

// The pinned replay (tests/replay/*.pin) in the page's own WebAssembly: `sim ARGS --hash` in a scratch
// scene manager beside the game's, with a fresh data folder in memory; ARGS are words apart, paths from
// "/" (the test writes the input file there first). The game's singletons belong to its world and its
// services are set aside for the run, so the game goes on afterwards as it was.
EMSCRIPTEN_KEEPALIVE const char* mc_replay(const char* argsText) {
    static std::string s;
    static int runs = 0;
    std::vector<std::string> args;
    std::istringstream words(argsText ? argsText : "");
    for (std::string w; words >> w;) args.push_back(w);
    const std::string dir = "/tmp/mc-replay-" + std::to_string(++runs);
    double t0 = emscripten_get_now();
    mc::ReplayResult r = mc::replaySim(args, dir);
    double ms = emscripten_get_now() - t0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    s = eng::json{{"exitCode", r.exitCode}, {"hash", r.hash}, {"errors", r.errors}, {"ms", ms}}.dump();
    return s.c_str();
}

// The recording so far as an input script ("" without ?record), and the runner's command that replays it.
EMSCRIPTEN_KEEPALIVE const char* mc_recording() {
    static std::string s;
    s = g_rec.recorder.recording() ? g_rec.recorder.script(double(g_rec.steps) / 60.0) : std::string();
    return s.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* mc_recording_replay() {
    static std::string s;
    s = g_rec.recorder.recording() ? mc::replayCommand(g_rec.scene, g_rec.steps, g_rec.width, g_rec.height,
                                                       "mealcourt-replay.jsonl") +
                                         " --data-dir DIR, DIR a new folder holding the save the page "
                                         "started from (none, on a first "
                                         "visit)"
                                   : std::string();
    return s.c_str();
}

EMSCRIPTEN_KEEPALIVE double mc_frame_count() { return double(g.frames); }

// The scene changes so far; `ms` from the frame that touched the exit to the end of the next scene's first;
// the longest frame with its drawing, and the longest game step alone.
EMSCRIPTEN_KEEPALIVE const char* mc_scene_changes() {
    static std::string s;
    eng::json j = eng::json::array();
    for (const SceneChange& c : g_changes)
        if (!c.to.empty())
            j.push_back({{"from", c.from},
                         {"to", c.to},
                         {"ms", c.endedAt - c.startedAt},
                         {"longestFrameMs", c.longestMs},
                         {"longestStepMs", c.longestStepMs},
                         {"frames", c.frames}});
    s = j.dump();
    return s.c_str();
}
EMSCRIPTEN_KEEPALIVE int mc_is_started() { return g.loop && g.loop->started() ? 1 : 0; }

// Writes a file into the data folder the way the game's saves do, so tests can see it survive a reload.
EMSCRIPTEN_KEEPALIVE int mc_write_file(const char* name, const char* text) {
    std::string path = eng::Application::persistentDataPath() + "/" + name;
    try {
        const std::string_view t(text);
        mc::savefile::replaceAtomically(path, {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()});
    } catch (const std::exception&) {
        return 0;
    }
    eng::Application::notifyFileWritten(path);
    return 1;
}

// "Import save": the bytes of the file the player picked. Returns the message shown to the player too.
EMSCRIPTEN_KEEPALIVE const char* mc_import_save(const std::uint8_t* bytes, int size) {
    static std::string s;
    std::vector<std::uint8_t> data(bytes, bytes + std::max(0, size));
    if (!g.loop) return "";
    g.loop->importSave(data, &s);
    g.loop->panel().showMessage(s);
    return s.c_str();
}

// The settings, the pause and the card's buttons (framebuffer pixels, bottom-left origin), for tests.
EMSCRIPTEN_KEEPALIVE const char* mc_settings() {
    static std::string s;
    if (!g.loop) return "null";
    const mc::platform::Settings& st = g.loop->settings();
    mc::platform::SettingsPanel& panel = g.loop->panel();
    eng::json buttons = eng::json::array();
    for (const auto& b : panel.buttons())
        buttons.push_back({{"action", mc::platform::SettingsPanel::nameOf(b.action)},
                           {"label", b.label},
                           {"min", {b.min.x, b.min.y}},
                           {"max", {b.max.x, b.max.y}},
                           {"on", b.on}});
    mc::audio::AudioState a = mc::audio::Audio::state();
    s = eng::json{{"music", st.music},
                  {"sound", st.sound},
                  {"vibration", st.vibration},
                  {"paused", g.loop->paused()},
                  {"open", panel.isOpen()},
                  {"message", panel.message()},
                  {"buttons", buttons},
                  {"audio",
                   {{"device", a.device},
                    {"soundOn", a.soundOn},
                    {"musicOn", a.musicOn},
                    {"listenerGain", a.listenerGain},
                    {"playingVoices", a.playingVoices},
                    {"musicPlaying", a.musicPlaying}}}}
            .dump();
    return s.c_str();
}

// Plays a cue's sound as the game would, for tests of what the speakers get.
EMSCRIPTEN_KEEPALIVE void mc_play_cue(const char* name) { mc::audio::Audio::play(name ? name : "", 0); }

// One haptic pulse as the game plays them, for tests of the vibration switch.
EMSCRIPTEN_KEEPALIVE void mc_pulse() { eng::Haptics::MediumImpact(); }

EMSCRIPTEN_KEEPALIVE int mc_save_now() {
    try {
        mc::SaveLoadSystem::Load();
        mc::SaveLoadSystem::Save();
        // Now, not after the writer's hold: a caller that waits for the syncs to settle must find this
        // save's sync among them, not one that starts later.
        mc::savefile::waitForWrites();
        // A failed save is reported, not raised.
        return eng::SaveStatus::failing() ? 0 : 1;
    } catch (const std::exception& e) {
        eng::Debug::Log(std::string("Save failed: ") + e.what());
        return 0;
    }
}

}  // extern "C"

// The data folder lives in IndexedDB. Load it before the first scene reads the save; after each write,
// sync back with at most one sync running and one waiting, so a burst of saves costs two.
// clang-format off
EM_JS(void, setUpStorage, (), {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    var s = Module.mcSyncState = {inFlight: false, queued: false, started: 0, finished: 0};
    Module.mcSync = function() {
        if (s.inFlight) { s.queued = true; return; }
        s.inFlight = true;
        s.started++;
        FS.syncfs(false, function(err) {
            if (err) console.warn('mealcourt: saving to IndexedDB failed', err);
            s.inFlight = false;
            s.finished++;
            if (s.queued) { s.queued = false; Module.mcSync(); }
        });
    };
    FS.syncfs(true, function(err) {
        if (err) console.warn('mealcourt: reading IndexedDB failed', err);
        Module._mc_storage_ready();
    });
    /* One tab at a time counts the court's absences: the one holding this lock, for its whole life (the
       promise never settles). Another tab, or a browser without Web Locks (which cannot tell another tab
       apart), counts none, so no absence is paid twice. */
    var noLock = function(e) {
        console.warn('mealcourt: no lock on the court', e);
        Module._mc_owns_data_folder(0);
    };
    try {
        navigator.locks.request('mealcourt-court', {ifAvailable: true}, function(lock) {
            Module._mc_owns_data_folder(lock ? 1 : 0);
            if (lock) return new Promise(function() {});
        }).catch(noLock);
    } catch (e) {
        noLock(e);
    }
    if (navigator.storage && navigator.storage.persist)
        navigator.storage.persist().then(function(granted) { Module.mcPersisted = granted; });
    /* What the speakers are fed: the OpenAL context's master gain and its playing sources. */
    Module.mcAudioGraph = function() {
        if (typeof AL === 'undefined' || !AL.currentCtx) return null;
        var c = AL.currentCtx, playing = 0;
        for (var id in c.sources) { var src = c.sources[id]; if (src && src.state === 0x1012) playing++; }
        return {state: c.audioCtx.state, masterGain: c.gain.gain.value, playing: playing,
                context: c.audioCtx, master: c.gain};
    };
    /* Browsers start audio only after a gesture. */
    var resume = function() {
        try { if (typeof AL !== 'undefined' && AL.currentCtx) AL.currentCtx.audioCtx.resume(); } catch (e) {}
    };
    window.addEventListener('pointerdown', resume, true);
    window.addEventListener('touchstart', resume, true);
    window.addEventListener('keydown', resume, true);
    /* A phone counts a touch as a gesture only when it ends. */
    window.addEventListener('touchend', resume, true);
    window.addEventListener('pointerup', resume, true);
});
// clang-format on

namespace mc {

int runWeb() {
    // Until the page's Web Lock answers: the lock file the desktop uses means nothing between tabs.
    eng::Application::setOwnsDataFolder(false);
    // First: IndexedDB and the lock answer while the graphics are made ready.
    setUpStorage();
    eng::Application::setPersistentDataPath("/data");
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.majorVersion = 2;
    attr.minorVersion = 0;
    attr.antialias = EM_TRUE;
    attr.alpha = EM_FALSE;
    attr.depth = EM_TRUE;
    attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    g.gl = emscripten_webgl_create_context(kCanvas, &attr);
    if (g.gl <= 0) {
        EM_ASM({
            if (Module.onNoWebGL) Module.onNoWebGL();
        });
        return 1;
    }
    emscripten_webgl_make_context_current(g.gl);

    eng::Content::setShared(std::make_unique<eng::Content>("/content"));
    // The sound starts after the first frame (finishStartUp), with the settings and the music the game
    // has asked for by then.
    static platform::GameLoop loop(eng::Content::shared());
    g.loop = &loop;
    std::string err;
    if (!loop.initGraphics(&err, false)) {
        EM_ASM({ console.error("mealcourt: " + UTF8ToString($0)); }, err.c_str());
        return 1;
    }

    eng::Application::setFileWrittenHook([](const std::string&) { EM_ASM({ Module.mcSync(); }); });
    // Every pulse of the game goes through the player's vibration switch.
    eng::Haptics::setHook([] {
        if (!g.loop->vibrationOn()) return;
        EM_ASM({
            if (navigator.vibrate) try {
                    navigator.vibrate(15);
                } catch (e) {
                }
        });
    });
    loop.enableSaveTransfer();
    loop.onExportSave = [] {
        std::vector<std::uint8_t> bytes = g.loop->exportSave();
        if (bytes.empty()) {
            g.loop->panel().showMessage("There is no save to export yet");
            return;
        }
        EM_ASM({ Module.mcDownloadSave(HEAPU8.slice($0, $0 + $1)); }, bytes.data(), int(bytes.size()));
        g.loop->panel().showMessage("Save exported as mealcourt-save.json");
    };
    // The file picker opens on the touch's end: browsers let a page open one only from a finished gesture.
    loop.onImportSave = [] { EM_ASM({ Module.mcWantImport = true; }); };

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, onContextRestored);

    g.last = emscripten_get_now();
    resizeCanvas();
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

}  // namespace mc
#endif
