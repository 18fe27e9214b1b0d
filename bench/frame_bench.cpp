#include <benchmark/benchmark.h>

#include "AllocCount.h"
#include "BenchProfile.h"
#include "FrameWorld.h"

namespace {

// One frame of the shared frame world (FrameWorld.h) of n objects.
void runFrames(benchmark::State& state, bool still, bool profiled = true) {
    const int n = int(state.range(0));
    eng::World world;
    world.profiling = profiled;
    benchworld::build(world, n, still);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) world.step(dt);  // starts and the first overlaps
    world.profileTotals().reset();
    const std::uint64_t allocsBefore = benchalloc::allocations();
    benchworld::Wanderer::allEnters = 0;
    for (auto _ : state) world.step(dt);
    state.counters["allocs_per_frame"] = double(benchalloc::allocations() - allocsBefore) /
                                         double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["enters_per_frame"] = double(benchworld::Wanderer::allEnters) / double(state.iterations());
    state.counters["per_object"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["objects"] = double(n);
    if (profiled) reportPhases(state, world);
}
void BM_Frame(benchmark::State& state) { runFrames(state, false); }
// The same objects standing still: colliders that did not move should cost almost nothing.
void BM_FrameStill(benchmark::State& state) { runFrames(state, true); }
// Without the phases' clock reads, as the headless runner runs it unless asked (scripts/peer-bench.sh).
void BM_FrameUnprofiled(benchmark::State& state) { runFrames(state, false, false); }
BENCHMARK(BM_FrameStill)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUnprofiled)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
