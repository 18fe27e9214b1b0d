#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// A pooled coin image flying from the wallet to an unlock spot on screen.
class MoneyMove : public eng::Component {
    ENG_COMPONENT(MoneyMove)
public:
    eng::ObjRef moneyStartPlace;
    void setParametersAndMove(eng::Object* _target);
    bool flying() const { return moveAble; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    bool moveAble = false;
    float lerpMove = 0;
    eng::Vec3 screenPos{0, 0, 0};
};

}  // namespace mc
