/*
 * Flies an item to a holder. StartMove records the start pose and target and sets MoveAble; Update
 * advances MoveTimer and interpolates towards the target's current pose; MoveEnd attaches the item
 * once the timer passes 1. _moveEvent is stored but does not steer the flight.
 */
#include "game/player/MoveAbleMeal.h"

#include "engine/World.h"

ENG_ENUM_NAMES(mc::MoveAbleMeal::moveEvent, "Idle", "ToCookPlace", "ToPlayer", "ToTable", "ToSupplyContainer",
               "End");

namespace mc {

ENG_REGISTER_COMPONENT(MoveAbleMeal);

int MoveAbleMeal::displayIndex(MealType t) {
    // Not the enum's own order: Pizza is 1 there but 2 here, and Hamburger the reverse.
    switch (t) {
        case MealType::Hotdog:
            return 0;
        case MealType::Hamburger:
            return 1;
        case MealType::Pizza:
            return 2;
        case MealType::KFC:
            return 3;
        case MealType::SupplyBox:
            return 4;
    }
    eng::throwEnumOutOfRange("MealType", int(t));
}

void MoveAbleMeal::StartMove(eng::Object* _parent, moveEvent _event, bool makeUpDownSpeedZero,
                             ISupplyBoxSink* _supplyBoxContainer) {
    eng::Object* self = gameObject();
    self->setParent(nullptr, true);
    parantingOBJ.reset(_parent);
    defaultPos = self->position();
    defRot = self->rotation();
    MoveTimer = 0;
    _moveEvent = _event;
    if (_supplyBoxContainer) _supplyBoxContainer->boxOnTheWay(self);
    // The zero also holds for later flights, as StartMove does not restore it.
    if (makeUpDownSpeedZero) upDownPower = 0;
    MoveAble = true;
}

void MoveAbleMeal::Update() {
    if (!MoveAble) return;
    eng::Object* target = parantingOBJ.get();
    if (!target) {
        // The holder went away mid-flight: the item stays where it is.
        MoveAble = false;
        return;
    }
    // MoveTimer is the fraction flown: at MoveSpeed 2 a flight takes about half a second.
    MoveTimer += eng::Time::deltaTime() * MoveSpeed;
    eng::Object* self = gameObject();
    eng::Vec3 end = target->position();
    // Clamped because the last step can overshoot 1, which would carry the item past its holder.
    self->setPosition(defaultPos + (end - defaultPos) * eng::clamp01(MoveTimer));
    if (eng::Object* model = realHotDog.get())
        model->setLocalPosition(eng::Vec3(0, _animationCurve.Evaluate(MoveTimer) * upDownPower, 0));
    self->setRotation(eng::slerpClamped(defRot, target->rotation(), MoveTimer));
    if (MoveTimer > 1) {
        MoveAble = false;
        MoveEnd();
    }
}

void MoveAbleMeal::MoveEnd() {
    if (eng::Object* target = parantingOBJ.get()) gameObject()->setParent(target, true);
}

void MoveAbleMeal::reflect(eng::FieldIO& io) {
    io("_mealType", _mealType)("_moveEvent", _moveEvent)("_animationCurve", _animationCurve);
    io("realHotDog", realHotDog)("upDownPower", upDownPower, {-1000, 1000})("MoveSpeed", MoveSpeed,
                                                                            {0, 1000});
    // Flight state is written out but not read back, so reading here cannot start or resume a
    // flight.
    if (!io.reading()) {
        io("defaultPos", defaultPos)("MoveTimer", MoveTimer)("MoveAble", MoveAble)("defRot", defRot);
        io("parantingOBJ", parantingOBJ);
    }
}

}  // namespace mc
