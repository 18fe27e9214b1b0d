#pragma once
#include <map>

#include "engine/Component.h"

namespace eng {

// Animation state as the game sees it: a state played by name, float parameters and layer weights.
// The renderer poses models from it.
class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    void Play(const std::string& state);
    void SetFloat(const std::string& name, float v) {
        floats_[name] = v;
        ++paramWrites_;
    }
    float GetFloat(const std::string& name) const;
    void SetLayerWeight(int layer, float w);
    float GetLayerWeight(int layer) const;
    const std::string& state() const { return state_; }
    float stateTime() const { return stateTime_; }
    // How often Play switched the state and how often a parameter was written: the change checks of
    // the game's animation drivers are visible through these.
    int playCount() const { return playCount_; }
    int paramWrites() const { return paramWrites_; }
    void Update() override;
    void reflect(FieldIO& io) override;

private:
    std::string state_;
    float stateTime_ = 0;
    std::map<std::string, float> floats_;
    std::vector<float> layerWeights_{1.0f, 0.0f};
    int playCount_ = 0;
    int paramWrites_ = 0;
};

}  // namespace eng
