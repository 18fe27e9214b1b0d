#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/customers/AIanimController.h"

namespace mc {

// Walks a customer in straight lines from waypoint to waypoint (the children of a path's parent object),
// then tells the customer it has arrived (an entrance path) or is done (an exit path).
class AIpathFollower : public eng::Component {
    ENG_COMPONENT(AIpathFollower)
public:
    enum class pathEvent { Idle = 0, Walking = 1, End = 2 };
    static constexpr float kReached = 0.1f;

    pathEvent _pathEvent = pathEvent::Idle;
    eng::ObjRef test;

    void SetPathAndMove(eng::Object* pathParent, bool entrance);
    // A content problem when the field names no path parent, or one without waypoints.
    static void checkPath(std::vector<std::string>& problems, const char* field,
                          const eng::ObjRef& pathParent);
    void NextPath();
    float speed() const { return moveSpeed; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    std::vector<eng::ObjRef> pathes;
    int currentPathIndex = 0;
    eng::Ref<AIanimController> _aIanimController;
    float moveSpeed = 0;
    bool entranceBool = false;
};

}  // namespace mc
