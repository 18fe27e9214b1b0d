#pragma once
#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

class CharacterMover;

// The carry stack of a carrier (the player or a waiter bot): collects from the station it stands at, serves
// the table it stands at and stocks supply-box containers, keeping its items in slots without gaps.
class CharacterStackManager : public eng::Component {
    ENG_COMPONENT(CharacterStackManager)
public:
    enum class StackEvent { Idle = 0, Collecting = 1, Giving = 2, SupplyBoxGiving = 3 };

    static constexpr float kGivingInterval = 0.1f;
    static constexpr float kNoticeCooldown = 1;
    // A station is left beyond this distance from the entry point, a table beyond this from its transform,
    // a container beyond this from the entry point.
    static constexpr float kStationLeaveDistance = 1;
    static constexpr float kTableLeaveDistance = 3;
    static constexpr float kContainerLeaveDistance = 2;
    static constexpr int kSupplyBoxIndex = 4;

    std::vector<eng::ObjRef> StackPlaces;
    std::vector<eng::ObjRef> FillBarInside;
    std::vector<eng::Ref<MoveAbleMeal>> stackMeals;
    int currentStack = 0;
    eng::Ref<IStackable> _stackable;
    std::vector<int> carryCapacityPerUpgrade;
    std::vector<float> chargeSpeedPerUpgrade;
    bool RealPlayer = false;
    float SupplyBoxGiving = 0.5f;
    eng::ObjRef hotDogTakeCanvas;
    eng::Ref<eng::Image> hotDogTakeFillImage;

    int TotalStack() const { return totalStack; }
    void TotalStack(int v) { totalStack = v; }
    StackEvent stackEvent() const { return _stackEvent; }

    // Takes a station's item into slot `index` and counts it; the station only hands it over.
    void mealTaken(int index, MoveAbleMeal* _moveAbleMeal);
    void mealGiven(eng::Object* mealTarget, MoveAbleMeal::MealType _mealType, IDropable* _dropable);
    void CheckUpgrade();
    bool isCharacterCarrying() const { return currentStack > 0; }
    // What the stack can hold now: its capacity, but never more than it has slots for, so the stack and
    // whoever waits for it to be full agree.
    int capacity() const { return std::min(totalStack, int(StackPlaces.size())); }
    bool IsCharacterCarryAtMax() const { return currentStack >= capacity(); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void enterStation(IStackable* station);
    // Each step returns false when it ends the frame (the notice cool-down then does not run).
    bool collectingStep();
    bool givingStep();
    bool supplyBoxGivingStep();
    bool stackFullAtStation();
    // Standing, for collecting: the carrier's mover carried it nowhere this frame (pushing into a counter
    // counts as standing); a carrier without a mover, a bot, always stands.
    bool standing() const;
    void mealGiven(eng::Object* target, MoveAbleMeal::MealType _mealType);
    void ReorderArray();
    void SetCanvasFillBar(float currentTime);
    void CloseAllFillBar();
    void showCanvas(bool on);

    int totalStack = 5;
    eng::Ref<IDropable> _dropable;
    float collectTimer = 0;
    float givingTimer = kGivingInterval;
    eng::Ref<CharacterMover> _characterMover;
    float CapacityFullTimer = 0;
    StackEvent _stackEvent = StackEvent::Idle;
    eng::ObjRef IdropTransform;
    eng::Vec3 colliderHitPoint{0, 0, 0};
    float CollectSpeedMultiply = 1;
    eng::Vec3 SupplyBoxGivingPlace{0, 0, 0};
    float SupplyBoxGivingTimerDefault = 0;
    eng::Ref<ISupplyBoxSink> _currentSupplyBoxContainer;
    float defaultHotDogTime = 1;
    // The station volumes the carrier stands in, entered and not yet left, the latest last.
    std::vector<eng::Ref<IStackable>> stationsInside_;
};

}  // namespace mc
