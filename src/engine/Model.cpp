#include "engine/Model.h"

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(Model);
ENG_REGISTER_COMPONENT(ParticleSystem);

void Model::reflect(FieldIO& io) { io("mesh", mesh)("color", color)("offset", offset)("shadow", shadow); }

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
    if (!io.reading()) io("isPlaying", playing_);
}

}  // namespace eng
