#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/Content.h"
#include "engine/Profile.h"
#include "engine/SceneManager.h"
#include "runner/InputScript.h"
#include "runner/Options.h"

// The headless run under `sim` and `shot`: a scene stepped at a fixed frame time, fed by an input script.
namespace mc {

// Runs a scene headless with scripted input. The world is left in `scenes` for the caller to dump or draw.
// Throws ScriptError when the script presses a button the loaded scene does not have. With `profile`, the
// worlds time their phases and the frames' totals are added to it, across every world the run made (a
// scene change makes one); without, the phases go untimed (World::profiling).
// `beforeFrame` runs after the script's events are fed and before each frame, with the run time of the frame;
// `afterFrame` after it, with the run time the frame reached. `afterAbsence` after each absence of --away,
// with the world the game (started again) runs now and the run time: those before the run, at 0 before the
// first frame. Any may be empty.
struct RunHooks {
    std::function<void(eng::World&, double)> beforeFrame, afterFrame;
    std::function<void(eng::World&, double, const Absence&)> afterAbsence;
};
// The wall clock of runs. While one lives, a run made under it leaves the clock at the time the run reached
// until it goes, when the device's clock is back: a command that ends the run's world after the run (its
// dump taken) holds one around the world, so the world's last hooks (the court's heartbeat) are on the
// run's time too. A run made under none gives the device's clock back as it ends.
class RunWallClock {
public:
    RunWallClock();
    ~RunWallClock();
    RunWallClock(const RunWallClock&) = delete;
    RunWallClock& operator=(const RunWallClock&) = delete;
    static RunWallClock* held();

    void start(double at);
    void at(double runTime);
    void away(double seconds, double runTime);

private:
    double start_ = 0, shift_ = 0, now_ = 0;
    bool started_ = false;
    RunWallClock* outer_;
};

// The run's wall clock (Application::wallClock) moves with its frames, a frame's dt at a time, so a run
// is the same whenever it runs: it starts where the data folder's court was last seen (Court::leftAt),
// else at the real time, plus the absences before the run; an absence at AT closes the game there as a
// quit would (the quit hooks, the writes landed), moves the clock and starts the player's level again as
// a game start does (a scene outside the build: the same scene), with nothing of the old process kept in
// memory. The device's clock is back when the run ends, however it ends.
void runSim(const RunOptions& o, eng::SceneManager& scenes, const std::vector<ScriptEvent>& script,
            eng::ProfileTotals* profile = nullptr, const RunHooks* hooks = nullptr);

// How the run commands begin alike: --help prints the command's usage; otherwise its options and its input
// script are read, and what is wrong is printed as "mealcourt <command>: ..." (the usage after a bad
// option); the window, `play`, says "mealcourt: ..." with its usage after any of it, and refuses a record
// over its script only once the script is read. Returns the exit code when the command ends there, nothing
// when the run goes ahead.
std::optional<int> startRunCommand(RunCommand command, const std::vector<std::string>& args, RunOptions& o,
                                   std::vector<ScriptEvent>& script);

}  // namespace mc
