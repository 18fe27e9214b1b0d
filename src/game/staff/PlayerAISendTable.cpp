#include "game/staff/PlayerAISendTable.h"

#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/World.h"
#include "game/player/AnimationController.h"
#include "game/player/CharacterStackManager.h"
#include "game/staff/BotWalk.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAITakeOrder.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerAISendTable);

void PlayerAISendTable::Start() {
    _animationController.reset(gameObject()->GetComponent<AnimationController>());
    _navMeshAgent.reset(gameObject()->GetComponent<eng::NavMeshAgent>());
    _characterStackManager.reset(gameObject()->GetComponent<CharacterStackManager>());
    _takeOrder.reset(gameObject()->GetComponent<PlayerAITakeOrder>());
    _brain.reset(gameObject()->GetComponent<PlayerAIMove>());
    if (!MovePaths.empty()) HoldingWithOrderPlace = MovePaths[0];
}

bool PlayerAISendTable::walkTo(eng::Object* point) {
    return botwalk::walkTo(*this, _animationController.get(), _navMeshAgent.get(), point, moveSpeed);
}

void PlayerAISendTable::Update() {
    if (_sendTableEvent == SendTableEvent::Idle) return;
    // When the brain starts both legs at once (customers wait, the stack is empty), fetching goes first:
    // this leg holds its walk until then and takes the meals to the table after.
    if (PlayerAITakeOrder* fetch = _takeOrder.get())
        if (fetch->_takeOrderEvents != PlayerAITakeOrder::TakeOrderEvents::Idle) return;
    PlayerAIMove* brain = _brain.get();
    switch (_sendTableEvent) {
        case SendTableEvent::Idle:
            break;
        case SendTableEvent::MovingToMiddle:
            if (walkTo(MovePaths.empty() ? nullptr : MovePaths[0].get()))
                _sendTableEvent = SendTableEvent::MovingToTable;
            break;
        case SendTableEvent::MovingToTable: {
            eng::Object* point = nullptr;
            if (CurrentTableID >= 0 && size_t(CurrentTableID) < MovePaths.size())
                point = MovePaths[size_t(CurrentTableID)].get();
            if (!walkTo(point)) break;
            CharacterStackManager* stack = _characterStackManager.get();
            if (!stack || stack->currentStack <= 0) {
                _sendTableEvent = SendTableEvent::Idle;
                if (brain) brain->SendCharacterToTakeOrder();
            } else {
                _sendTableEvent = SendTableEvent::MovingMiddleWithHoldingOrder;
            }
            break;
        }
        case SendTableEvent::MovingMiddleWithHoldingOrder:
            if (walkTo(HoldingWithOrderPlace.get())) {
                _sendTableEvent = SendTableEvent::Idle;
                if (brain) brain->_playerAIevents = PlayerAIMove::PlayerAIevents::WaitingCustomer;
            }
            break;
        default:
            eng::throwEnumOutOfRange("SendTableEvent", int(_sendTableEvent));
    }
}

void PlayerAISendTable::reflect(eng::FieldIO& io) {
    io("MovePaths", MovePaths)("HoldingWithOrderPlace", HoldingWithOrderPlace)("moveSpeed", moveSpeed, {0, 100});
    io("_sendTableEvent", _sendTableEvent)("CurrentTableID", CurrentTableID, {0, 1000});
}

void PlayerAISendTable::validate(std::vector<std::string>& problems) const {
    // Entries of tables another bot serves may stay empty: a level's tables are numbered from its scene's
    // block, so its bots' lists start with the other scenes' tables. The brain checks its own tables' entries.
    if (MovePaths.empty() || !MovePaths[0])
        problems.push_back("MovePaths needs the holding point as entry 0");
}

}  // namespace mc
