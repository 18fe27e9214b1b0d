#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

// A customer eating at a table: turns to its meal spot, orders, waits for the meal, eats, and leaves.
class AItableEat : public eng::Component {
    ENG_COMPONENT(AItableEat)
public:
    enum class TableEvent {
        Idle = 0,
        Placing = 1,
        OrderRequested = 2,
        Eating = 3,
        StandingUp = 4,
        FollowExit = 5,
        End = 6
    };
    static constexpr float kEatDelay = 0.5f;

    TableEvent _tableEvent = TableEvent::Idle;
    // Its meal came from a waiter bot: what it pays, the court earned without the player.
    bool servedByBot = false;

    void SetParameters(eng::Object* lookPlace, ICreatableAI* _creatableAI);
    void StartEating();
    int MySeatID() const { return MyTableID; }
    float eatTimeLeft() const { return eatTime; }

    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::Routine StartEatingDelay();
    float turnSpeed = 0;
    eng::Quat defaultRot{1, 0, 0, 0};
    eng::Quat lookAt{1, 0, 0, 0};
    eng::Ref<ICreatableAI> _creatableAI;
    float eatTime = 5;
    int MyTableID = 0;
    int botIndex = 0;
};

}  // namespace mc

// In the header: the runner's summary names the states too.
ENG_ENUM_NAMES(mc::AItableEat::TableEvent, "Idle", "Placing", "OrderRequested", "Eating", "StandingUp",
               "FollowExit", "End");
