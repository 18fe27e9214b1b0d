// A scene change as the game makes it: the first level (the game's largest scene) running, LoadSceneAsync of
// the first level again (a restart of the level), frames at 1/60 s until the first frame of the new scene.
// The new scene is built a slice per frame between frames, so what matters is the longest frame, not the
// total: it is reported beside the plain frame of the running scene, which every frame of the change pays
// as well. Arguments: the objects and the field jobs of one slice (0 0: the engine's default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchContent.h"
#include "engine/SceneBuild.h"
#include "engine/SceneManager.h"
#include "engine/World.h"

namespace {

using benchcontent::BenchContent;
using benchcontent::readJson;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_SceneChange(benchmark::State& state) {
    const auto scene = readJson(std::filesystem::path(MC_DEFAULT_CONTENT_DIR) / "scenes" / "level-1.json");
    eng::BuildSlice slice;
    if (state.range(0) > 0) slice.objects = size_t(state.range(0));
    if (state.range(1) > 0) slice.fieldJobs = size_t(state.range(1));
    double frames = 0, totalMs = 0, longestMs = 0, plainMs = 0, extraMs = 0, objects = 0, swapMs = 0;
    for (auto _ : state) {
        BenchContent bench(scene);
        eng::SceneManager& scenes = bench.scenes();
        scenes.slice = slice;
        // The running scene's own frames, to tell the change's share of a frame from the scene's.
        std::vector<double> plain;
        for (int i = 0; i < 60; ++i) {
            auto t0 = Clock::now();
            scenes.frame(kDt);
            plain.push_back(msSince(t0));
        }
        std::nth_element(plain.begin(), plain.begin() + long(plain.size() / 2), plain.end());
        double median = plain[plain.size() / 2];

        auto start = Clock::now();
        auto op = scenes.LoadSceneAsync(0);
        int n = 0;
        double longest = 0;
        // Up to and including the frame of the swap, which runs the new scene's first frame (its start hooks).
        while (!op->isDone && n < 100000) {
            auto t0 = Clock::now();
            scenes.frame(kDt);
            double ms = msSince(t0);
            longest = std::max(longest, ms);
            if (op->isDone) swapMs += ms;
            ++n;
        }
        double total = msSince(start);
        if (!op->error.empty()) {
            state.SkipWithError(op->error.c_str());
            break;
        }
        state.SetIterationTime(total / 1e3);
        frames += n;
        totalMs += total;
        longestMs += longest;
        plainMs += median;
        extraMs += longest - median;
        objects += double(scenes.world().objectCount());
    }
    auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["frames"] = avg(frames);
    state.counters["total_ms"] = avg(totalMs);
    state.counters["longest_frame_ms"] = avg(longestMs);
    state.counters["plain_frame_ms"] = avg(plainMs);
    state.counters["longest_extra_ms"] = avg(extraMs);
    state.counters["objects"] = avg(objects);
    // The frame of the swap: the old scene's destroy hooks, the new one's creation and enable hooks, and
    // its first frame with its start hooks.
    state.counters["swap_frame_ms"] = avg(swapMs);
}

// The build alone, slice by slice, into a world of its own: what each stage costs at the default slice.
void BM_SceneBuildSlices(benchmark::State& state) {
    const auto scene = readJson(std::filesystem::path(MC_DEFAULT_CONTENT_DIR) / "scenes" / "level-1.json");
    BenchContent bench(scene);
    eng::BuildSlice slice;
    if (state.range(0) > 0) slice.objects = size_t(state.range(0));
    if (state.range(1) > 0) slice.fieldJobs = size_t(state.range(1));
    double steps = 0, readMs = 0, longestMs = 0, checksMs = 0, totalMs = 0;
    for (auto _ : state) {
        eng::World world;
        eng::SceneBuild build(eng::Content::shared(), world, "bench");
        std::vector<double> ms;
        bool done = false;
        while (!done) {
            auto t0 = Clock::now();
            done = build.step(slice);
            ms.push_back(msSince(t0));
        }
        double total = 0;
        for (double m : ms) total += m;
        state.SetIterationTime(total / 1e3);
        steps += double(ms.size());
        readMs += ms.front();
        checksMs += ms.back();
        longestMs += *std::max_element(ms.begin() + 1, ms.end() - 1);
        totalMs += total;
    }
    auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["slices"] = avg(steps);
    state.counters["read_ms"] = avg(readMs);
    state.counters["longest_build_slice_ms"] = avg(longestMs);
    state.counters["checks_ms"] = avg(checksMs);
    state.counters["total_ms"] = avg(totalMs);
}
// Slices of (objects, field jobs): the engine's default, and smaller and larger ones.
void sliceSizes(benchmark::internal::Benchmark* b) {
    b->Args({0, 0})
        ->Args({32, 64})
        ->Args({64, 128})
        ->Args({256, 512})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SceneBuildSlices)->Apply(sliceSizes)->Iterations(20);
BENCHMARK(BM_SceneChange)->Apply(sliceSizes)->Iterations(10);

}  // namespace
