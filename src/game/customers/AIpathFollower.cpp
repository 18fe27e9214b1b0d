/*
 * Moves a customer along a list of waypoints and reports the end of the path to its AIcontroller.
 * SetPathAndMove loads the list and switches to Walking, Update steps towards the current waypoint
 * each frame, and NextPath either advances the index or ends the walk. The entrance flag given at
 * the start decides whether the end means arrival or removal.
 */
#include "game/customers/AIpathFollower.h"

#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/core/SceneRules.h"
#include "game/customers/AIcontroller.h"

ENG_ENUM_NAMES(mc::AIpathFollower::pathEvent, "Idle", "Walking", "End");

namespace mc {

ENG_REGISTER_COMPONENT(AIpathFollower);
// The walking speed is the registry's.
MC_READS_SCENE_REGISTRY(AIpathFollower);

// Fetched in Awake so that a path set before Start can already play the walk animation.
void AIpathFollower::Awake() { _aIanimController.reset(gameObject()->GetComponent<AIanimController>()); }

void AIpathFollower::Start() {
    // Until this runs the speed is 0, and it stays 0 when there is no scene data.
    if (SceneData* data = SceneData::instance.get()) moveSpeed = data->customerMoveSpeed;
    if (eng::Object* t = test.get()) SetPathAndMove(t, true);
}

void AIpathFollower::SetPathAndMove(eng::Object* pathParent, bool entrance) {
    currentPathIndex = 0;
    pathes.clear();
    // The children are collected once, so waypoints added to the parent later are not walked.
    if (pathParent)
        for (int i = 0; i < pathParent->childCount(); ++i) pathes.emplace_back(pathParent->child(i));
    _pathEvent = pathEvent::Walking;
    entranceBool = entrance;
    if (AIanimController* a = _aIanimController.get()) a->playAnimWithName("walk", 3);
    eng::Object* first = pathes.empty() ? nullptr : pathes[0].get();
    if (!first) return;  // no waypoints: the next frame ends the path where the customer stands
    gameObject()->lookAt(first->position());
    // An entering customer is placed on the first waypoint, so its next Update goes straight on to
    // the second. A leaving one walks to the first from where it is.
    if (entrance) gameObject()->setPosition(first->position());
}

void AIpathFollower::Update() {
    switch (_pathEvent) {
        case pathEvent::Idle:
        case pathEvent::End:
            return;
        case pathEvent::Walking:
            break;
        default:
            eng::throwEnumOutOfRange("pathEvent", int(_pathEvent));
    }
    eng::Object* to =
        size_t(currentPathIndex) < pathes.size() ? pathes[size_t(currentPathIndex)].get() : nullptr;
    if (!to) {
        // Moving the index past the end makes NextPath finish the path. A waypoint that has gone
        // therefore ends the walk early instead of being skipped.
        currentPathIndex = int(pathes.size());
        NextPath();
        return;
    }
    eng::Object* self = gameObject();
    self->setPosition(eng::moveTowards(self->position(), to->position(), moveSpeed * eng::Time::deltaTime()));
    if (glm::length(self->position() - to->position()) < kReached) NextPath();
}

void AIpathFollower::NextPath() {
    // With 3 waypoints, reaching index 0 or 1 advances and reaching index 2 ends the path.
    if (currentPathIndex + 1 < int(pathes.size())) {
        ++currentPathIndex;
        if (eng::Object* next = pathes[size_t(currentPathIndex)].get())
            gameObject()->lookAt(next->position());
        return;
    }
    // End first: arriving may start the next path at once.
    _pathEvent = pathEvent::End;
    if (AIcontroller* c = gameObject()->GetComponent<AIcontroller>()) {
        if (entranceBool)
            c->AIarrivedDestination();
        else
            c->AIfinished();
    }
}

void AIpathFollower::checkPath(std::vector<std::string>& problems, const char* field,
                               const eng::ObjRef& pathParent) {
    eng::Object* p = pathParent.get();
    if (!p)
        problems.push_back(std::string(field) + " names no path");
    else if (p->childCount() == 0)
        problems.push_back(std::string(field) + " \"" + p->path() + "\" has no waypoints (children)");
}

void AIpathFollower::reflect(eng::FieldIO& io) {
    io("_pathEvent", _pathEvent)("test", test);
    if (!io.reading())
        io("currentPathIndex", currentPathIndex)("moveSpeed", moveSpeed)("entranceBool", entranceBool);
}

}  // namespace mc
