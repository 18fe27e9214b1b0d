#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// A collected bill or coin on its way to the wallet icon; worth 20 when it gets there.
class MoneyMoveOnScreen : public eng::Component {
    ENG_COMPONENT(MoneyMoveOnScreen)
public:
    // Screen pixels from the target that count as there.
    static constexpr float kArrived = 0.1f;
    float moveSpeed = 0;  // screen pixels per second

    // Whether this image's money is still to be credited; marks it credited. Whoever credits it calls this
    // first, so it counts once.
    bool takeCredit();
    bool credited() const { return credited_; }
    // The pile the money left: it stays kept for that pile until it is credited.
    void comesFrom(std::string scene, std::string pile);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void reflect(eng::FieldIO& io) override;

private:
    void creditOnce();
    eng::ObjRef target;
    bool credited_ = false;
    std::string scene_, pile_;
};

}  // namespace mc
