// The frame benchmark's world (bench/frame_bench.cpp, BM_Frame) timed without Google Benchmark, so that
// the same work runs natively and as WebAssembly under node (scripts/wasm-vs-native.sh).
// Usage: mc_frame_timing [N...]   (objects per world; default 100 1000 10000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../FrameWorld.h"

namespace {

// Microseconds per frame of a world of n updating objects with box colliders, one in ten a trigger
// volume, on a grid whose area grows with n.
double timeFrames(int n) {
    eng::World world;
    // The engine's work only: a phase's clock read costs ten times more in JavaScript than natively.
    world.profiling = false;
    benchworld::build(world, n, false);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) world.step(dt);  // starts and the first overlaps
    // About a second of frames, whatever the size, and the best of five rounds of them.
    const int frames = std::max(20, 2000000 / std::max(1, n));
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) world.step(dt);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, us / frames);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100, 1000, 10000};
    for (int n : sizes) std::printf("frame %d objects: %.3f us\n", n, timeFrames(n));
    return 0;
}
