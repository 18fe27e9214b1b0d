/*
 * Flies a reusable image to the screen position of a world object, then hides it by scaling it to
 * zero. setParametersAndMove arms the flight and fixes its end point once, and Update eases the
 * image there until lerpMove passes 1, after about half a second.
 */
#include "game/money/MoneyMove.h"

#include "engine/Camera.h"
#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyMove);

void MoneyMove::Start() { gameObject()->setLocalScale(eng::Vec3(0)); }

void MoneyMove::setParametersAndMove(eng::Object* _target) {
    eng::Object* self = gameObject();
    self->setLocalScale(eng::Vec3(0.8f));
    if (eng::Object* from = moneyStartPlace.get()) self->setPosition(from->position());
    lerpMove = 0;
    moveAble = true;
    eng::Camera* cam = world()->mainCamera();
    screenPos = cam && _target ? cam->WorldToScreenPoint(_target->position()) : self->position();
    auto& r = world()->random();
    float dx = r.Range(-100.0f, 100.0f), dy = r.Range(-100.0f, 100.0f);
    self->setPosition(self->position() + eng::Vec3(dx, dy, 0));
}

void MoneyMove::Update() {
    if (!moveAble) return;
    lerpMove += 2 * eng::Time::deltaTime();
    eng::Object* self = gameObject();
    // The lerp starts from the current position, so each frame covers a growing share of what is
    // left: at lerpMove 0.5 it halves the remaining distance.
    self->setPosition(eng::lerpClamped(self->position(), screenPos, lerpMove));
    if (lerpMove > 1) {
        moveAble = false;
        self->setLocalScale(eng::Vec3(0));
    }
}

void MoneyMove::reflect(eng::FieldIO& io) {
    io("moneyStartPlace", moneyStartPlace);
    if (!io.reading()) io("moveAble", moveAble)("lerpMove", lerpMove)("screenPos", screenPos);
}

}  // namespace mc
