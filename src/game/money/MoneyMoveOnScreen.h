#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// A collected bill or coin on its way to the wallet icon; worth 20 when it gets there.
class MoneyMoveOnScreen : public eng::Component {
    ENG_COMPONENT(MoneyMoveOnScreen)
public:
    float moveSpeed = 0;  // screen pixels per second

    // Whether this image's money is still to be credited; marks it credited. Whoever credits it calls this
    // first, so it counts once.
    bool takeCredit();
    bool credited() const { return credited_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::ObjRef target;
    bool credited_ = false;
};

// An image flying from the wallet icon to the unlock spot last stepped on; carries no money.
class MoneyMoveOnScreen1 : public eng::Component {
    ENG_COMPONENT(MoneyMoveOnScreen1)
public:
    float moveSpeed = 0;

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::Vec3 target{0, 0, 0};
};

}  // namespace mc
