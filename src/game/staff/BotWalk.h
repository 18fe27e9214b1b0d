#pragma once
#include "engine/Component.h"

namespace eng {
class NavMeshAgent;
}

namespace mc {

class AnimationController;

// The walk step both of a bot's legs take towards a point, every frame: the walking animation, the agent's
// destination set to where the point is now, and the arrival test (3D, within kArrival). A point the agent
// has no way to counts as reached, with a debug line naming it, rather than leaving the bot walking forever.
namespace botwalk {

constexpr float kArrival = 0.1f;
constexpr float kIdleAnimSpeed = 3.0f;

bool walkTo(eng::Component& leg, AnimationController* anim, eng::NavMeshAgent* agent, eng::Object* point,
            float moveSpeed);

}  // namespace botwalk
}  // namespace mc
