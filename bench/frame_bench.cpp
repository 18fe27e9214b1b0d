#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Physics.h"
#include "engine/World.h"

namespace {

// Circles around its home point, so that overlaps with the trigger volumes begin and end all the time.
class Wanderer : public eng::Component {
    ENG_COMPONENT(Wanderer)
public:
    eng::Vec3 home{0, 0, 0};
    float phase = 0;
    int enters = 0;
    void Update() override {
        phase += eng::Time::deltaTime() * 2.0f;
        gameObject()->setLocalPosition(home + eng::Vec3(std::cos(phase), 0, std::sin(phase)) * 0.8f);
    }
    void OnTriggerEnter(eng::Collider*) override { ++enters; }
};

// One frame of a world of n updating objects with box colliders, one in ten a trigger volume, on a grid
// whose area grows with n so that the number of neighbours of each object stays the same.
void BM_Frame(benchmark::State& state) {
    const int n = int(state.range(0));
    eng::World world;
    const float spacing = 2.5f;
    const int side = int(std::ceil(std::sqrt(float(n))));
    for (int i = 0; i < n; ++i) {
        eng::Object* o = world.createObject("O" + std::to_string(i));
        auto* w = o->AddComponent<Wanderer>();
        w->home = eng::Vec3(float(i % side) * spacing, 0, float(i / side) * spacing);
        w->phase = float(i) * 0.7f;
        o->setLocalPosition(w->home);
        auto* c = o->AddComponent<eng::BoxCollider>();
        if (i % 10 == 0) {
            c->isTrigger = true;
            c->size = {2, 2, 2};
        }
    }
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 10; ++i) world.step(dt);  // starts and the first overlaps
    for (auto _ : state) world.step(dt);
    state.counters["per_object"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["objects"] = double(n);
}
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
