#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

class SeatData;

class AIcontroller;
class MoneyCollectPlaces;
class TableManager;

// A table of up to four seats: puts them into service when shown, and takes meals from a carrier for the
// lowest-numbered seat whose customer has ordered.
class TableManager : public eng::Component, public IDropable {
    ENG_COMPONENT(TableManager)
public:
    static constexpr int kMaxSeats = 4;
    // Seat states.
    static constexpr int kNoSeat = -1, kRequested = 0, kNextRequested = 1, kOrdered = 2, kEating = 3;

    std::vector<eng::ObjRef> Seats;
    int TableID = 0;
    int botIndex = 0;
    eng::Ref<MoneyCollectPlaces> _moneyCollectPlaces;
    MoveAbleMeal::MealType _mealType = MoveAbleMeal::MealType::Hotdog;

    void StartFromSaveLoadSystem();
    void CustomerEatCallNextOne(int seatID);
    void OrderRequested(int ID);
    void mealEaten(int ID) { CustomerEatCallNextOne(ID); }
    const std::array<int, kMaxSeats>& conditions() const { return seatsCondition; }

    void VereyimAbime(CharacterStackManager* _characterStackManager) override;
    eng::Object* sayMyTransform() override { return gameObject(); }
    bool isMealNeed() override;
    bool MealGiven() override;

    void OnEnable() override;
    void Start() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    int firstOrdered() const;
    SeatData* seatAt(size_t i) const;
    // One customer for seat i from the spawner.
    void requestCustomer(size_t i);
    bool postPending_ = false;  // shown before the spawner was there to ask
    std::array<int, kMaxSeats> seatsCondition{kNoSeat, kNoSeat, kNoSeat, kNoSeat};
    int currentIndex = 0;
    // The carrier handing a meal over through VereyimAbime is a bot.
    bool botServing_ = false;
};

}  // namespace mc
