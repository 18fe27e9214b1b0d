/*
 * Runs what a character carries: it takes items from stations, hands them to tables and loads
 * boxes into supply containers. Trigger entry picks the activity and remembers its target; Update
 * advances that activity by one step per frame, and distance, a full stack or a full container
 * brings it back to Idle. stackMeals holds the items by slot from the bottom up and currentStack
 * counts them, so code that removes an item must change both and then close the gap with
 * ReorderArray. Both mealGiven overloads do this.
 */
#include "game/player/CharacterStackManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/CommonFunctions.h"
#include "game/core/SceneData.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/player/CharacterMover.h"
#include "game/core/Cues.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"

ENG_ENUM_NAMES(mc::CharacterStackManager::StackEvent, "Idle", "Collecting", "Giving", "SupplyBoxGiving");

namespace mc {

ENG_REGISTER_COMPONENT(CharacterStackManager);
// The carry stack reads SceneData (serving), SceneReferences and CommonFunctions (the hand-full notice).
MC_READS_SCENE_REGISTRY(CharacterStackManager);

namespace {
// Fixed slots of the restaurant upgrades shared by every scene.
constexpr int kCarryCapacitySlot = UpgradeSlots::kCarryCapacityRow;
constexpr int kCollectSpeedSlot = UpgradeSlots::kCollectSpeedRow;
}  // namespace

void CharacterStackManager::Start() {
    _characterMover.reset(gameObject()->GetComponent<CharacterMover>());
    SaveLoadSystem::Load();
    CheckUpgrade();
    // The authored SupplyBoxGiving is the interval between boxes, but the same field is then
    // counted down, so its starting value is kept here for the restarts.
    SupplyBoxGivingTimerDefault = SupplyBoxGiving;
}

void CharacterStackManager::CheckUpgrade() {
    const auto& slots = SaveLoadSystem::current().upgrades2;
    // Only the player's capacity follows this table; the collect time below is looked up for bots
    // too.
    if (RealPlayer)
        totalStack = atLevel(carryCapacityPerUpgrade, upgradeLevel(slots, kCarryCapacitySlot), totalStack);
    defaultHotDogTime =
        atLevel(chargeSpeedPerUpgrade, upgradeLevel(slots, kCollectSpeedSlot), defaultHotDogTime);
}

void CharacterStackManager::mealTaken(int index, MoveAbleMeal* _moveAbleMeal) {
    // Counted whatever the index: the item flies to the carrier all the same.
    currentStack += 1;
    if (index < 0) return;
    // An index past the end grows the list: index 5 with 4 entries resizes it to 6, and the slot
    // skipped stays empty.
    if (size_t(index) >= stackMeals.size()) stackMeals.resize(size_t(index) + 1);
    stackMeals[size_t(index)].reset(_moveAbleMeal);
}

// One object can play several of these parts. The checks run in order and each may replace the
// activity set before it, so the last match wins, while a station stays listed in stationsInside_
// and can be taken up again later.
void CharacterStackManager::OnTriggerEnter(eng::Collider* other) {
    eng::Object* o = other->gameObject();
    eng::Vec3 here = gameObject()->position();
    if (IStackable* station = o->GetComponent<IStackable>()) {
        // Removing the station before adding it keeps it listed once and puts the newest entry
        // last, which is the one Update returns to. References that have died are dropped on the
        // way.
        std::erase_if(stationsInside_, [&](const auto& s) { return !s || s.get() == station; });
        stationsInside_.emplace_back(station);
        enterStation(station);
    }
    if (IDropable* table = o->GetComponent<IDropable>()) {
        _dropable.reset(table);
        _stackEvent = StackEvent::Giving;
        IdropTransform.reset(table->sayMyTransform());
    }
    if (o->tag == "SupplyBoxContainer") {
        ISupplyBoxSink* box = o->GetComponent<ISupplyBoxSink>();
        _currentSupplyBoxContainer.reset(box);
        // A full container is not kept as a target, and the current activity goes on unchanged.
        if (!box || box->BoxCapacityFull()) {
            _currentSupplyBoxContainer.reset();
        } else {
            _stackEvent = StackEvent::SupplyBoxGiving;
            SupplyBoxGivingPlace = here;
        }
    }
}

void CharacterStackManager::enterStation(IStackable* station) {
    // This is the carrier's own position, not the station's: the leaving distance is measured from
    // where collecting began.
    colliderHitPoint = gameObject()->position();
    _stackable.reset(station);
    _stackEvent = StackEvent::Collecting;
    collectTimer = defaultHotDogTime;
    CollectSpeedMultiply = station->CollectTimeMultiply();
    int index = station->MealIndex();
    // Supply-box stations show neither icon nor fill bar. For others, an index without an icon
    // still opens the canvas.
    if (index != kSupplyBoxIndex) {
        if (index >= 0 && size_t(index) < FillBarInside.size())
            if (eng::Object* icon = FillBarInside[size_t(index)].get()) icon->SetActive(true);
        showCanvas(true);
    }
}

// Only forgets that the carrier is inside. Collecting itself ends by distance or a full stack in
// collectingStep, so leaving the volume does not interrupt it.
void CharacterStackManager::OnTriggerExit(eng::Collider* other) {
    if (IStackable* station = other->gameObject()->GetComponent<IStackable>())
        std::erase_if(stationsInside_, [&](const auto& s) { return !s || s.get() == station; });
}

// A character without a CharacterMover always counts as standing, so movement never holds up its
// collecting.
bool CharacterStackManager::standing() const {
    const CharacterMover* mover = _characterMover.get();
    return !mover || !mover->moved();
}

void CharacterStackManager::Update() {
    bool goOn = true;
    // A carrier may pass the leaving distance while still in a station's volume (a bot walking on to its
    // station point, the player sliding along the counter onto the pad): standing there with room on its
    // stack, it takes up collecting again. Walking on leaves as before; a full stack stays out, so the
    // hand-full notice keeps its pace.
    if (_stackEvent == StackEvent::Idle && !IsCharacterCarryAtMax() && standing()) {
        // Dead references must go first, because enterStation uses the station it is given without
        // a null check.
        std::erase_if(stationsInside_, [](const auto& s) { return !s; });
        if (!stationsInside_.empty()) enterStation(stationsInside_.back().get());
    }
    switch (_stackEvent) {
        case StackEvent::Idle:
            showCanvas(false);
            CloseAllFillBar();
            break;
        case StackEvent::Collecting:
            goOn = collectingStep();
            break;
        case StackEvent::Giving:
            goOn = givingStep();
            break;
        case StackEvent::SupplyBoxGiving:
            goOn = supplyBoxGivingStep();
            break;
        default:
            eng::throwEnumOutOfRange("StackEvent", int(_stackEvent));
    }
    // A step that returns false also holds the notice cooldown still for that frame.
    if (goOn && CapacityFullTimer > 0) CapacityFullTimer -= eng::Time::deltaTime();
}

// The order of the checks matters: leaving comes before the empty-station test, so a carrier can
// walk away from a station that has nothing to give. Each early return leaves the charge as it is,
// except the one for walking, which restarts it.
bool CharacterStackManager::collectingStep() {
    IStackable* station = _stackable.get();
    if (!station) {
        eng::Debug::Log("Stackable yok");
        showCanvas(false);
        return false;
    }
    bool supplyStation = station->MealIndex() == kSupplyBoxIndex;
    // A supply-box station is never left by walking away: it keeps giving until the stack is full.
    if (!supplyStation && glm::distance(gameObject()->position(), colliderHitPoint) > kStationLeaveDistance) {
        _stackable.reset();
        _stackEvent = StackEvent::Idle;
        showCanvas(false);
        // Leaving with a full stack still goes through the notice, so the player learns why
        // nothing more was taken.
        if (IsCharacterCarryAtMax()) return stackFullAtStation();
        return true;
    }
    // The activity stays Collecting, so the charge resumes from where it was once the station has
    // something again.
    if (!station->IsThereAnyMeal()) {
        showCanvas(false);
        return false;
    }
    if (!standing() && !supplyStation) {
        // Walking inside the station's range loses the charge gathered so far; an item needs one
        // unbroken stand.
        collectTimer = defaultHotDogTime;
        showCanvas(false);
        return false;
    }
    if (!supplyStation) showCanvas(true);
    if (!IsCharacterCarryAtMax()) {
        if (collectTimer > 0) {
            // The multiplier shortens the wait: with a collect time of 1 s and a multiplier of 2,
            // the timer runs out after 0.5 s, and the item is handed over on the next frame that
            // gets here.
            collectTimer -= eng::Time::deltaTime() * CollectSpeedMultiply;
            SetCanvasFillBar(collectTimer);
        } else {
            collectTimer = defaultHotDogTime;
            // The index is not checked here, so a capacity must not exceed the number of
            // StackPlaces. validate enforces this for the player's table.
            station->giveOnetoPlayer(this, currentStack, StackPlaces[size_t(currentStack)].get());
            if (RealPlayer) {
                eng::Haptics::MediumImpact();
                world()->cue(cue::Pickup, gameObject()->position(), float(currentStack));
            }
        }
        return true;
    }
    return stackFullAtStation();
}

// Ends collecting whether or not the notice is shown. The cooldown limits only the notice, and the
// image is optional: without it the cue still plays.
bool CharacterStackManager::stackFullAtStation() {
    if (RealPlayer && CapacityFullTimer <= 0) {
        SceneReferences* refs = SceneReferences::instance;
        if (CommonFunctions::instance && refs && refs->HandFullImage)
            CommonFunctions::instance->CreateAnyUI(refs->HandFullImage, gameObject(),
                                                   refs->moneyMoveCanvas.get());
        world()->cue(cue::HandFull, gameObject()->position());
        CapacityFullTimer = kNoticeCooldown;
    }
    _stackable.reset();
    _stackEvent = StackEvent::Idle;
    showCanvas(false);
    return false;
}

bool CharacterStackManager::givingStep() {
    if (!_dropable) return false;
    eng::Object* table = IdropTransform.get();
    if (!table || glm::distance(gameObject()->position(), table->position()) > kTableLeaveDistance) {
        // The frame that leaves the table does not stop here. The giving timer still runs, and if
        // it has already run out, the null _dropable ends the step below before anything is given.
        _dropable.reset();
        IdropTransform.reset();
        _stackEvent = StackEvent::Idle;
    }
    if (givingTimer > 0) {
        givingTimer -= eng::Time::deltaTime();
        return true;
    }
    // Restarted before the stack and the table's need are looked at, so the table is asked at most
    // once per interval even when nothing changes hands.
    givingTimer = kGivingInterval;
    if (currentStack < 1) return true;
    IDropable* d = _dropable.get();
    if (!d) return false;
    if (d->isMealNeed()) {
        d->VereyimAbime(this);
        if (RealPlayer) {
            if (IStaffRegistry* staff = IStaffRegistry::instance) staff->CheckIfOrderStillNeed();
            eng::Haptics::MediumImpact();
        }
    }
    return true;
}

bool CharacterStackManager::supplyBoxGivingStep() {
    ISupplyBoxSink* box = _currentSupplyBoxContainer.get();
    if (box && box->BoxCapacityFull()) {
        // The timer is left as it is, so the next container continues the wait that was under way.
        _stackEvent = StackEvent::Idle;
        return false;
    }
    if (glm::distance(SupplyBoxGivingPlace, gameObject()->position()) > kContainerLeaveDistance)
        _stackEvent = StackEvent::Idle;  // this frame's step still runs
    if (SupplyBoxGiving > 0) {
        SupplyBoxGiving -= eng::Time::deltaTime();
        return true;
    }
    // The call with two arguments picks the container overload, which neither destroys the item
    // nor needs SceneData.
    if (box) mealGiven(box->EmptyPlace(), MoveAbleMeal::MealType::SupplyBox);
    SupplyBoxGiving = SupplyBoxGivingTimerDefault;
    return true;
}

void CharacterStackManager::mealGiven(eng::Object* mealTarget, MoveAbleMeal::MealType _mealType,
                                      IDropable* _dropable) {
    // Searches from the top down and takes the first item of the wanted type; others are passed
    // over and stay. With no match, nothing changes.
    for (size_t k = stackMeals.size(); k-- > 0;) {
        MoveAbleMeal* meal = stackMeals[k].get();
        if (!meal) continue;
        if (meal->_mealType != _mealType) {
            eng::Debug::Log("This is not true meal");
            continue;
        }
        // Checked before anything is touched, so the exception leaves the stack and its count
        // intact.
        if (!SceneData::instance)
            throw std::logic_error("the scene has no SceneData: serving needs tableEatTime");
        // Gone from the seat just before its customer finishes eating.
        world()->Destroy(meal->gameObject(), SceneData::instance->tableEatTime - 0.2f);
        // The slot has to be empty before ReorderArray runs, since only empty slots are filled
        // from above.
        stackMeals[k].reset();
        currentStack -= 1;
        meal->StartMove(mealTarget, MoveAbleMeal::moveEvent::ToTable, false, nullptr);
        if (_dropable) _dropable->MealGiven();
        ReorderArray();
        if (RealPlayer) {
            eng::Haptics::MediumImpact();
            if (mealTarget) world()->cue(cue::Serve, mealTarget->position());
        }
        return;
    }
}

// Takes the topmost match like the table version, but sends it to the container and leaves its
// further life to the move.
void CharacterStackManager::mealGiven(eng::Object* target, MoveAbleMeal::MealType _mealType) {
    ISupplyBoxSink* box = _currentSupplyBoxContainer.get();
    for (size_t k = stackMeals.size(); k-- > 0;) {
        MoveAbleMeal* meal = stackMeals[k].get();
        if (!meal) continue;
        if (meal->_mealType != _mealType) {
            eng::Debug::Log("This is not true meal");
            continue;
        }
        stackMeals[k].reset();
        currentStack -= 1;
        meal->StartMove(target, MoveAbleMeal::moveEvent::ToSupplyContainer, false, box);
        // Counted when the box is sent, not by this class on arrival.
        if (box) box->boxCounted();
        ReorderArray();
        if (RealPlayer && target) world()->cue(cue::Serve, target->position());
        return;
    }
}

// Each empty slot takes the nearest item above it, which keeps the order. With A, empty, B, C,
// slot 1 takes B and slot 2 takes C, giving A, B, C. currentStack is not touched, as nothing
// leaves the stack.
void CharacterStackManager::ReorderArray() {
    for (size_t i = 0; i < stackMeals.size(); ++i) {
        if (stackMeals[i]) continue;
        for (size_t j = i + 1; j < stackMeals.size(); ++j) {
            MoveAbleMeal* meal = stackMeals[j].get();
            if (!meal) continue;
            // A meal that slid down flies flat from now on.
            meal->StartMove(i < StackPlaces.size() ? StackPlaces[i].get() : nullptr,
                            MoveAbleMeal::moveEvent::ToPlayer, true, nullptr);
            stackMeals[i].reset(meal);
            stackMeals[j].reset();
            break;
        }
    }
}

void CharacterStackManager::SetCanvasFillBar(float currentTime) {
    // With 0.25 s left of 1 s the bar stands at 0.75. The divisor must be above 0, which is why
    // validate rejects other charge times.
    if (eng::Image* img = hotDogTakeFillImage.get()) img->fillAmount = 1 - currentTime / defaultHotDogTime;
}

void CharacterStackManager::CloseAllFillBar() {
    for (auto& icon : FillBarInside)
        if (eng::Object* o = icon.get()) o->SetActive(false);
}

void CharacterStackManager::showCanvas(bool on) {
    // Callers ask for the state they want every frame, so the canvas is touched only when that
    // differs from its present one.
    if (eng::Object* c = hotDogTakeCanvas.get())
        if (c->activeSelf() != on) c->SetActive(on);
}

void CharacterStackManager::reflect(eng::FieldIO& io) {
    io("StackPlaces", StackPlaces);
    // Written out only: the capacity in use comes from the upgrade table or, for a bot, from
    // elsewhere, not from this component's content.
    if (!io.reading()) io("totalStack", totalStack);
    io("FillBarInside", FillBarInside)("stackMeals", stackMeals)("currentStack", currentStack, {0, 1000});
    if (!io.reading()) {
        io("_stackable", _stackable)("_dropable", _dropable)("collectTimer", collectTimer)("givingTimer",
                                                                                           givingTimer);
        io("_characterMover", _characterMover);
    }
    io("carryCapacityPerUpgrade", carryCapacityPerUpgrade, {0, 1000})("chargeSpeedPerUpgrade",
                                                                      chargeSpeedPerUpgrade, {0, 3600});
    io("RealPlayer", RealPlayer);
    if (!io.reading()) {
        io("CapacityFullTimer", CapacityFullTimer)("_stackEvent", _stackEvent)("IdropTransform",
                                                                               IdropTransform);
        io("colliderHitPoint", colliderHitPoint)("CollectSpeedMultiply", CollectSpeedMultiply);
        io("SupplyBoxGivingPlace", SupplyBoxGivingPlace);
    }
    // Content gives the interval here, while a dump during play shows the time left of it.
    io("SupplyBoxGiving", SupplyBoxGiving, {0, 3600});
    if (!io.reading())
        io("SupplyBoxGivingTimerDefault", SupplyBoxGivingTimerDefault)("_currentSupplyBoxContainer",
                                                                       _currentSupplyBoxContainer);
    io("hotDogTakeCanvas", hotDogTakeCanvas)("hotDogTakeFillImage", hotDogTakeFillImage);
    if (!io.reading()) io("defaultHotDogTime", defaultHotDogTime);
}

void CharacterStackManager::validate(std::vector<std::string>& problems) const {
    auto highest = [&](int row) { return stationLevels(*world(), UpgradeStation::Restaurant, row); };
    if (RealPlayer) {
        checkLevelTable(problems, "carryCapacityPerUpgrade", carryCapacityPerUpgrade,
                        highest(kCarryCapacitySlot));
        checkLevelTable(problems, "chargeSpeedPerUpgrade", chargeSpeedPerUpgrade, highest(kCollectSpeedSlot));
    }
    // A bot's capacity comes from the scene registry's staff table; the player's from its own.
    int largest = 0;
    if (RealPlayer)
        for (int c : carryCapacityPerUpgrade) largest = std::max(largest, c);
    if (size_t(largest) > StackPlaces.size())
        problems.push_back("a capacity of " + std::to_string(largest) + " needs as many StackPlaces (has " +
                           std::to_string(StackPlaces.size()) + ")");
    if (size_t(currentStack) > StackPlaces.size())
        problems.push_back("currentStack is " + std::to_string(currentStack) + " but there are only " +
                           std::to_string(StackPlaces.size()) + " StackPlaces");
    if (stackMeals.size() < StackPlaces.size())
        problems.push_back("stackMeals needs one entry per StackPlaces slot (" +
                           std::to_string(stackMeals.size()) + " for " + std::to_string(StackPlaces.size()) +
                           ")");
    // Written as a negated test so that a NaN is caught as well as zero and negatives. One report
    // covers the whole table.
    for (float t : chargeSpeedPerUpgrade)
        if (!(t > 0)) {
            problems.push_back("chargeSpeedPerUpgrade entries must be above 0 seconds");
            break;
        }
}

}  // namespace mc
