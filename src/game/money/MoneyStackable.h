#pragma once
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

class MoneyCollectPlaces;

// A bill: flies in one second along an arc onto a pile's slot, then rests there until the pile hands it
// over.
class MoneyStackable : public eng::Component {
    ENG_COMPONENT(MoneyStackable)
public:
    enum class MoneyStackEvents { Idle = 0, Move = 1 };
    static constexpr float kFlightSeconds = 1;

    eng::AnimationCurve _gradient;
    float _gradientPower = 0;
    eng::ObjRef realMoney;

    void StartMove(ICreatableAI* _creatableAI);
    void StartMove(MoneyCollectPlaces* _moneyCollectPlaces);

    bool flying() const { return _moneyStackEvents == MoneyStackEvents::Move; }
    eng::Object* slot() const { return targetTransform.get(); }

    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::Vec3 defPos{0, 0, 0};
    eng::Quat defRot{1, 0, 0, 0};
    eng::ObjRef targetTransform;
    float timer = 0;
    MoneyStackEvents _moneyStackEvents = MoneyStackEvents::Idle;
};

// One bill from `bill` one unit above `owner`'s object, not yet sent; null (a programming error) when the
// template makes no bill.
MoneyStackable* createBill(eng::Component* owner, const eng::Prefab& bill);
inline constexpr float kBillInterval = 0.05f;
// A content problem when `bill` names no template or one whose root is no bill.
void checkBillTemplate(const eng::Prefab& bill, std::vector<std::string>& problems);

}  // namespace mc
