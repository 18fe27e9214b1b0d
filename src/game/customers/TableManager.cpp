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

// A table shown in the scene file before the spawner posts its requests once every creation hook has run.
void TableManager::Start() {
    if (!postPending_) return;
    postPending_ = false;
    if (AIcreator* spawner = AIcreator::instance.get())
        for (size_t i = 0; i < std::min(Seats.size(), size_t(kMaxSeats)); ++i)
            if (eng::Object* seat = Seats[i].get())
                if (auto* data = seat->GetComponent<SeatData>()) spawner->AddMeTolist(data);
}

void TableManager::StartFromSaveLoadSystem() {
    SaveLoadSystem::Load();
    AIcreator* spawner = AIcreator::instance.get();
    postPending_ = !spawner;
    size_t n = std::min(Seats.size(), size_t(kMaxSeats));
    for (size_t i = 0; i < n; ++i) {
        eng::Object* seat = Seats[i].get();
        if (!seat) continue;
        seat->SetActive(true);
        seatsCondition[i] = kRequested;
        SeatData* data = seat->GetComponent<SeatData>();
        if (!data) continue;
        if (spawner) spawner->AddMeTolist(data);
        data->SeatID = int(i);
        data->_tableManager.reset(this);
    }
}

void TableManager::CustomerEatCallNextOne(int seatID) {
    if (seatID < 0 || seatID >= kMaxSeats || size_t(seatID) >= Seats.size()) return;
    if (eng::Object* seat = Seats[size_t(seatID)].get())
        if (auto* data = seat->GetComponent<SeatData>())
            if (AIcreator* spawner = AIcreator::instance.get()) spawner->AddMeTolist(data);
    seatsCondition[size_t(seatID)] = kNextRequested;
}

void TableManager::OrderRequested(int ID) {
    if (ID >= 0 && ID < kMaxSeats) seatsCondition[size_t(ID)] = kOrdered;
}

int TableManager::firstOrdered() const {
    for (int i = 0; i < kMaxSeats; ++i)
        if (seatsCondition[size_t(i)] == kOrdered) return i;
    return -1;
}

bool TableManager::isMealNeed() {
    currentIndex = firstOrdered();
    return currentIndex >= 0;
}

bool TableManager::MealGiven() {
    currentIndex = firstOrdered();
    if (currentIndex < 0) return false;
    if (eng::Object* seat = Seats[size_t(currentIndex)].get())
        if (auto* data = seat->GetComponent<SeatData>())
            if (AIcontroller* c = data->currentAI.get())
                if (AItableEat* eat = c->tableEat()) eat->StartEating();
    seatsCondition[size_t(currentIndex)] = kEating;
    return true;
}

void TableManager::VereyimAbime(CharacterStackManager* _characterStackManager) {
    if (currentIndex < 0 || size_t(currentIndex) >= Seats.size()) return;
    eng::Object* seat = Seats[size_t(currentIndex)].get();
    SeatData* data = seat ? seat->GetComponent<SeatData>() : nullptr;
    if (!data || !_characterStackManager) return;
    _characterStackManager->mealGiven(data->sandwichPlace.get(), _mealType, this);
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
