// How many heap allocations a steady-state frame makes: a level standing idle (no input, nothing bought)
// and a level the built-in player plays. The global operator new of the bench binary counts them per
// thread; only the world's frame is counted (the player and the run's checks around it are not), and the
// save writer's own thread not at all.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocCount.h"
#include "autoplay/Session.h"
#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace {
thread_local std::uint64_t t_allocations = 0;
// With MC_ALLOC_TRACE=N, the first N allocations of the counted frames print their call stacks (module
// offsets: `addr2line -f -C -i -e mc_bench OFFSET` names them), to find what still allocates.
thread_local bool t_allocTracing = false;
int g_allocTracesLeft = 0;

void allocTrace() {
    if (!t_allocTracing || g_allocTracesLeft <= 0) return;
    t_allocTracing = false;  // backtrace may allocate on its first call
    --g_allocTracesLeft;
    void* frames[32];
    int n = ::backtrace(frames, 32);
    ::backtrace_symbols_fd(frames, n, 2);
    static const char sep[] = "----\n";
    if (::write(2, sep, sizeof sep - 1) < 0) g_allocTracesLeft = 0;
    t_allocTracing = true;
}

void* allocCounted(std::size_t n) {
    ++t_allocations;
    allocTrace();
    return std::malloc(n ? n : 1);
}
void* allocCountedAligned(std::size_t n, std::align_val_t al) {
    ++t_allocations;
    allocTrace();
    std::size_t a = std::max(std::size_t(al), sizeof(void*));
    return std::aligned_alloc(a, (std::max<std::size_t>(n, 1) + a - 1) / a * a);
}
}  // namespace

namespace benchalloc {
std::uint64_t allocations() { return t_allocations; }
}  // namespace benchalloc

// The replaced global allocation functions: malloc underneath, as the library's own are.
void* operator new(std::size_t n) {
    if (void* p = allocCounted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocCounted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocCounted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocCounted(n); }
void* operator new(std::size_t n, std::align_val_t al) {
    if (void* p = allocCountedAligned(n, al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t al) {
    if (void* p = allocCountedAligned(n, al)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocCountedAligned(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocCountedAligned(n, al);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
constexpr float kAllocDt = 1.0f / 60.0f;

// A level from a fresh save, as `sim` runs it, optionally with the built-in player at the controls.
class AllocRun {
public:
    AllocRun(const std::string& scene, bool autoplay) : autoplay_(autoplay) {
        dir_ = fs::temp_directory_path() / ("mc-alloc-bench-" + std::to_string(::getpid()) + "-" + scene);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        mc::SaveLoadSystem::waitForWrites();
        mc::savefile::waitForDurability();
        eng::Application::setPersistentDataPath(dir_.string());
        mc::SaveLoadSystem::instance.reset();
        eng::SaveStatus::reset();
        eng::Debug::clear();
        scenes_ = std::make_unique<eng::SceneManager>(eng::Content::shared());
        if (autoplay_)
            session_ = std::make_unique<mc::autoplay::Session>(eng::Content::shared().buildScenes());
        scenes_->onNewWorld = [](eng::World& w) { w.setScreenSize(1280, 720); };
        scenes_->loadScene(scene);
        scenes_->world().random().setSeed(1);
        scenes_->world().makeCurrent();
        scenes_->world().profiling = false;
    }
    ~AllocRun() {
        mc::SaveLoadSystem::waitForWrites();
        mc::savefile::waitForDurability();
        scenes_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // One frame; returns the allocations the world's frame made.
    std::uint64_t frame() {
        double t = double(frames_) * kAllocDt;
        if (session_) session_->beforeFrame(scenes_->world(), t, kAllocDt);
        std::uint64_t before = benchalloc::allocations();
        t_allocTracing = tracing;
        scenes_->frame(kAllocDt);
        t_allocTracing = false;
        std::uint64_t made = benchalloc::allocations() - before;
        ++frames_;
        if (session_) session_->afterFrame(scenes_->world(), double(frames_) * kAllocDt);
        return made;
    }
    eng::World& world() { return scenes_->world(); }
    bool tracing = false;

private:
    bool autoplay_;
    fs::path dir_;
    std::unique_ptr<eng::SceneManager> scenes_;
    std::unique_ptr<mc::autoplay::Session> session_;
    std::uint64_t frames_ = 0;
};

// One iteration is one frame, after `warmSeconds` of game time to reach the steady state.
void allocationsPerFrame(benchmark::State& state, const char* scene, bool autoplay, double warmSeconds) {
    AllocRun run(scene, autoplay);
    for (int i = 0; i < int(warmSeconds / kAllocDt); ++i) run.frame();
    if (const char* trace = std::getenv("MC_ALLOC_TRACE")) {
        g_allocTracesLeft = std::atoi(trace);
        run.tracing = true;
    }
    std::vector<std::uint64_t> counts;
    counts.reserve(size_t(state.max_iterations));
    for (auto _ : state) counts.push_back(run.frame());
    if (counts.empty()) return;
    std::uint64_t sum = 0, withAny = 0;
    for (std::uint64_t n : counts) {
        sum += n;
        withAny += n != 0;
    }
    std::sort(counts.begin(), counts.end());
    double f = double(counts.size());
    state.counters["allocs_per_frame"] = double(sum) / f;
    state.counters["median_allocs"] = double(counts[counts.size() / 2]);
    state.counters["p99_allocs"] = double(counts[counts.size() * 99 / 100]);
    state.counters["max_allocs"] = double(counts.back());
    state.counters["frames_with_allocs_share"] = double(withAny) / f;
    state.counters["objects"] = double(run.world().objectCount());
}

void BM_AllocIdle(benchmark::State& state, const char* scene) {
    allocationsPerFrame(state, scene, false, 60);
}
void BM_AllocAutoplay(benchmark::State& state, const char* scene) {
    allocationsPerFrame(state, scene, true, 120);
}
BENCHMARK_CAPTURE(BM_AllocIdle, level1, "level-1")->Iterations(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AllocIdle, level2, "level-2")->Iterations(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AllocAutoplay, level1, "level-1")->Iterations(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AllocAutoplay, level2, "level-2")->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
