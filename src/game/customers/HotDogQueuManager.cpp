/*
 * Keeps a food truck's line in order and asks the spawner for a new customer whenever the head
 * leaves. Start works out the capacity, collects the places and posts one request per unit of
 * capacity. SendData has the spawner create a truck customer with this line's paths and meal type,
 * AddMetoTruckList numbers a customer at the tail, and NextOne drops the head and moves the others
 * up. A line number is an index into aItruckEatsList, and placeAt turns it into the object to
 * stand at.
 */
#include "game/customers/HotDogQueuManager.h"

#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AIpathFollower.h"
#include "game/customers/AItruckEat.h"
#include "game/food/HotDogCreator.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

ENG_REGISTER_COMPONENT(HotDogQueuManager);
MC_READS_SCENE_REGISTRY(HotDogQueuManager);

eng::Instance<HotDogQueuManager> HotDogQueuManager::instance;

void HotDogQueuManager::Awake() { instance.claim(this); }

void HotDogQueuManager::Start() {
    const auto& slots = SaveLoadSystem::current().upgrades2;
    int level = upgradeLevel(slots, UpgradeSlots::sceneSlot(kLineCapacitySlot));
    MaxQueu = atLevel(MaxQueuPerUpgrade, level, MaxQueu);
    // The list is rebuilt from the holder's children in child order, so child 0 is the place of
    // the head of the line. placeAt may later append to it.
    queuPlaces.clear();
    if (eng::Object* holder = queuPlaceHolder.get())
        for (int i = 0; i < holder->childCount(); ++i) queuPlaces.emplace_back(holder->child(i));
    // The same source is posted once for each customer wanted, so a capacity of 5 makes five
    // requests.
    if (AIcreator* spawner = AIcreator::instance.get())
        for (int i = 0; i < MaxQueu; ++i) spawner->AddMeTolist(this);
    if (SceneData* data = SceneData::instance.get()) data->AddMetoTruckList(this);
}

void HotDogQueuManager::AddMetoTruckList(AItruckEat* _aItruckEat) {
    aItruckEatsList.emplace_back(_aItruckEat);
    // The number is taken after the append, so it is the customer's own index: the third to join
    // gets 2.
    _aItruckEat->setCurrentQueuIndex(int(aItruckEatsList.size()) - 1);
}

void HotDogQueuManager::NextOne() {
    // The head must go before the loop, so that MoveNext reaches just the customers who stay.
    // Entries whose customer no longer exists are skipped there but keep their position in the
    // list.
    if (!aItruckEatsList.empty()) aItruckEatsList.erase(aItruckEatsList.begin());
    for (auto& c : aItruckEatsList)
        if (AItruckEat* t = c.get()) t->MoveNext();
    // One leaves and one is asked for, which holds the number of customers wanted from the spawner
    // steady.
    if (AIcreator* spawner = AIcreator::instance.get()) spawner->AddMeTolist(this);
}

void HotDogQueuManager::UpgradeOccured() {
    // This request is on top of those posted by Start and NextOne, so the running line grows by
    // one customer without anyone leaving.
    if (AIcreator* spawner = AIcreator::instance.get()) spawner->AddMeTolist(this);
}

eng::Object* HotDogQueuManager::placeAt(int index) {
    // A negative number is treated as the head of the line.
    if (index < 0) index = 0;
    if (size_t(index) < queuPlaces.size())
        if (eng::Object* p = queuPlaces[size_t(index)].get()) return p;
    eng::Object* holder = queuPlaceHolder.get();
    // With no places to extend from, the holder itself serves as the place, or null if there is no
    // holder.
    if (!holder || queuPlaces.empty()) return holder;
    // Past the last place: more places behind it, one spacing apart along the line.
    eng::Object* last = queuPlaces.back().get();
    if (!last) return holder;
    // With a single place the line goes on backwards from the way that place faces; with two or
    // more, the gap between the last two sets both direction and spacing.
    eng::Vec3 step = -last->forward();
    if (queuPlaces.size() >= 2)
        if (eng::Object* before = queuPlaces[queuPlaces.size() - 2].get())
            step = last->position() - before->position();
    // With three places at x = 0, -1 and -2, the step is -1, and asking for index 4 adds places at
    // -3 and -4. They stay in queuPlaces, so a later call for the same number finds them and
    // creates nothing.
    while (queuPlaces.size() <= size_t(index)) {
        eng::Object* extra = world()->createObject("ExtraPlace" + std::to_string(extraPlaces_++), holder);
        extra->setPosition(queuPlaces.back()->position() + step);
        extra->setRotation(last->rotation());
        queuPlaces.emplace_back(extra);
    }
    return queuPlaces[size_t(index)].get();
}

void HotDogQueuManager::SendData() {
    if (AIcreator* spawner = AIcreator::instance.get())
        spawner->CreateTruckQueuAI(enterPath.get(), exitPath.get(), this,
                                   MoveAbleMeal::displayIndex(_mealType));
}

void HotDogQueuManager::CustomerEatAlready() {
    throw NotImplemented(
        "HotDogQueuManager.CustomerEatAlready: a truck line has no seats; its customers leave "
        "through NextOne");
}

void HotDogQueuManager::CustomerOrderRequested() {
    throw NotImplemented(
        "HotDogQueuManager.CustomerOrderRequested: a truck line takes no orders; its head "
        "customer eats when the station has a meal");
}

MoneyCollectPlaces* HotDogQueuManager::GiveMeMoneyCollectPlaceData() { return _moneyCollectPlaces.get(); }

bool HotDogQueuManager::IsThereAnyMeal() {
    // A line without a station answers false, as does one whose station has no filled place.
    HotDogCreator* station = _hotDogCreator.get();
    return station && station->IsThereMealAvaible();
}

void HotDogQueuManager::reflect(eng::FieldIO& io) {
    io("queuPlaceHolder", queuPlaceHolder)("enterPath", enterPath)("exitPath", exitPath);
    io("_moneyCollectPlaces", _moneyCollectPlaces)("_mealType", _mealType)("_hotDogCreator", _hotDogCreator);
    io("MaxQueuPerUpgrade", MaxQueuPerUpgrade, {0, 1000});
    // These are worked out while running, so they are written for inspection but not read back;
    // Start fills the places and capacity again.
    if (!io.reading()) io("queuPlaces", queuPlaces)("aItruckEatsList", aItruckEatsList)("MaxQueu", MaxQueu);
}

void HotDogQueuManager::validate(std::vector<std::string>& problems) const {
    if (_mealType == MoveAbleMeal::MealType::SupplyBox)
        problems.push_back(
            "_mealType SupplyBox: a truck's customers eat meals (Hotdog, Pizza, Hamburger or KFC)");
    AIpathFollower::checkPath(problems, "enterPath", enterPath);
    AIpathFollower::checkPath(problems, "exitPath", exitPath);
    if (!queuPlaceHolder || queuPlaceHolder->childCount() == 0)
        problems.push_back("queuPlaceHolder needs at least one place (a child)");
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
    if (!_hotDogCreator) problems.push_back("_hotDogCreator names no food station");
    if (MaxQueuPerUpgrade.empty()) problems.push_back("MaxQueuPerUpgrade is empty: the line has no capacity");
}

}  // namespace mc
