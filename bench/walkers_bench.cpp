#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchProfile.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/World.h"

namespace {

// Walks a loop of four corners at walking speed, as customers and bots walk their paths.
class LoopWalker : public eng::Component {
    ENG_COMPONENT(LoopWalker)
public:
    eng::Vec3 corners[4];
    int next = 0;
    float speed = 3;
    void Update() override {
        eng::Object* o = gameObject();
        eng::Vec3 p = o->localPosition();
        eng::Vec3 to = corners[next] - p;
        float step = speed * eng::Time::deltaTime(), d = glm::length(to);
        // Also keeps a zero distance away from the division below. Distance left over at a corner
        // is dropped, not carried into the next side. At speed 3 and 1/60 s a step is 0.05, so the
        // shortest side (r = 2, length 4) takes about 80 frames.
        if (d <= step) {
            o->setLocalPosition(corners[next]);
            next = (next + 1) % 4;
        } else {
            o->setLocalPosition(p + to * (step / d));
        }
    }
};

// Counts what walks into it, as a station or table volume does.
class EnterCounter : public eng::Component {
    ENG_COMPONENT(EnterCounter)
public:
    // One total for all boxes and for every size run in this process, so BM_Walkers must zero it
    // before timing.
    static inline long enters = 0;
    void OnTriggerEnter(eng::Collider*) override { ++enters; }
};

// N walkers with sphere colliders on four-point loops over a 100 x 100 floor, and N / 10 static trigger
// boxes that count enters. Unprofiled, the frame runs without its phases' clock reads, as the headless
// runner runs it unless asked (scripts/peer-bench.sh times that).
void runWalkers(benchmark::State& state, bool profiled) {
    const int n = int(state.range(0));
    eng::World world;
    world.profiling = profiled;
    eng::Random rng;
    rng.setSeed(7);
    auto at = [&] { return eng::Vec3(rng.Range(-50.0f, 50.0f), 0, rng.Range(-50.0f, 50.0f)); };
    for (int i = 0; i < n / 10; ++i) {
        eng::Object* o = world.createObject("T" + std::to_string(i));
        o->setLocalPosition(at());
        o->setEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
        auto* c = o->AddComponent<eng::BoxCollider>();
        c->isTrigger = true;
        c->size = {2, 1, 1.5f};
        o->AddComponent<EnterCounter>();
    }
    for (int i = 0; i < n; ++i) {
        eng::Object* o = world.createObject("W" + std::to_string(i));
        auto* w = o->AddComponent<LoopWalker>();
        eng::Vec3 c = at();
        float r = rng.Range(2.0f, 8.0f);
        w->corners[0] = c + eng::Vec3(-r, 0, -r);
        w->corners[1] = c + eng::Vec3(r, 0, -r);
        w->corners[2] = c + eng::Vec3(r, 0, r);
        w->corners[3] = c + eng::Vec3(-r, 0, r);
        o->setLocalPosition(w->corners[0]);
        o->AddComponent<eng::SphereCollider>()->radius = 0.4f;
    }
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) world.step(dt);
    world.profileTotals().reset();
    EnterCounter::enters = 0;
    for (auto _ : state) world.step(dt);
    state.counters["us_per_agent"] = benchmark::Counter(
        double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["enters"] = double(EnterCounter::enters);
    state.counters["enters_per_frame"] = double(EnterCounter::enters) / double(state.iterations());
    state.counters["agents"] = double(n);
    if (profiled) reportPhases(state, world);
}
void BM_Walkers(benchmark::State& state) { runWalkers(state, true); }
void BM_WalkersUnprofiled(benchmark::State& state) { runWalkers(state, false); }
BENCHMARK(BM_Walkers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkersUnprofiled)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
