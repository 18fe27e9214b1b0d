#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class AItableEat;

// A waiter bot. Only the operations the staff registry, the carry stack and the staff station call exist
// so far; they do nothing until the bot's own behaviour arrives.
class PlayerAIMove : public eng::Component {
    ENG_COMPONENT(PlayerAIMove)
public:
    virtual void CheckIfOrderStillNeed() {}
    virtual void AddMeToDictionary(AItableEat* _aItableEat, int TableID, int _botIndex) {}
    virtual void DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex) {}
    virtual void EnableAI() {}
    virtual void CheckUpgrades() {}
};

}  // namespace mc
