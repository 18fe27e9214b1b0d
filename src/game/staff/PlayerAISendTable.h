#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace eng {
class NavMeshAgent;
}

namespace mc {

class AnimationController;
class CharacterStackManager;
class PlayerAIMove;
class PlayerAITakeOrder;

// A bot's table leg: to the serving point of one table (its carry stack serves there by itself), then
// back to the holding point, or straight to fetching when the stack came back empty.
class PlayerAISendTable : public eng::Component {
    ENG_COMPONENT(PlayerAISendTable)
public:
    enum class SendTableEvent { Idle = 0, MovingToMiddle = 1, MovingToTable = 2, MovingMiddleWithHoldingOrder = 3 };

    // Entry 0 is the holding point; entry t + 1 serves the table whose TableID is t.
    std::vector<eng::ObjRef> MovePaths;
    eng::ObjRef HoldingWithOrderPlace;
    float moveSpeed = 3;
    SendTableEvent _sendTableEvent = SendTableEvent::Idle;
    int CurrentTableID = 0;

    void GiveOrder(int tableID) {
        _sendTableEvent = SendTableEvent::MovingToTable;
        CurrentTableID = tableID + 1;
    }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    bool walkTo(eng::Object* point);

    eng::Ref<AnimationController> _animationController;
    eng::Ref<eng::NavMeshAgent> _navMeshAgent;
    eng::Ref<CharacterStackManager> _characterStackManager;
    eng::Ref<PlayerAITakeOrder> _takeOrder;
    eng::Ref<PlayerAIMove> _brain;
};

}  // namespace mc

ENG_ENUM_NAMES(mc::PlayerAISendTable::SendTableEvent, "Idle", "MovingToMiddle", "MovingToTable",
               "MovingMiddleWithHoldingOrder");
