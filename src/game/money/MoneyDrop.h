#pragma once
#include "engine/Component.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace mc {

// A coin: thrown with a random push, it settles just above the ground and spins until the player touches
// it, and then becomes a money image.
class MoneyDrop : public eng::Component {
    ENG_COMPONENT(MoneyDrop)
public:
    static constexpr float kHover = 0.2f;
    static constexpr float kSpinDegreesPerSecond = 90;

    float throwSpeedForward = 100;
    float throwSpeedUp = 0;
    float YdegreeMin = 0, YdegreeMax = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::Ref<eng::RigidBody> rb;
    eng::RaycastHit hit;
    eng::LayerMask groundMask;
    bool grounded_ = false;
};

}  // namespace mc
