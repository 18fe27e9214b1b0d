#pragma once
#include <cmath>
#include <string>

#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/World.h"

// The frame benchmark's world, shared by the Google Benchmark and the standalone timing (which also runs
// as WebAssembly), so that both measure the same work.
namespace benchworld {

// Circles around its home point, so that overlaps with the trigger volumes begin and end all the time.
class Wanderer : public eng::Component {
    ENG_COMPONENT(Wanderer)
public:
    eng::Vec3 home{0, 0, 0};
    float phase = 0;
    int enters = 0;
    static inline long allEnters = 0;  // of every wanderer, for the benchmarks' enters per frame
    bool still = false;
    void Update() override {
        if (still) return;
        phase += eng::Time::deltaTime() * 2.0f;
        float s, c;
        eng::sinCos(phase, s, c);
        gameObject()->setLocalPosition(home + eng::Vec3(c, 0, s) * 0.8f);
    }
    void OnTriggerEnter(eng::Collider*) override {
        ++enters;
        ++allEnters;
    }
};

// n updating objects with box colliders, one in ten a trigger volume, on a grid whose area grows with n so
// that the number of neighbours of each object stays the same.
inline void build(eng::World& world, int n, bool still) {
    const float spacing = 2.5f;
    const int side = int(std::ceil(std::sqrt(float(n))));
    for (int i = 0; i < n; ++i) {
        eng::Object* o = world.createObject("O" + std::to_string(i));
        auto* w = o->AddComponent<Wanderer>();
        w->home = eng::Vec3(float(i % side) * spacing, 0, float(i / side) * spacing);
        w->phase = float(i) * 0.7f;
        w->still = still;
        o->setLocalPosition(w->home);
        auto* c = o->AddComponent<eng::BoxCollider>();
        if (i % 10 == 0) {
            c->isTrigger = true;
            c->size = {2, 2, 2};
        }
    }
}

}  // namespace benchworld
