/*
 * Keeps the played state, its running time, parameters and layer weights as plain data; Play
 * restarts the clock that Update advances by the frame's delta time.
 */
#include "engine/Animator.h"

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animator);

// Playing the current state again also restarts it and counts.
void Animator::Play(const std::string& s) {
    state_ = s;
    stateTime_ = 0;
    ++playCount_;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetLayerWeight(int layer, float w) {
    if (layer < 0) return;
    // Layers skipped over by the growth get weight 0.
    if (size_t(layer) >= layerWeights_.size()) layerWeights_.resize(size_t(layer) + 1, 0.0f);
    layerWeights_[size_t(layer)] = w;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && size_t(layer) < layerWeights_.size() ? layerWeights_[size_t(layer)] : 0.0f;
}

void Animator::Update() { stateTime_ += Time::deltaTime(); }

void Animator::reflect(FieldIO& io) {
    io("state", state_)("layerWeights", layerWeights_, {0, 1})("playCount", playCount_, {0, 1000000});
    // Written from a local copy only, so reading leaves the parameters alone.
    if (!io.reading()) {
        float ms = GetFloat("MoveSpeed");
        io("MoveSpeed", ms);
    }
}

}  // namespace eng
