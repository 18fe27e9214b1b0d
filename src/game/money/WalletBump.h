#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// Makes the wallet icon pop each time the amount it watches changes, so every money image that lands is
// felt. Pure presentation: the wallet never hears of it.
class WalletBump : public eng::Component {
    ENG_COMPONENT(WalletBump)
public:
    eng::Ref<eng::Text> amount;
    float bumpScale = 1.3f;  // peak size, times the resting size
    float bumpSeconds = 0.16f;

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    std::string shown_;
    eng::Vec3 restScale_{1, 1, 1};
    float timer_ = -1;  // seconds into the bump, or below zero at rest
    bool primed_ = false;
};

}  // namespace mc
