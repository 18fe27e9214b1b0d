/*
 * Performs one frame of a leg's walk and answers whether the leg may go on to its next state.
 */
#include "game/staff/BotWalk.h"

#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/Object.h"
#include "game/player/AnimationController.h"

namespace mc::botwalk {

bool walkTo(eng::Component& leg, AnimationController* anim, eng::NavMeshAgent* agent, eng::Object* point,
            float moveSpeed) {
    eng::Object* bot = leg.gameObject();
    if (!point) {
        eng::Debug::Log(std::string(leg.typeName()) + " on " + bot->path() +
                        ": a point it walks to is gone; taken as reached");
        return true;
    }
    if (anim) anim->playAnim(1, moveSpeed);
    eng::Vec3 target = point->position();
    if (agent) {
        // The reachability test below is about this destination, so it has to be set first.
        agent->SetDestination(target);
        if (!agent->destinationReachable()) {
            eng::Debug::Log(std::string(leg.typeName()) + " on " + bot->path() + ": no way to " + point->path() +
                            "; taken as reached");
            return true;
        }
    }
    // Without an agent nothing here moves the bot, and only this distance can end the walk.
    return glm::distance(bot->position(), target) < kArrival;
}

}  // namespace mc::botwalk
