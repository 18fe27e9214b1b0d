#pragma once
#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"

namespace mc {

class CharacterStackManager;

// Drives a character's animator: "walk"/"idle", the walking speed as "MoveSpeed", and the carrying pose
// on layer 1 while the carry stack holds anything. Touches the animator only on change.
class AnimationController : public eng::Component {
    ENG_COMPONENT(AnimationController)
public:
    eng::Ref<eng::Animator> anim;

    void playAnim(int _id, float moveSpeed);
    void Start() override;
    void reflect(eng::FieldIO& io) override;

    const std::string& currentAnimName() const { return currentAnim; }
    const std::string& playingAnimName() const { return playingAnim; }

private:
    void playAnimWithName(const std::string& _animName);

    eng::Ref<CharacterStackManager> _characterStackManager;
    std::string currentAnim;
    std::string playingAnim;
    float beforeWalkingSpeed = 0;
};

}  // namespace mc
