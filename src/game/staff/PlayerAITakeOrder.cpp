/*
 * Takes a bot through one fetching trip: middle point, station, a wait there until the stack is
 * full, and the middle point again. Update handles one state per frame, and a finished step only
 * sets the state for the next frame. PlayerAIMove starts the trip by setting MovingToMiddle and is
 * told of its end through CharacterReadyWithOrder. PlayerAISendTable reads the same state and
 * holds its walk until it is Idle.
 */
#include "game/staff/PlayerAITakeOrder.h"

#include "engine/Nav.h"
#include "engine/World.h"
#include "game/player/AnimationController.h"
#include "game/player/CharacterStackManager.h"
#include "game/staff/BotWalk.h"
#include "game/staff/PlayerAIMove.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerAITakeOrder);

void PlayerAITakeOrder::Start() {
    _animationController.reset(gameObject()->GetComponent<AnimationController>());
    _navMeshAgent.reset(gameObject()->GetComponent<eng::NavMeshAgent>());
    _characterStackManager.reset(gameObject()->GetComponent<CharacterStackManager>());
}

void PlayerAITakeOrder::Update() {
    auto walk = [&](const eng::ObjRef& p) {
        return botwalk::walkTo(*this, _animationController.get(), _navMeshAgent.get(), p.get(), moveSpeed);
    };
    switch (_takeOrderEvents) {
        case TakeOrderEvents::Idle:
            break;
        case TakeOrderEvents::MovingToMiddle:
            if (walk(MovePathMiddle)) _takeOrderEvents = TakeOrderEvents::MovingToHotDog;
            break;
        case TakeOrderEvents::MovingToHotDog:
            if (walk(MoveToHotDogPath)) _takeOrderEvents = TakeOrderEvents::TakingHotDog;
            break;
        case TakeOrderEvents::TakingHotDog: {
            if (AnimationController* a = _animationController.get()) a->playAnim(0, botwalk::kIdleAnimSpeed);
            // Never back with a part-filled stack: the station's pace sets how long this takes.
            CharacterStackManager* stack = _characterStackManager.get();
            // Without a stack there is nothing to fill, so the bot goes on at once.
            if (!stack || stack->IsCharacterCarryAtMax()) _takeOrderEvents = TakeOrderEvents::MovingMiddleWithOrder;
            break;
        }
        case TakeOrderEvents::MovingMiddleWithOrder:
            if (walk(MovePathMiddle)) {
                // Idle releases the table leg, which may already have a table; the call below lets
                // the brain choose again from the current orders.
                _takeOrderEvents = TakeOrderEvents::Idle;
                if (auto* brain = gameObject()->GetComponent<PlayerAIMove>()) brain->CharacterReadyWithOrder();
            }
            break;
        default:
            eng::throwEnumOutOfRange("TakeOrderEvents", int(_takeOrderEvents));
    }
}

void PlayerAITakeOrder::reflect(eng::FieldIO& io) {
    io("MovePathMiddle", MovePathMiddle)("MoveToHotDogPath", MoveToHotDogPath)("moveSpeed", moveSpeed, {0, 100});
    io("_takeOrderEvents", _takeOrderEvents);
}

// A missing point does not halt the trip, as walkTo takes it for reached.
void PlayerAITakeOrder::validate(std::vector<std::string>& problems) const {
    if (!MovePathMiddle) problems.push_back("MovePathMiddle names no object: the fetch leg has no middle point");
    if (!MoveToHotDogPath)
        problems.push_back("MoveToHotDogPath names no object: the fetch leg has no station point");
}

}  // namespace mc
