#pragma once
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

// A meal or supply box. At rest it sits as a child of its holder; a flight carries it in a straight line
// (homing in on a moving holder) with a hop of its model, and ends by parenting it to the holder.
class MoveAbleMeal : public eng::Component {
    ENG_COMPONENT(MoveAbleMeal)
public:
    enum class MealType { Hotdog = 0, Pizza = 1, Hamburger = 2, KFC = 3, SupplyBox = 4 };
    enum class moveEvent {
        Idle = 0,
        ToCookPlace = 1,
        ToPlayer = 2,
        ToTable = 3,
        ToSupplyContainer = 4,
        End = 5
    };

    // Per-kind pictures and icons are ordered hot dog, hamburger, pizza, fried chicken, supply box.
    static int displayIndex(MealType t);

    MealType _mealType = MealType::Hotdog;
    moveEvent _moveEvent = moveEvent::Idle;
    eng::AnimationCurve _animationCurve;
    eng::ObjRef realHotDog;
    float upDownPower = 1;
    float MoveSpeed = 1;

    void StartMove(eng::Object* _parent, moveEvent _event, bool makeUpDownSpeedZero,
                   ISupplyBoxSink* _supplyBoxContainer);

    bool isMoving() const { return MoveAble; }
    float moveTimer() const { return MoveTimer; }
    eng::Object* holder() const { return parantingOBJ.get(); }

    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    void MoveEnd();

    eng::Vec3 defaultPos{0, 0, 0};
    float MoveTimer = 0;
    bool MoveAble = false;
    eng::Quat defRot{1, 0, 0, 0};
    eng::ObjRef parantingOBJ;
};

}  // namespace mc

// Stations, tables and truck lines set the kind in their own fields, so its names live with the type.
ENG_ENUM_NAMES(mc::MoveAbleMeal::MealType, "Hotdog", "Pizza", "Hamburger", "KFC", "SupplyBox");
