#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace mc {

class AnimationController;

// Moves and turns the player in the horizontal plane under the joystick, and stops it where the ground one
// unit ahead ends or an obstacle stands (a downward ray probe that sets the speed of the following frames).
class CharacterMover : public eng::Component {
    ENG_COMPONENT(CharacterMover)
public:
    static constexpr int kWalkableLayer = 6;

    eng::Ref<eng::Joystick> _joystick;
    float moveSpeed = 3;
    eng::LayerMask groundAndObstacles{0xffffffffu};

    bool isMoving() const { return _isMoving; }
    // Whether the last update carried the character anywhere: false when standing, and also while the
    // stick is pushed against an edge or an obstacle (the probe holds the speed at 0, so only the facing
    // turns). The carry stack collects while this is false.
    bool moved() const { return moved_; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    void JoystickMove(float _hor, float _ver, eng::Object* player, float _moveSpeed);
    void JoystickRotate(float _hor, float _ver, eng::Object* player);
    void RayForGround();

    float moveSpeedDefault = 0;
    eng::Ref<AnimationController> _animationController;
    bool _isMoving = false;
    // A blocked step writes back the very same position; the slowest real step (the stick just past its
    // dead zone, at a 240 Hz frame) is still above 1e-3, so this only absorbs float rounding.
    static constexpr float kMovedTolerance = 1e-5f;
    bool moved_ = false;
    static constexpr float kStride = 0.9f;
    float stepDistance_ = 0;
    eng::RaycastHit Hit;
    bool hitSomething_ = false;
    eng::ObjRef hitObject_;
};

}  // namespace mc
