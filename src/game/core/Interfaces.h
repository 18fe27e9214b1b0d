#pragma once
#include "engine/Object.h"

// The small contracts through which carriers, stations, tables, customer sources and money sinks meet
// without knowing each other's classes. Operations are listed in their slot order.

namespace mc {

class CharacterStackManager;
class MoneyCollectPlaces;
class HotDogQueuManager;

// A meal source: a food station the carry stack collects from.
class IStackable {
public:
    virtual ~IStackable() = default;
    // Hands the lowest ready item to the carrier's stack index `currentStack`, flying to `target`.
    virtual void giveOnetoPlayer(CharacterStackManager* _characterStackManager, int currentStack,
                                 eng::Object* target) = 0;
    virtual eng::Object* sayMyTransform() = 0;
    // Display index of the kind made here; 4 is a supply-box station.
    virtual int MealIndex() = 0;
    virtual float CollectTimeMultiply() = 0;
    virtual bool IsThereAnyMeal() = 0;
};

// A meal receiver: a table the carry stack serves.
class IDropable {
public:
    virtual ~IDropable() = default;
    // Names the ordering seat back to the carrier through its mealGiven.
    virtual void VereyimAbime(CharacterStackManager* carrier) = 0;
    virtual eng::Object* sayMyTransform() = 0;
    virtual bool isMealNeed() = 0;
    virtual bool MealGiven() = 0;
};

// A customer source: a seat or a food-truck line.
class ICreatableAI {
public:
    virtual ~ICreatableAI() = default;
    virtual void SendData() = 0;
    virtual void CustomerEatAlready() = 0;
    virtual void CustomerOrderRequested() = 0;
    virtual MoneyCollectPlaces* GiveMeMoneyCollectPlaceData() = 0;
    virtual int GetSeatID() = 0;
    virtual int GetBotIndex() = 0;
    virtual HotDogQueuManager* sendMeHotDogQueuManagerData() = 0;
    virtual bool IsThereAnyMeal() = 0;
};

// A money sink: an unlock spot the player pays into.
class IUnlockable {
public:
    virtual ~IUnlockable() = default;
    virtual void startMoneyDrop() = 0;
    virtual void stopMoneyDrop() = 0;
    virtual void moneyReached() = 0;
};

}  // namespace mc
