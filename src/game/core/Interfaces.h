#pragma once
#include "engine/Instance.h"
#include "engine/Object.h"

// The small contracts through which carriers, stations, tables, customer sources and money sinks meet
// without knowing each other's classes. Operations are listed in their slot order. The scene-wide ones
// (staff registry, camera director) are claimed by their component from its creation hook, as a singleton's
// `instance` is, so that the systems below theirs reach them without including them.

namespace mc {

class AItableEat;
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

// A supply sink: the box places beside a station that cooks from supplies, which carriers stock.
class ISupplyBoxSink {
public:
    virtual ~ISupplyBoxSink() = default;
    // Full one box early: the last place stays empty.
    virtual bool BoxCapacityFull() const = 0;
    // Where the next box lands, or none when every place holds one.
    virtual eng::Object* EmptyPlace() const = 0;
    // A box flying in is the container's from the start of its flight...
    virtual void boxOnTheWay(eng::Object* box) = 0;
    // ...and counts as stocked from then on.
    virtual void boxCounted() = 0;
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

// A waiter bot, as the scene registry lists it.
class IWaiterBot {
public:
    // Content names the bot's component; a reference to one names it in its messages.
    static constexpr const char* kTypeName = "PlayerAIMove";
    virtual ~IWaiterBot() = default;
    // Drops the bot's selected order when no customer waits for it any more.
    virtual void CheckIfOrderStillNeed() = 0;
};

// The staff registry, as the tables that announce orders and the carriers that serve them see it.
class IStaffRegistry {
public:
    static eng::Instance<IStaffRegistry> instance;
    virtual ~IStaffRegistry() = default;
    virtual void AddMeToDictionary(AItableEat* _aItableEat, int _seatID, int _botIndex) = 0;
    virtual void DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex) = 0;
    // A table was served: every listed bot checks whether its order is still needed.
    virtual void CheckIfOrderStillNeed() = 0;
};

// The camera director, as the upgrade notices that show the player the truck line see it.
class ICameraDirector {
public:
    static eng::Instance<ICameraDirector> instance;
    virtual ~ICameraDirector() = default;
    virtual void LookHotDogPlace() = 0;
};

// What the court earns without the player, as its payments tell it: the bills of truck-line customers and
// of seated customers whose meal a waiter bot handed over. The away earnings claim it and measure a rate.
class IAwayMeter {
public:
    static constexpr const char* kTypeName = "AwayEarnings";
    static eng::Instance<IAwayMeter> instance;
    virtual ~IAwayMeter() = default;
    virtual void paidWithoutPlayer(int bills) = 0;
};

}  // namespace mc
