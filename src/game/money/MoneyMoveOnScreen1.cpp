/*
 * Moves an image in a straight line from the wallet icon to a fixed screen point, then destroys
 * it. Start copies that point from SceneReferences, so it must be set there before the image
 * starts; a later change does not redirect an image in flight.
 */
#include "game/money/MoneyMoveOnScreen1.h"

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyMoveOnScreen1);
MC_READS_SCENE_REGISTRY(MoneyMoveOnScreen1);

void MoneyMoveOnScreen1::Start() {
    eng::Debug::Log("ME");
    if (SceneReferences* refs = SceneReferences::instance.get()) {
        if (eng::Object* wallet = refs->moneyTargetMoveImage.get())
            gameObject()->setPosition(wallet->position());
        target = refs->moneyMoveImage2Target;
    }
}

void MoneyMoveOnScreen1::Update() {
    eng::Object* self = gameObject();
    eng::Vec3 at = self->position();
    // Arrival is tested before moving, so an image that reaches the target is still there for one
    // frame and goes at the next update.
    if (glm::length(target - at) <= kArrived) {
        world()->Destroy(self);
        return;
    }
    self->setPosition(eng::moveTowards(at, target, moveSpeed * eng::Time::deltaTime()));
}

void MoneyMoveOnScreen1::reflect(eng::FieldIO& io) {
    io("moveSpeed", moveSpeed, {0, 1000000});
    if (!io.reading()) io("target", target);
}

}  // namespace mc
