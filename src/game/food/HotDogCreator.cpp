/*
 * Cooks items on a timer and hands them out one at a time. When the countdown ends, Update calls
 * createHotDog, which claims a free place, spawns an item and sends it there; giveOnetoPlayer
 * frees the first filled place and sends its item to the carrier. HotDogPlaces, HotDogPlaceInfo
 * and waitingMeals run in parallel, one entry per cook place, and currentPlace carries the claimed
 * index from CheckForEmptySpace back to createHotDog. With a supply container set, cooking also
 * needs a box and uses it up.
 */
#include "game/food/HotDogCreator.h"

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/player/CharacterStackManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(HotDogCreator);

namespace {
// Whether instances of the template carry an item component (or one derived from it) on their root.
bool makesItems(const eng::Prefab& p) {
    // A component of each type is created just to test it; the cast also accepts types derived
    // from MoveAbleMeal, which comparing names would miss.
    for (const auto& type : p.rootComponents)
        if (dynamic_cast<MoveAbleMeal*>(eng::ComponentRegistry::create(type).get())) return true;
    return false;
}
}  // namespace

void HotDogCreator::Update() {
    if (hotDogCookTimer > 0) {
        // The multiplier shortens the wait: at 2 an interval passes in half the time, and at 0 the
        // countdown stands still.
        hotDogCookTimer -= eng::Time::deltaTime() * collectSpeedMultiply;
        return;
    }
    createHotDog();
    // The timer restarts even when nothing could be cooked, so a place that becomes free waits for
    // the next interval to end.
    hotDogCookTimer = kCookInterval;
}

void HotDogCreator::createHotDog() {
    eng::Object* place = CheckForEmptySpace();
    if (!place) return;
    eng::Object* from = hotDogCreatePos.get();
    eng::Vec3 at = from ? from->position() : gameObject()->position();
    eng::Object* o = world()->Instantiate(HotDog, at, eng::Quat(1, 0, 0, 0));
    auto* meal = o->GetComponent<MoveAbleMeal>();
    if (!meal) {
        // Content checks refuse such a template; one set from code must still not jam the place.
        world()->Destroy(o);
        HotDogPlaceInfo[size_t(currentPlace)] = 0;
        return;
    }
    meal->_mealType = _mealType;
    meal->StartMove(place, MoveAbleMeal::moveEvent::ToCookPlace, false, nullptr);
    if (size_t(currentPlace) < waitingMeals.size()) waitingMeals[size_t(currentPlace)].reset(meal);
}

// This claims as well as checks: it marks the place as filled, counts the item and may delete a
// box. Call it only when an item is about to be made, and clear the mark if that fails. Null means
// no box or no free place, and then nothing has changed.
eng::Object* HotDogCreator::CheckForEmptySpace() {
    SupplyBoxContainer* box = _supplyBoxContainer.get();
    if (box && box->BoxCount < 1) return nullptr;
    // The shorter list sets the limit, so lists of unequal length are not read past their end.
    size_t n = std::min(HotDogPlaces.size(), HotDogPlaceInfo.size());
    for (size_t i = 0; i < n; ++i) {
        if (HotDogPlaceInfo[i] != 0) continue;
        HotDogPlaceInfo[i] = 1;
        ++currentMealCount;
        currentPlace = int(i);
        // With perBoxMealCount at 3 the count goes 1, 2, 3; the third item removes the box and the
        // count returns to 0 for the next one.
        if (box && currentMealCount >= perBoxMealCount) {
            // The box goes when its last item starts cooking.
            eng::Debug::Log("Box Deleted");
            box->DeleteOneBox();
            currentMealCount = 0;
        }
        return HotDogPlaces[i].get();
    }
    return nullptr;
}

void HotDogCreator::giveOnetoPlayer(CharacterStackManager* _characterStackManager, int currentStack,
                                    eng::Object* target) {
    for (size_t i = 0; i < HotDogPlaceInfo.size(); ++i) {
        // The mark is set when the place is claimed, so an item still on its way to the place can
        // already be handed out.
        if (HotDogPlaceInfo[i] != 1) continue;
        MoveAbleMeal* meal = i < waitingMeals.size() ? waitingMeals[i].get() : nullptr;
        // Freed before the item is checked, so a lost item cannot block its place. That call hands
        // out nothing, and the next one moves on to a later filled place.
        HotDogPlaceInfo[i] = 0;
        if (!meal) return;  // its item is gone; the place is free again
        _characterStackManager->mealTaken(currentStack, meal);
        meal->StartMove(target, MoveAbleMeal::moveEvent::ToPlayer, false, nullptr);
        return;
    }
}

// Reads the marks alone and changes nothing, so it can be asked as often as needed;
// HotDogQueuManager uses it for its line.
bool HotDogCreator::IsThereMealAvaible() const {
    for (int v : HotDogPlaceInfo)
        if (v == 1) return true;
    return false;
}

void HotDogCreator::reflect(eng::FieldIO& io) {
    // A place is free (0) or holds a ready item (1).
    io("hotDogCreatePos", hotDogCreatePos)("HotDogPlaces", HotDogPlaces)("HotDogPlaceInfo", HotDogPlaceInfo,
                                                                         {0, 1});
    io("waitingMeals", waitingMeals)("HotDog", HotDog);
    if (!io.reading()) io("hotDogCookTimer", hotDogCookTimer);
    io("_mealType", _mealType)("collectSpeedMultiply", collectSpeedMultiply, {0, 1000});
    io("_supplyBoxContainer", _supplyBoxContainer)("perBoxMealCount", perBoxMealCount, {0, 1000000});
    if (!io.reading()) io("currentMealCount", currentMealCount)("currentPlace", currentPlace);
}

void HotDogCreator::validate(std::vector<std::string>& problems) const {
    size_t n = HotDogPlaces.size();
    if (HotDogPlaceInfo.size() != n || waitingMeals.size() != n)
        problems.push_back("HotDogPlaces, HotDogPlaceInfo and waitingMeals need one entry per cook place (" +
                           std::to_string(n) + ", " + std::to_string(HotDogPlaceInfo.size()) + ", " +
                           std::to_string(waitingMeals.size()) + ")");
    if (!HotDog) {
        problems.push_back("HotDog names no template");
    } else if (!makesItems(HotDog)) {
        problems.push_back(
            "HotDog: template \"" + HotDog.name +
            "\" has no MoveAbleMeal on its root object, so its items could never be handed out");
    }
    // The count matters only with a container, so it is checked only when one is set.
    if (_supplyBoxContainer && perBoxMealCount < 1) problems.push_back("perBoxMealCount must be 1 or more");
}

}  // namespace mc
