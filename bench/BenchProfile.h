#pragma once
#include <benchmark/benchmark.h>

#include "engine/World.h"

// Adds the world's mean time per frame in each phase, in microseconds, to a benchmark's counters.
inline void reportPhases(benchmark::State& state, const eng::World& world) {
    const eng::ProfileTotals& t = world.profileTotals();
    if (t.frames == 0) return;
    double us = 1e6 / double(t.frames);
    state.counters["input_us"] = t.sum.input * us;
    state.counters["start_us"] = t.sum.start * us;
    state.counters["triggers_us"] = t.sum.triggers * us;
    state.counters["updates_us"] = t.sum.updates * us;
    state.counters["routines_us"] = t.sum.routines * us;
    state.counters["destroy_us"] = t.sum.destroy * us;
}
