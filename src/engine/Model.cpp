/*
 * Gives the drawn extent of an object's mesh and runs the timer of a particle burst. Bounds come
 * from a provider installed at run time, and the world size is built on them.
 */
#include "engine/Model.h"

#include <cmath>

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(Model);
ENG_REGISTER_COMPONENT(ParticleSystem);

void Model::reflect(FieldIO& io) { io("mesh", mesh)("color", color)("offset", offset)("shadow", shadow); }

namespace {
Model::BoundsProvider& boundsProvider() {
    static Model::BoundsProvider p;
    return p;
}
}  // namespace

void Model::setBoundsProvider(BoundsProvider provider) { boundsProvider() = std::move(provider); }

Aabb Model::localBounds() const {
    Aabb b{Vec3(-0.5f), Vec3(0.5f)};
    if (auto& p = boundsProvider())
        if (auto known = p(mesh)) b = *known;
    return {b.min + offset, b.max + offset};
}

Vec3 Model::renderedSize() const {
    Aabb b = localBounds();
    Vec3 s = gameObject()->lossyScale();
    // Absolute values keep the size positive under mirroring: a scale of -2 on the unit box gives
    // 2. The offset cancels out in max - min.
    return Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) * (b.max - b.min);
}

// Calling it during a burst restarts the time from zero.
void ParticleSystem::Play() {
    playing_ = true;
    t_ = 0;
}
void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}
void ParticleSystem::Update() {
    if (!playing_) return;
    t_ += Time::deltaTime();
    if (t_ >= duration) playing_ = false;
}
void ParticleSystem::reflect(FieldIO& io) {
    io("duration", duration, {0, 3600})("color", color)("playOnAwake", playOnAwake);
    // Written but not read back, so dumps show the state while content cannot set it.
    if (!io.reading()) io("isPlaying", playing_);
}

}  // namespace eng
