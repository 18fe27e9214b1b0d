/*
 * Turns stick or keyboard input into the player's steps, facing, walk animation and footfall cues.
 * Each moving frame steps with the current speed, turns, and then probes the ground ahead, which
 * sets the speed for the next frame. The probe must come after the turn because it looks along the
 * new facing: a blocked player can still turn away and so get the speed back.
 */
#include "game/player/CharacterMover.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/Physics.h"
#include "game/player/AnimationController.h"
#include "game/core/Cues.h"

namespace mc {

ENG_REGISTER_COMPONENT(CharacterMover);

void CharacterMover::Start() {
    // Kept because RayForGround overwrites moveSpeed, with 0 when blocked and with this value when
    // the way is clear.
    moveSpeedDefault = moveSpeed;
    _animationController.reset(gameObject()->GetComponent<AnimationController>());
}

void CharacterMover::Update() {
    float h, v;
    if (eng::Joystick* j = _joystick.get()) {
        h = j->Horizontal();
        v = j->Vertical();
    } else {
        h = world()->input().horizontal();
        v = world()->input().vertical();
    }
    AnimationController* anim = _animationController.get();
    if (!(std::fabs(h) > 0.1f || std::fabs(v) > 0.1f)) {
        if (anim) anim->playAnim(0, 3);
        _isMoving = false;
        moved_ = false;
        return;
    }
    eng::Object* player = gameObject();
    eng::Vec3 before = player->position();
    JoystickMove(h, v, player, moveSpeed);
    moved_ = glm::distance(before, player->position()) > kMovedTolerance;
    JoystickRotate(h, v, player);
    if (anim) anim->playAnim(1, std::sqrt(h * h + v * v) * moveSpeed);
    _isMoving = true;
    // A footfall about every stride of the walk cycle.
    stepDistance_ += std::sqrt(h * h + v * v) * moveSpeed * eng::Time::deltaTime();
    if (stepDistance_ >= kStride) {
        // The remainder carries over, so the rhythm does not drift with the frame rate. Full stick
        // at speed 3 covers the 0.9 stride in 0.3 s.
        stepDistance_ -= kStride;
        world()->cue(cue::Step, player->position());
    }
    RayForGround();
}

void CharacterMover::JoystickMove(float _hor, float _ver, eng::Object* player, float _moveSpeed) {
    float dt = eng::Time::deltaTime();
    player->setPosition(player->position() + eng::Vec3(_hor * _moveSpeed * dt, 0, _ver * _moveSpeed * dt));
}

void CharacterMover::JoystickRotate(float _hor, float _ver, eng::Object* player) {
    // Stick up (0, 1) gives 90 - 90 = yaw 0, and stick right (1, 0) gives 180 - 90 = yaw 90.
    float yaw = eng::atan2(_ver, -_hor) * 180.0f / eng::kPi - 90.0f;
    player->setEulerAngles({0, yaw, 0});
}

void CharacterMover::RayForGround() {
    eng::Object* o = gameObject();
    // The ray starts 3 units up and is 5 long, so it finds ground down to 2 units below the
    // player's position. Whatever it meets first decides, so an obstacle above the floor hides the
    // walkable layer.
    eng::Vec3 origin = o->position() + o->forward() + 3.0f * eng::kUp;
    Hit = {};
    hitSomething_ = world()->Raycast(origin, -eng::kUp, Hit, 5.0f, groundAndObstacles.value);
    // The hit record outlives the frame; keep the object by handle, not by collider pointer.
    hitObject_.reset(hitSomething_ ? Hit.object() : nullptr);
    int layer = hitSomething_ ? Hit.object()->layer : -1;
    Hit.collider = nullptr;
    if (!hitSomething_) {
        eng::Debug::Log("NoRH");
        moveSpeed = 0;
        return;
    }
    moveSpeed = layer == kWalkableLayer ? moveSpeedDefault : 0.0f;
}

void CharacterMover::reflect(eng::FieldIO& io) {
    io("_joystick", _joystick)("moveSpeed", moveSpeed, {0, 1000})("groundAndObstacles", groundAndObstacles);
    if (!io.reading()) {
        io("moveSpeedDefault", moveSpeedDefault)("_animationController", _animationController);
        io("_isMoving", _isMoving);
        io("Hit", hitObject_);
    }
}

}  // namespace mc
