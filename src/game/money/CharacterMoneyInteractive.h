#pragma once
#include "engine/Component.h"

namespace mc {

// On the player: starts and stops the payment of the unlock spot it steps on.
class CharacterMoneyInteractive : public eng::Component {
    ENG_COMPONENT(CharacterMoneyInteractive)
public:
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
};

}  // namespace mc
