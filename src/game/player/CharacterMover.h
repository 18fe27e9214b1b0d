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
    static constexpr float kStride = 0.9f;
    float stepDistance_ = 0;
    eng::RaycastHit Hit;
    bool hitSomething_ = false;
    eng::ObjRef hitObject_;
};

}  // namespace mc
