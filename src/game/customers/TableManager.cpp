/*
 * Runs the seats of one table and keeps a state for each in seatsCondition. Enabling the table
 * activates its seats and asks the spawner for a customer for each; OrderRequested then marks a
 * seat as waiting, MealGiven starts that customer eating, and CustomerEatCallNextOne asks for the
 * next one. A carrier delivers through isMealNeed and VereyimAbime, which share the chosen seat in
 * currentIndex, so the check has to come before the delivery.
 */
#include "game/customers/TableManager.h"

#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AItableEat.h"
#include "game/customers/SeatData.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(TableManager);

namespace {
bool isMeal(MoveAbleMeal::MealType t) { return t != MoveAbleMeal::MealType::SupplyBox; }
}  // namespace

void TableManager::OnEnable() { StartFromSaveLoadSystem(); }

SeatData* TableManager::seatAt(size_t i) const {
    eng::Object* seat = i < Seats.size() ? Seats[i].get() : nullptr;
    return seat ? seat->GetComponent<SeatData>() : nullptr;
}

void TableManager::requestCustomer(size_t i) {
    if (SeatData* data = seatAt(i))
        if (AIcreator* spawner = AIcreator::instance.get()) spawner->AddMeTolist(data);
}

// A table shown in the scene file before the spawner posts its requests once every creation hook has run.
void TableManager::Start() {
    // True only if the spawner was missing when the table was enabled. The requests made then went
    // nowhere, so they are made again here; otherwise a second round would ask for two customers
    // per seat.
    if (!postPending_) return;
    postPending_ = false;
    for (size_t i = 0; i < std::min(Seats.size(), size_t(kMaxSeats)); ++i) requestCustomer(i);
}

void TableManager::StartFromSaveLoadSystem() {
    SaveLoadSystem::Load();
    postPending_ = !AIcreator::instance.get();
    size_t n = std::min(Seats.size(), size_t(kMaxSeats));
    for (size_t i = 0; i < n; ++i) {
        eng::Object* seat = Seats[i].get();
        // An empty entry is passed over and its state stays as it was, which is kNoSeat on a first
        // enable.
        if (!seat) continue;
        seat->SetActive(true);
        seatsCondition[i] = kRequested;
        SeatData* data = seat->GetComponent<SeatData>();
        if (!data) continue;
        requestCustomer(i);
        data->SeatID = int(i);
        data->_tableManager.reset(this);
    }
}

void TableManager::CustomerEatCallNextOne(int seatID) {
    // The number has to fit both the fixed state array and the Seats list, which may be shorter;
    // anything else is ignored.
    if (seatID < 0 || seatID >= kMaxSeats || size_t(seatID) >= Seats.size()) return;
    requestCustomer(size_t(seatID));
    seatsCondition[size_t(seatID)] = kNextRequested;
}

void TableManager::OrderRequested(int ID) {
    if (ID >= 0 && ID < kMaxSeats) seatsCondition[size_t(ID)] = kOrdered;
}

// The lowest index wins, whatever the order in which the customers ordered: states 3, 2, 1, 2 give
// seat 1. The result is -1 when nobody is waiting.
int TableManager::firstOrdered() const {
    for (int i = 0; i < kMaxSeats; ++i)
        if (seatsCondition[size_t(i)] == kOrdered) return i;
    return -1;
}

bool TableManager::isMealNeed() {
    // This question also has an effect: it stores the seat that VereyimAbime will deliver to.
    currentIndex = firstOrdered();
    return currentIndex >= 0;
}

bool TableManager::MealGiven() {
    // The seat is looked up afresh, since states may have changed after the last isMealNeed.
    currentIndex = firstOrdered();
    if (currentIndex < 0) return false;
    if (SeatData* data = seatAt(size_t(currentIndex)))
        if (AIcontroller* c = data->currentAI.get())
            if (AItableEat* eat = c->tableEat()) {
                // Set before eating starts, so the mark is in place well before the customer pays.
                eat->servedByBot = botServing_;
                eat->StartEating();
            }
    // The seat leaves kOrdered even if no diner was found, so the same order is not picked again
    // by the next search.
    seatsCondition[size_t(currentIndex)] = kEating;
    return true;
}

void TableManager::VereyimAbime(CharacterStackManager* _characterStackManager) {
    SeatData* data = currentIndex < 0 ? nullptr : seatAt(size_t(currentIndex));
    if (!data || !_characterStackManager) return;
    // The flag is up only while mealGiven runs, so a MealGiven call made from inside it records
    // who carried the meal. Lowering it afterwards keeps a later call from counting as a bot's.
    botServing_ = !_characterStackManager->RealPlayer;
    _characterStackManager->mealGiven(data->sandwichPlace.get(), _mealType, this);
    botServing_ = false;
}

void TableManager::reflect(eng::FieldIO& io) {
    io("Seats", Seats)("TableID", TableID, {0, 1000})("botIndex", botIndex, {0, 1000});
    io("_moneyCollectPlaces", _moneyCollectPlaces)("_mealType", _mealType);
    if (!io.reading()) {
        std::vector<int> conditions(seatsCondition.begin(), seatsCondition.end());
        io("seatsCondition", conditions)("currentIndex", currentIndex);
    }
}

void TableManager::validate(std::vector<std::string>& problems) const {
    if (Seats.empty() || Seats.size() > size_t(kMaxSeats))
        problems.push_back("Seats has " + std::to_string(Seats.size()) + " seats: a table has one to four");
    if (!isMeal(_mealType))
        problems.push_back(
            "_mealType SupplyBox: a table's customers eat meals (Hotdog, Pizza, Hamburger or KFC)");
    for (size_t i = 0; i < Seats.size(); ++i) {
        eng::Object* s = Seats[i].get();
        // Empty entries are accepted, in line with StartFromSaveLoadSystem, which skips them.
        if (!s) continue;
        if (!s->GetComponent<SeatData>())
            problems.push_back("Seats[" + std::to_string(i) + "] \"" + s->path() + "\" has no SeatData");
        else if (s->parent() != gameObject())
            problems.push_back("Seats[" + std::to_string(i) + "] \"" + s->path() +
                               "\" is not a child of the table");
    }
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
}

}  // namespace mc
