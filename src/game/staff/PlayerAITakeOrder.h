#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace eng {
class NavMeshAgent;
}

namespace mc {

class AnimationController;
class CharacterStackManager;

// A bot's fetch leg: to the middle point, to the station point, waits there until its carry stack is full
// (the stack collects by itself), and back to the middle point.
class PlayerAITakeOrder : public eng::Component {
    ENG_COMPONENT(PlayerAITakeOrder)
public:
    enum class TakeOrderEvents {
        Idle = 0,
        MovingToMiddle = 1,
        MovingToHotDog = 2,
        TakingHotDog = 3,
        MovingMiddleWithOrder = 4
    };

    eng::ObjRef MovePathMiddle;
    eng::ObjRef MoveToHotDogPath;
    float moveSpeed = 3;
    TakeOrderEvents _takeOrderEvents = TakeOrderEvents::Idle;

    void SendAItoTakeOrder() { _takeOrderEvents = TakeOrderEvents::MovingToMiddle; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    eng::Ref<AnimationController> _animationController;
    eng::Ref<eng::NavMeshAgent> _navMeshAgent;
    eng::Ref<CharacterStackManager> _characterStackManager;
};

}  // namespace mc

ENG_ENUM_NAMES(mc::PlayerAITakeOrder::TakeOrderEvents, "Idle", "MovingToMiddle", "MovingToHotDog", "TakingHotDog",
               "MovingMiddleWithOrder");
