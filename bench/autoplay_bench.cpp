// The game as the built-in player plays it: the busiest moment of level 2 (its frames' game logic, and
// what drawing it asks of the GPU), and how fast the runner gets through autoplayed levels.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchProfile.h"
#include "autoplay/Session.h"
#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/customers/AIcreator.h"
#include "game/customers/TableManager.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/MoneyStackable.h"
#include "game/money/TableUnlock.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIMove.h"
#include "runner/InputScript.h"
#include "runner/Sim.h"
#ifdef MC_HAVE_RENDER_CORE
#include "render/DrawList.h"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDt = 1.0 / 60.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// The machine is shared: every figure comes with how busy it was while measured.
void reportMachine(benchmark::State& state) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
    double load[1] = {0};
    if (getloadavg(load, 1) < 1) load[0] = -1;
    state.counters["nproc"] = cpus;
    state.counters["load1"] = load[0];
}

// A fresh, empty data folder for one run's save.
fs::path freshDataDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("mc-autoplay-bench-" + std::to_string(::getpid()) + "-" + name);
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
}

// Starts the process's save state over in `dir`, as a new `sim` process finds it; with `money`, the
// record's wallet holds that much before the level loads.
void startSave(const fs::path& dir, std::int32_t money) {
    mc::SaveLoadSystem::waitForWrites();
    mc::savefile::waitForDurability();
    eng::Application::setPersistentDataPath(dir.string());
    mc::SaveLoadSystem::instance.reset();
    eng::SaveStatus::reset();
    eng::Debug::clear();
    if (money > 0) {
        mc::SaveLoadSystem::Load();
        mc::SaveLoadSystem::instance->TotalMoney = money;
        mc::SaveLoadSystem::Save();
        mc::SaveLoadSystem::waitForWrites();
    }
}

// What the court looks like this frame: how full it is and how much money is moving.
struct Busy {
    int spots = 0, spotsPaid = 0;  // the table spots (not the exit)
    int seats = 0, seatsTaken = 0;  // at the tables shown
    int billsFlying = 0, moneyOnScreen = 0;
    int bots = 0, botsHired = 0;
    bool everythingBought() const { return spotsPaid == spots && botsHired == bots && bots > 0; }
    bool full() const { return seats > 0 && seatsTaken == seats; }
};

Busy look(eng::World& w) {
    Busy b;
    w.each<mc::TableUnlock>([&](mc::TableUnlock& u) {
        if (u.tableID >= 40) return;  // the exits
        ++b.spots;
        b.spotsPaid += u.paid() >= u.moneyToUnlock;
    });
    w.each<mc::TableManager>([&](mc::TableManager& tm) {
        if (!tm.gameObject()->activeInHierarchy()) return;
        for (size_t i = 0; i < tm.Seats.size() && i < mc::TableManager::kMaxSeats; ++i) {
            if (!tm.Seats[i].get()) continue;
            ++b.seats;
            b.seatsTaken += tm.conditions()[i] != mc::TableManager::kNoSeat;
        }
    });
    w.each<mc::MoneyStackable>([&](mc::MoneyStackable& m) { b.billsFlying += m.flying(); });
    w.each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen& m) { b.moneyOnScreen += !m.credited(); });
    w.each<mc::PlayerAIMove>([&](mc::PlayerAIMove& p) {
        ++b.bots;
        b.botsHired += p.hired();
    });
    return b;
}

// An autoplayed level driven a frame at a time, the way runSim drives `sim --autoplay`. With a `money` of
// 0, the record the folder holds is played on, as by a returning player.
class AutoRun {
public:
    AutoRun(const std::string& scene, const fs::path& dataDir, std::int32_t money)
        : dataDir_(dataDir), content_(&eng::Content::shared()) {
        startSave(dataDir, money);
        scenes_ = std::make_unique<eng::SceneManager>(*content_);
        session_ = std::make_unique<mc::autoplay::Session>(content_->buildScenes());
        scenes_->onNewWorld = [](eng::World& w) { w.setScreenSize(1280, 720); };
        scenes_->loadScene(scene);
        scenes_->world().random().setSeed(1);
        scenes_->world().makeCurrent();
    }
    // One frame; returns the seconds the world's step took, the player and the checks not counted.
    double frame() {
        double t = double(frame_) * kDt;
        session_->beforeFrame(world(), t, kDt);
        auto t0 = Clock::now();
        scenes_->frame(float(kDt));
        auto t1 = Clock::now();
        session_->afterFrame(world(), double(++frame_) * kDt);
        return std::chrono::duration<double>(t1 - t0).count();
    }
    // The save record in memory must be the one its file holds, as at the end of `sim --autoplay`.
    void finish() { session_->finish(); }
    eng::World& world() { return scenes_->world(); }
    double time() const { return double(frame_) * kDt; }
    bool stillValid() const { return content_ == &eng::Content::shared(); }
    const mc::autoplay::Session& session() const { return *session_; }

    double setupGameSeconds = 0, setupWallSeconds = 0, boughtAt = -1;

private:
    fs::path dataDir_;
    eng::Content* content_;
    std::unique_ptr<eng::SceneManager> scenes_;
    std::unique_ptr<mc::autoplay::Session> session_;
    std::uint64_t frame_ = 0;
};

constexpr double kBuyingLimit = 900;  // game seconds to buy every table in, with a wallet this full
constexpr double kHiringLimit = 300;  // then, back in the level, to hire every bot
constexpr double kFillLimit = 120;    // and then to fill every seat while money flies

// Level 2 autoplayed from a record with a wallet big enough for every table, hire and upgrade, until
// all is bought and every seat is taken with money in the air. Made once and kept (never freed: the benchmarks of other
// files swap the shared content out from under it, and it is not stepped after that).
AutoRun* busiestLevel2(std::string& problem) {
    static AutoRun* run = nullptr;
    static std::string why;
    static bool tried = false;
    if (tried && (!run || run->stillValid())) {
        problem = why;
        return run;
    }
    tried = true;
    run = nullptr;
    why.clear();
    auto w0 = Clock::now();
    static fs::path dir;
    dir = freshDataDir("busiest");
    static bool cleanup = false;
    if (!cleanup)
        cleanup = std::atexit([] {
                      mc::SaveLoadSystem::waitForWrites();
                      std::error_code ec;
                      fs::remove_all(dir, ec);
                  }) == 0;
    AutoRun* r = nullptr;
    Busy b;
    try {
        r = new AutoRun("level-2", dir, 50'000'000);
        while (r->time() < kBuyingLimit + kHiringLimit && !look(r->world()).everythingBought()) r->frame();
        b = look(r->world());
        if (b.everythingBought()) {
            r->boughtAt = r->time();
            double until = r->time() + kFillLimit;
            for (;;) {
                b = look(r->world());
                if ((b.full() && b.billsFlying + b.moneyOnScreen > 0) || r->time() >= until) break;
                r->frame();
            }
        }
    } catch (const std::exception& e) {
        why = std::string("while getting there: ") + e.what();
        problem = why;
        return nullptr;  // the half-made run is left as it is, like the kept one
    }
    if (std::getenv("MC_AUTOPLAY_TRACE"))
        for (auto& m : r->session().timeline().milestones)
            std::fprintf(stderr, "%6.0f s %-8s %-22s %d\n", m.t, m.scene.c_str(), m.what.c_str(), m.price);
    if (!b.everythingBought())
        why = "not everything bought after " + std::to_string(int(r->time())) + " game s: " +
              std::to_string(b.spotsPaid) + "/" + std::to_string(b.spots) + " spots, " +
              std::to_string(b.botsHired) + "/" + std::to_string(b.bots) + " bots";
    else if (!b.full())
        why = "seats not all taken: " + std::to_string(b.seatsTaken) + "/" + std::to_string(b.seats);
    r->setupGameSeconds = r->time();
    r->setupWallSeconds = std::chrono::duration<double>(Clock::now() - w0).count();
    problem = why;
    run = r;
    return run;
}

void reportSetup(benchmark::State& state, const AutoRun& run) {
    state.counters["setup_game_s"] = run.setupGameSeconds;
    state.counters["setup_wall_s"] = run.setupWallSeconds;
    state.counters["bought_at_game_s"] = run.boughtAt;
}

// The busiest moment, or none with the benchmark skipped and the reason given.
AutoRun* busiestOrSkip(benchmark::State& state) {
    std::string problem;
    AutoRun* run = nullptr;
    try {
        run = busiestLevel2(problem);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return nullptr;
    }
    return run;
}

// Game logic alone (the world's step) per frame over a window of frames at level 2's busiest moment; the
// player drives and the run's checks hold as in `sim --autoplay`, untimed. One iteration is one frame.
void BM_AutoplayBusiestLogic(benchmark::State& state) {
    AutoRun* run = busiestOrSkip(state);
    if (!run) return;
    eng::World& w = run->world();
    w.profiling = true;  // a few clock reads a frame, against frames of a tenth of a millisecond and more
    w.profileTotals().reset();
    double sum = 0, worst = 0;
    double seats = 0, taken = 0, flying = 0, objects = 0;
    std::int64_t frames = 0;
    try {
        for (auto _ : state) {
            double s = run->frame();
            state.SetIterationTime(s);
            sum += s;
            worst = std::max(worst, s);
            Busy b = look(run->world());
            seats += b.seats;
            taken += b.seatsTaken;
            flying += b.billsFlying + b.moneyOnScreen;
            objects += double(run->world().objectCount());
            ++frames;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    double n = frames ? double(frames) : 1;
    state.counters["mean_ms"] = 1e3 * sum / n;
    state.counters["max_ms"] = 1e3 * worst;
    state.counters["mean_share_of_16.7ms"] = 1e3 * sum / n / kFrameBudgetMs;
    state.counters["max_share_of_16.7ms"] = 1e3 * worst / kFrameBudgetMs;
    state.counters["seats_taken_share"] = seats > 0 ? taken / seats : 0;
    state.counters["seats"] = seats / n;
    state.counters["money_in_air"] = flying / n;
    state.counters["objects"] = objects / n;
    reportPhases(state, run->world());
    reportSetup(state, *run);
    reportMachine(state);
    w.profiling = false;
}
BENCHMARK(BM_AutoplayBusiestLogic)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef MC_HAVE_RENDER_CORE
// What the busiest view asks of the GPU: draw calls and triangles of one built frame at the phone's
// portrait screen and at a desktop window. The time is the build's (no GL).
void BM_AutoplayBusiestDraw(benchmark::State& state) {
    AutoRun* run = busiestOrSkip(state);
    if (!run) return;
    eng::World& w = run->world();
    int width = int(state.range(0)), height = int(state.range(1));
    int oldW = w.screenWidth(), oldH = w.screenHeight();
    w.setScreenSize(width, height);
    mc::render::FrameKit kit;
    mc::render::FrameBuilder& builder = kit.builder;
    mc::render::Frame frame;
    builder.build(w, frame);  // meshes are made on first sight
    for (auto _ : state) builder.build(w, frame);
    state.counters["draw_calls"] = double(frame.drawCalls());
    state.counters["triangles"] = double(frame.triangles());
    state.counters["opaque_draws"] = double(frame.opaque.size());
    state.counters["transparent_draws"] = double(frame.transparent.size());
    state.counters["screen_ui_triangles"] = double(frame.screenUI.size() / 3);
    state.counters["frame_w"] = frame.width;
    state.counters["font"] = kit.font.loaded();
    reportSetup(state, *run);
    reportMachine(state);
    w.setScreenSize(oldW, oldH);
}
BENCHMARK(BM_AutoplayBusiestDraw)->Args({390, 844})->Args({1280, 720})->Unit(benchmark::kMicrosecond);
#endif

// The runner's speed: an autoplayed run of a level from a fresh save, as `sim --autoplay` makes it
// (runSim, untimed phases), in game seconds per wall second. Also how the wall time splits between the
// player, the run's checks and the rest (the frames).
void BM_AutoplayRunner(benchmark::State& state, const char* scene) {
    const double seconds = 600;
    double wall = 0, player = 0, checks = 0;
    std::uint64_t frames = 0;
    int served = 0;
    size_t purchases = 0;
    for (auto _ : state) {
        fs::path dir = freshDataDir(scene);
        startSave(dir, 0);
        eng::SceneManager scenes(eng::Content::shared());
        mc::autoplay::Session session(scenes.content().buildScenes());
        mc::RunOptions o;
        o.scene = scene;
        o.seconds = seconds;
        o.dataDir = dir.string();
        o.autoplay = true;
        mc::RunHooks hooks;
        hooks.beforeFrame = [&](eng::World& w, double t) {
            auto a = Clock::now();
            session.beforeFrame(w, t, o.dt);
            player += std::chrono::duration<double>(Clock::now() - a).count();
        };
        hooks.afterFrame = [&](eng::World& w, double t) {
            auto a = Clock::now();
            session.afterFrame(w, t);
            checks += std::chrono::duration<double>(Clock::now() - a).count();
        };
        auto t0 = Clock::now();
        try {
            mc::runSim(o, scenes, {}, nullptr, &hooks);
            session.finish();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        frames += session.frames();
        served = session.served();
        purchases = session.timeline().milestones.size();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    double runs = double(state.iterations());
    state.counters["game_s_per_wall_s"] = seconds * runs / wall;
    state.counters["frames_per_wall_s"] = double(frames) / wall;
    state.counters["player_share"] = player / wall;
    state.counters["checks_share"] = checks / wall;
    state.counters["served"] = served;
    state.counters["purchases"] = double(purchases);
    reportMachine(state);
}
BENCHMARK_CAPTURE(BM_AutoplayRunner, level1, "level-1")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AutoplayRunner, level2, "level-2")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);


// A customer as the court spawns one: the level's customer template instantiated into the running level,
// hooks and all. The first instance (untimed) reads the template; the timed ones repeat its steps.
void BM_CustomerInstance(benchmark::State& state) {
    fs::path dir = freshDataDir("customer");
    startSave(dir, 0);
    eng::SceneManager scenes(eng::Content::shared());
    scenes.loadScene("level-1");
    eng::World& w = scenes.world();
    mc::AIcreator* creator = w.findObjectOfType<mc::AIcreator>();
    if (!creator || creator->allAI.empty() || !creator->allAI[0]) {
        state.SkipWithError("level-1 has no customer template");
        return;
    }
    const eng::Prefab customer = creator->allAI[0];
    w.Instantiate(customer, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    size_t objects = 0;
    for (auto _ : state) {
        size_t before = w.objectCount();
        auto t0 = Clock::now();
        w.Instantiate(customer, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        objects = w.objectCount() - before;
    }
    state.counters["objects"] = double(objects);
    reportMachine(state);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_CustomerInstance)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Whether the runner slows as the court fills: one autoplayed run of four hours of game time from a fresh
// save, timed over the ten minutes up to each of 10 min, 1 h and 4 h (game seconds per wall second of
// that window, the checks and the player included).
void BM_AutoplayRunnerLong(benchmark::State& state) {
    constexpr double kWindow = 600;
    const double marks[] = {600, 3600, 14400};
    double rates[3] = {0, 0, 0};
    for (auto _ : state) {
        fs::path dir = freshDataDir("long");
        startSave(dir, 0);
        eng::SceneManager scenes(eng::Content::shared());
        mc::autoplay::Session session(scenes.content().buildScenes());
        mc::RunOptions o;
        o.scene = "level-1";
        o.seconds = marks[2];
        o.dataDir = dir.string();
        o.autoplay = true;
        Clock::time_point windowStart = Clock::now();
        size_t next = 0;
        mc::RunHooks hooks;
        hooks.beforeFrame = [&](eng::World& w, double t) { session.beforeFrame(w, t, o.dt); };
        hooks.afterFrame = [&](eng::World& w, double t) {
            session.afterFrame(w, t);
            if (next < 3 && t + 1e-9 >= marks[next] - kWindow && windowStart == Clock::time_point{})
                windowStart = Clock::now();
            if (next < 3 && t + 1e-9 >= marks[next]) {
                rates[next] = kWindow / std::chrono::duration<double>(Clock::now() - windowStart).count();
                windowStart = {};
                ++next;
            }
        };
        try {
            mc::runSim(o, scenes, {}, nullptr, &hooks);
            session.finish();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    state.counters["at_10min"] = rates[0];
    state.counters["at_1h"] = rates[1];
    state.counters["at_4h"] = rates[2];
    reportMachine(state);
}
BENCHMARK(BM_AutoplayRunnerLong)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
