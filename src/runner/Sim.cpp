#include "runner/Sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>

#include "engine/Application.h"
#include "engine/UI.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "runner/InputRecorder.h"
#include "runner/Usage.h"

namespace mc {

std::optional<int> startRunCommand(RunCommand command, const std::vector<std::string>& args, RunOptions& o,
                                   std::vector<ScriptEvent>& script) {
    const bool play = command == RunCommand::Play;
    const std::string usage = play ? playUsage() : command == RunCommand::Sim ? simUsage() : shotUsage();
    const std::string prefix = play                         ? "mealcourt: "
                               : command == RunCommand::Sim ? "mealcourt sim: "
                                                            : "mealcourt shot: ";
    // The window shows its usage under what is wrong with its files too, as under its flags.
    const std::string fileUsage = play ? usage : "";
    if (wantsHelp(args)) {
        std::cout << usage;
        return 0;
    }
    std::string err = parseRunOptions(command, args, o);
    if (!err.empty()) {
        std::cerr << prefix << err << "\n" << usage;
        return 2;
    }
    if (!o.inputFile.empty()) err = readInputScript(o.inputFile, script);
    if (err.empty() && play) err = recordOverInput(o);
    if (!err.empty()) {
        std::cerr << prefix << err << "\n" << fileUsage;
        return 2;
    }
    return std::nullopt;
}

namespace {
RunWallClock* g_heldClock = nullptr;
}  // namespace

RunWallClock::RunWallClock() : outer_(g_heldClock) { g_heldClock = this; }
RunWallClock::~RunWallClock() {
    g_heldClock = outer_;
    if (outer_ && outer_->started_)
        eng::Application::setWallClock([outer = outer_] { return outer->now_; });
    else
        eng::Application::setWallClock(nullptr);
}
RunWallClock* RunWallClock::held() { return g_heldClock; }
void RunWallClock::start(double at) {
    start_ = now_ = at;
    shift_ = 0;
    started_ = true;
    eng::Application::setWallClock([this] { return now_; });
}
void RunWallClock::at(double runTime) { now_ = start_ + shift_ + runTime; }
void RunWallClock::away(double seconds, double runTime) {
    shift_ += seconds;
    at(runTime);
}

namespace {

// The game closed at `t` as a quit closes it, the player away for `seconds`, and the game started again.
void closeAndStartAgain(const RunOptions& o, eng::SceneManager& scenes, RunWallClock& clock, double seconds,
                        double t) {
    eng::World& old = scenes.world();
    const std::string next = old.buildIndex >= 0 ? CurrentLevel::read(scenes.content()) : old.sceneName;
    old.quit();
    SaveLoadSystem::waitForWrites();
    // The old world's last hooks run as it goes, still at the time the game was closed; the clock moves,
    // and what the old process held in memory is forgotten, only once it is gone and its writes landed.
    auto onNewWorld = scenes.onNewWorld;
    struct Restore {
        eng::SceneManager& scenes;
        std::function<void(eng::World&)> hook;
        ~Restore() { scenes.onNewWorld = std::move(hook); }
    } restore{scenes, onNewWorld};
    scenes.onNewWorld = [&](eng::World& w) {
        SaveLoadSystem::waitForWrites();
        savefile::waitForDurability();
        SaveLoadSystem::instance.reset();
        SavedPiles::forget();
        SavedCourt::forget();
        clock.away(seconds, t);
        if (onNewWorld) onNewWorld(w);
    };
    scenes.loadScene(next);
    scenes.world().random().setSeed(o.seed);
}

}  // namespace

void runSim(const RunOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script,
            eng::ProfileTotals* profile, const RunHooks* hooks) {
    std::uint64_t frames = simFrames(o);
    if (frames > kMaxFrames)
        throw ScriptError("a run of " + std::to_string(frames) + " frames is longer than the " +
                          std::to_string(kMaxFrames) + " allowed");
    if (!o.dataDir.empty()) eng::Application::setPersistentDataPath(o.dataDir);
    // Without an absence asked for, a run on an old data folder starts when its court was last seen, and
    // so pays for none.
    double clockStart = SavedCourt::get().leftAt;
    if (!(clockStart > 0))
        clockStart =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<Absence> later;
    for (const Absence& a : o.away) {
        if (a.beforeRun())
            clockStart += a.seconds;
        else
            later.push_back(a);
    }
    std::stable_sort(later.begin(), later.end(),
                     [](const Absence& a, const Absence& b) { return a.at < b.at; });
    // Under a clock the caller holds, the run's time stays after the run; else the device's is back at its
    // end.
    std::optional<RunWallClock> own;
    RunWallClock& clock = RunWallClock::held() ? *RunWallClock::held() : own.emplace();
    clock.start(clockStart);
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
                          unfound.front()->name + "\" in scene " + o.scene +
                          " or the other scenes of the build");
    // Opened once nothing else can refuse the run, so a refused one leaves an older recording as it was.
    InputRecorder recorder;
    if (!o.recordFile.empty()) {
        std::string err = recorder.open(o.recordFile);
        if (!err.empty()) throw ScriptError(err);
    }
    if (hooks && hooks->afterAbsence)
        for (const Absence& a : o.away)
            if (a.beforeRun()) hooks->afterAbsence(scenes.world(), 0, a);
    size_t nextAway = 0;
    // The absences due by run time t, each once.
    auto goAway = [&](double t) {
        for (; nextAway < later.size() && later[nextAway].at <= t + 1e-9; ++nextAway) {
            closeAndStartAgain(o, scenes, clock, later[nextAway].seconds, t);
            if (hooks && hooks->afterAbsence) hooks->afterAbsence(scenes.world(), t, later[nextAway]);
        }
    };
    size_t next = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        // Events at or before the start of this frame's time are fed to it. Counting frames keeps a long
        // run's clock from drifting away from the script's.
        double t = double(f) * o.dt;
        clock.at(t);
        goAway(t);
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
    clock.at(double(frames) * o.dt);
    goAway(double(frames) * o.dt);
    if (profile) {
        addTotals(scenes.world());
        scenes.onWorldEnd = nullptr;
    }
    if (!recorder.finish(double(frames) * o.dt)) throw ScriptError(recorder.error());
}

}  // namespace mc
