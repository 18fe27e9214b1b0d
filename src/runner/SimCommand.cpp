/*
 * Runs one headless simulation from command-line arguments and writes the final world as a text
 * dump or as that text's hash. Options and script are read first, then the scenes are set up, the
 * run is stepped with optional autoplay hooks, and the reports follow. Only the help, the dump or
 * the hash goes to stdout; failures, the autoplay summary and the profile go to stderr, so a
 * caller can read the result by itself. Save status, notices and the debug log are process-wide
 * and are cleared before each run.
 */
#include "runner/SimCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "autoplay/Session.h"
#include "autoplay/Report.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/Notices.h"
#include "engine/SaveStatus.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterMover.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "runner/Sim.h"
#include "runner/Usage.h"

namespace mc {

using eng::json;

// Totals are in seconds and the table is in milliseconds: a phase that summed 0.5 over 100 frames
// shows a mean of 1e3 * 0.5 / 100 = 5.0000.
std::string formatProfile(const eng::ProfileTotals& t) {
    struct Row {
        const char* name;
        // A pointer to member lets one row read the same phase from both t.sum and t.max.
        double eng::FrameProfile::*field;
    };
    static const Row rows[] = {
        {"input", &eng::FrameProfile::input},       {"start", &eng::FrameProfile::start},
        {"triggers", &eng::FrameProfile::triggers}, {"updates", &eng::FrameProfile::updates},
        {"routines", &eng::FrameProfile::routines}, {"destroy", &eng::FrameProfile::destroy},
        {"drawList", &eng::FrameProfile::drawList}};
    // A run of no frames divides by 1, so the table shows plain sums instead of dividing by zero.
    double n = t.frames ? double(t.frames) : 1.0;
    std::string out = "profile over " + std::to_string(t.frames) + " frames\n";
    char line[96];
    std::snprintf(line, sizeof line, "%-10s %10s %10s\n", "phase", "mean ms", "max ms");
    out += line;
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line, "%-10s %10.4f %10.4f\n", r.name, 1e3 * (t.sum.*r.field) / n,
                      1e3 * (t.max.*r.field));
        out += line;
    }
    // The worst frame of the whole step is not kept, only each phase's worst.
    std::snprintf(line, sizeof line, "%-10s %10.4f %10s\n", "step", 1e3 * t.sum.stepTotal() / n, "-");
    out += line;
    return out;
}

namespace {
// Null until setAutoplayReportWriter is called; asking for a report before that fails with the
// default message below.
AutoplayReportWriter g_reportWriter = nullptr;

// The report of an autoplayed run, when one was asked for; false when it could not be written.
bool writeAutoplayReport(const RunOptions& o, const autoplay::Session* session) {
    // Nothing asked for counts as success, so callers need no check of their own.
    if (!session || o.reportFile.empty()) return true;
    // Stays as the message when no writer is set; a writer gets it by reference and can put its
    // own reason there.
    std::string error = "this build writes no reports";
    if (g_reportWriter &&
        g_reportWriter(o.reportFile, session->timeline(), "Mealcourt autoplay from " + o.scene, error))
        return true;
    std::cerr << "mealcourt sim: " << error << "\n";
    return false;
}
}  // namespace

void setAutoplayReportWriter(AutoplayReportWriter writer) { g_reportWriter = writer; }

// Returns 0 when the dump or hash is out (or help was printed), 1 when the run, its content or an
// output file fails, and 2 for bad options or a script error. The failing paths return before the
// dump, so stdout then holds no hash.
int runSimCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunOptions o;
    std::vector<ScriptEvent> script;
    if (auto exit = startRunCommand(RunCommand::Sim, args, o, script)) return *exit;
    // Outlives the scenes: the world the run leaves ends on the run's clock, after the dump.
    RunWallClock clock;
    // Declared before the session and the hooks, which work on its worlds during the run.
    eng::SceneManager scenes(eng::Content::shared());
    // As in play: a run through a scene's exit leaves the next level in the data folder.
    CurrentLevel::follow(scenes);
    eng::SaveStatus::reset();
    eng::Notices::reset();
    // The dump's log is this run's: a run inside a longer process (tests, the page) starts from nothing.
    eng::Debug::clear();
    // Failed saves of the run, each distinct one once, whether or not the run ends well. The writer
    // finishes first: its outcomes are part of the run, and the dump counts the saves that landed.
    auto reportSaves = [] {
        SaveLoadSystem::waitForWrites();
        for (const auto& f : eng::SaveStatus::distinctFailures())
            std::cerr << "mealcourt sim: progress not saved: " << f.reason << " (" << f.detail << "), "
                      << f.count << (f.count == 1 ? " time\n" : " times\n");
    };
    eng::ProfileTotals profile;
    std::unique_ptr<autoplay::Session> session;
    try {
        // Without autoplay the session stays null, and the later steps test for that.
        if (o.autoplay) session = std::make_unique<autoplay::Session>(scenes.content().buildScenes());
    } catch (const eng::ContentError& e) {
        std::cerr << "mealcourt sim: " << e.what() << "\n";
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    try {
        RunHooks hooks;
        if (session) {
            bool trace = std::getenv("MC_AUTOPLAY_TRACE") != nullptr;
            // The hooks hold session and o by reference; both are declared outside this block and
            // outlive the run.
            hooks.beforeFrame = [&](eng::World& w, double t) { session->beforeFrame(w, t, o.dt); };
            hooks.afterAbsence = [&](eng::World& w, double t, const Absence& a) {
                session->away(w, t, a.seconds);
            };
            // trace is copied because it ends with this block, before runSim calls the hook. last
            // lives inside the hook from frame to frame, hence mutable, so a line is printed only
            // when the player's description changes.
            hooks.afterFrame = [&, trace, last = std::string()](eng::World& w, double t) mutable {
                session->afterFrame(w, t);
                if (trace && session->player().describe() != last) {
                    last = session->player().describe();
                    PlayerMoneyData* m = w.findObjectOfType<PlayerMoneyData>();
                    // -1 stands for a world that has no PlayerMoneyData.
                    std::fprintf(stderr, "%8.2f %s $%d: %s\n", t, w.sceneName.c_str(), m ? m->TotalMoney() : -1,
                                 last.c_str());
                }
            };
        }
        // A null profile leaves the phases untimed. Without a session the hooks are empty, and
        // runSim tests each one before calling it.
        runSim(o, scenes, script, o.profile ? &profile : nullptr, &hooks);
        if (session) session->finish();
    } catch (const autoplay::InvariantBroken& e) {
        reportSaves();
        // Written after a broken check too, so the timeline up to that point can be read. The
        // result is ignored because the exit code is 1 either way.
        writeAutoplayReport(o, session.get());
        std::cerr << "mealcourt sim: autoplay: " << e.what() << "\n";
        return 1;
    } catch (const ScriptError& e) {
        std::cerr << "mealcourt sim: " << e.what() << "\n";
        return 2;
    } catch (const eng::ContentError& e) {
        reportSaves();
        std::cerr << "mealcourt sim: " << e.what() << "\n";
        return 1;
    }
    reportSaves();
    if (session) {
        // A report that was asked for but not written ends the command here, before the summary
        // and the dump.
        if (!writeAutoplayReport(o, session.get())) return 1;
        if (std::getenv("MC_AUTOPLAY_TRACE"))
            std::cerr << autoplay::milestoneTable(session->timeline()) << "\n"
                      << autoplay::paceTable(session->timeline()) << "\n"
                      << autoplay::courtTable(session->timeline());
        std::cerr << "mealcourt sim: autoplay: every check held over " << session->frames() << " frames; "
                  << session->served() << " customers served, " << session->timeline().milestones.size()
                  << " purchases and scene changes";
        int renovations = 0;
        // The comparison adds 1 for each match: two renovations among five milestones give 2.
        for (const auto& m : session->timeline().milestones)
            renovations += m.kind == autoplay::Milestone::Kind::Renovate;
        if (renovations > 0)
            std::cerr << "; " << renovations << (renovations == 1 ? " renovation" : " renovations")
                      << ", income x" << SavedCourt::multiplier();
        if (!session->timeline().absences.empty()) {
            // Starts from what was credited without an absence being asked for, then adds each
            // absence's own credit.
            std::int64_t credited = session->timeline().creditedUnasked;
            for (const auto& a : session->timeline().absences) credited += a.credited;
            std::cerr << "; " << session->timeline().absences.size() << " time(s) away, " << credited
                      << " credited for them";
        }
        if (session->turnedAwayByAFullWallet() > 0)
            std::cerr << "; " << session->turnedAwayByAFullWallet()
                      << " collected while the wallet held all it can (not added)";
        std::cerr << "\n";
    }
    if (o.profile) {
        // The whole run as a clock on the wall sees it, scene loading included (what wasm-vs-native.sh
        // compares).
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        char line[96];
        std::snprintf(line, sizeof line, "run        %10.1f ms on the wall\n", ms);
        std::cerr << formatProfile(profile) << line;
    }
    // Taken while scenes still holds the run's last world. The hash is made from this same text,
    // so any change to the dump's wording changes every pinned hash.
    std::string text = eng::dumpText(scenes.world());
    // The hash wins over a dump file: with both given, no file is written.
    if (o.hash) {
        std::cout << eng::hashHex(eng::fnv1a64(text)) << "\n";
    } else if (o.dumpFile.empty() || o.dumpFile == "-") {
        std::cout << text;
    } else {
        // Binary keeps the line ends as they are in the text, so the file has the same bytes on
        // each platform.
        std::ofstream out(o.dumpFile, std::ios::binary);
        out << text;
        if (!out) {
            std::cerr << "mealcourt sim: cannot write " << o.dumpFile << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace mc
