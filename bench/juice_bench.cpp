#ifdef MC_HAVE_RENDER_CORE
#include <benchmark/benchmark.h>

#include "BenchContent.h"
#include "game/core/Cues.h"
#include "render/DrawList.h"

namespace {

using benchcontent::BenchContent;

// One built frame of the first level at a phone's size, its zone pads, stack sway and label fades
// included; with `storm`, as many money labels and bursts alive as the builder keeps. The world is not
// stepped while timed, so the effects stay up (a paused game) and each build pays for all of them.
void runBuild(benchmark::State& state, bool storm) {
    BenchContent bench(benchcontent::readJson(std::string(MC_DEFAULT_CONTENT_DIR) + "/scenes/level-1.json"));
    eng::World& w = bench.scenes().world();
    w.setScreenSize(390, 844);
    mc::render::FrameKit kit;
    mc::render::FrameBuilder& builder = kit.builder;
    mc::render::Frame frame;
    for (int i = 0; i < 30; ++i) {
        bench.scenes().frame(1.0f / 60.0f);
        eng::World& now = bench.scenes().world();
        if (storm)
            for (int j = 0; j < 4; ++j) {
                eng::Vec3 at(float(j) * 2 - 3, 0, float(i % 8) - 4);
                now.cue(j % 2 ? mc::cue::Unlock : mc::cue::Money, at, 20);
            }
        builder.takeCues(now);
        builder.build(now, frame);
    }
    eng::World& now = bench.scenes().world();
    for (auto _ : state) builder.build(now, frame);
    state.counters["effects"] = double(builder.juice().effectCount());
    state.counters["decal_triangles"] = double(frame.decals.size() / 3);
    state.counters["world_ui_triangles"] = double(frame.worldUI.size() / 3);
}
void BM_FrameBuildLevel1(benchmark::State& state) { runBuild(state, false); }
void BM_FrameBuildLevel1EffectStorm(benchmark::State& state) { runBuild(state, true); }
BENCHMARK(BM_FrameBuildLevel1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBuildLevel1EffectStorm)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
