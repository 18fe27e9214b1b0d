/*
 * Turns a movement state and speed into animator calls. playAnim picks the clip name, sets the
 * weight of the carrying layer from the stack beside it, and passes the speed on when it differs
 * from the last one. The private playAnimWithName then starts the clip only if another one was
 * playing.
 */
#include "game/player/AnimationController.h"

#include "engine/Reflect.h"
#include "game/player/CharacterStackManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(AnimationController);

void AnimationController::Start() { _characterStackManager.reset(gameObject()->GetComponent<CharacterStackManager>()); }

void AnimationController::playAnim(int _id, float moveSpeed) {
    currentAnim = _id != 0 ? "walk" : "idle";
    eng::Animator* a = anim.get();
    CharacterStackManager* stack = _characterStackManager.get();
    bool carrying = stack && stack->currentStack >= 1;
    // The weight is set at every call, because the stack can fill or empty while clip and speed
    // stay the same.
    if (a) a->SetLayerWeight(1, carrying ? 1.0f : 0.0f);
    if (moveSpeed != beforeWalkingSpeed) {
        beforeWalkingSpeed = moveSpeed;
        // A speed of 3 gives a MoveSpeed of 1, and 4.5 gives 1.5.
        if (a) a->SetFloat("MoveSpeed", moveSpeed / 3.0f);
    }
    playAnimWithName(currentAnim);
}

void AnimationController::playAnimWithName(const std::string& _animName) {
    if (_animName == playingAnim) return;
    playingAnim = _animName;
    if (eng::Animator* a = anim.get()) a->Play(_animName);
}

void AnimationController::reflect(eng::FieldIO& io) {
    io("anim", anim)("currentAnim", currentAnim)("playingAnim", playingAnim)("beforeWalkingSpeed", beforeWalkingSpeed);
    if (!io.reading()) io("_characterStackManager", _characterStackManager);
}

}  // namespace mc
