#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// An image flying from the wallet icon to the unlock spot last stepped on; carries no money.
class MoneyMoveOnScreen1 : public eng::Component {
    ENG_COMPONENT(MoneyMoveOnScreen1)
public:
    // Screen pixels from the target that count as there.
    static constexpr float kArrived = 0.1f;
    float moveSpeed = 0;

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::Vec3 target{0, 0, 0};
};

}  // namespace mc
