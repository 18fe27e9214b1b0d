/*
 * Makes one table seat a customer source, so that the spawner can treat it like a truck line.
 * TableManager numbers the seat and links it to itself when the table goes into service, then
 * reaches the diner through currentAI when a meal is handed over. The truck calls answer null and
 * false here.
 */
#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

class AIcontroller;
class TableManager;

// A seat: asks the spawner for one customer at a time and gives it its paths and meal spot.
class SeatData : public eng::Component, public ICreatableAI {
    ENG_COMPONENT(SeatData)
public:
    MoveAbleMeal::MealType _mealType = MoveAbleMeal::MealType::Hotdog;
    // Index in the table's Seats list; TableManager overwrites it on each enable.
    int SeatID = 0;
    eng::ObjRef enterPath, exitPath, sandwichPlace;
    eng::Ref<TableManager> _tableManager;
    eng::Ref<AIcontroller> currentAI;

    void SendData() override;
    void CustomerEatAlready() override;
    void CustomerOrderRequested() override;
    MoneyCollectPlaces* GiveMeMoneyCollectPlaceData() override;
    int GetSeatID() override;
    int GetBotIndex() override;
    HotDogQueuManager* sendMeHotDogQueuManagerData() override { return nullptr; }
    bool IsThereAnyMeal() override { return false; }

    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    TableManager* parentTable() const;
    int _mealTypeIndex = 0;
};

}  // namespace mc
