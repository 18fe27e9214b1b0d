/*
 * Starts an animator state by name and remembers that name, so a repeated request returns early
 * and leaves even MoveSpeed as it was.
 */
#include "game/customers/AIanimController.h"

namespace mc {

ENG_REGISTER_COMPONENT(AIanimController);

void AIanimController::playAnimWithName(const std::string& _animName, float speed) {
    if (_animName == playingAnim) return;
    playingAnim = _animName;
    if (eng::Animator* a = anim.get()) {
        a->SetFloat("MoveSpeed", speed / 3);
        a->Play(_animName);
    }
}

void AIanimController::reflect(eng::FieldIO& io) {
    io("anim", anim);
    if (!io.reading()) io("playingAnim", playingAnim);
}

}  // namespace mc
