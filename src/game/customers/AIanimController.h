#pragma once
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// Switches a customer's animation state, only when it changes.
class AIanimController : public eng::Component {
    ENG_COMPONENT(AIanimController)
public:
    eng::Ref<eng::Animator> anim;
    void playAnimWithName(const std::string& _animName, float speed);
    const std::string& playing() const { return playingAnim; }
    void reflect(eng::FieldIO& io) override;

private:
    std::string playingAnim;
};

}  // namespace mc
