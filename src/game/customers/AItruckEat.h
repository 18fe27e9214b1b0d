#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/core/Interfaces.h"

namespace mc {

class HotDogQueuManager;

// A customer in a food truck's line: walks to its place, moves up as the line advances, eats at the head
// while the truck's station has a finished meal, and leaves.
class AItruckEat : public eng::Component {
    ENG_COMPONENT(AItruckEat)
public:
    enum class AItruckEatEvents { Idle = 0, Walkable = 1, Moving = 2, Eating = 3, FollowExit = 4 };

    AItruckEatEvents _aItruckEatEvents = AItruckEatEvents::Idle;
    float moveSpeed = 0;
    float eatTime = 0;
    eng::ObjRef hotDogTakeCanvas;
    eng::Ref<eng::Image> hotDogTakeFillImage;

    void setCurrentQueuIndex(int v) { currentQueuIndex = v; }
    int queueIndex() const { return currentQueuIndex; }

    void StartAI(ICreatableAI* _creatableAI);
    void SetParamatersAndGo();
    void DestinationReached();
    void SetCanvasFillBar(float currentTime);
    void MoveNext();

    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    int currentQueuIndex = 0;
    eng::ObjRef target;
    float eatTimeDefault = 0;
    eng::Ref<ICreatableAI> _creatableAI;
    eng::Ref<HotDogQueuManager> _hotDogQueuManager;
};

}  // namespace mc

// In the header: the runner's summary names the states too.
ENG_ENUM_NAMES(mc::AItruckEat::AItruckEatEvents, "Idle", "Walkable", "Moving", "Eating", "FollowExit");
