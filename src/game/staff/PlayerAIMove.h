#pragma once
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

class AnimationController;
class CharacterStackManager;
class PlayerAISendTable;
class PlayerAITakeOrder;

// A waiter bot's brain: keeps the orders of its tables, and once hired fetches meals, waits for orders,
// picks a table weighted by its waiting customers and sends its legs there.
class PlayerAIMove : public eng::Component, public IWaiterBot {
    ENG_COMPONENT(PlayerAIMove)
public:
    enum class PlayerAIevents { Idle = 0, GoingForTakingOrder = 1, WaitingCustomer = 2, GoingForCustomer = 3 };

    eng::ObjRef RealAI;
    int botIndex = 0;
    PlayerAIevents _playerAIevents = PlayerAIevents::Idle;

    // Orders of this bot's tables that wait for a meal, in the order they came: customer and table id.
    const std::vector<std::pair<eng::Ref<AItableEat>, int>>& waitingCustomers() const { return waiting_; }
    int selectedTableId() const { return selectedTable; }
    bool hired() const { return hired_; }

    virtual void EnableAI();
    virtual void CheckUpgrades();
    virtual void AddMeToDictionary(AItableEat* _aItableEat, int TableID, int _botIndex);
    virtual void DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex);
    void CheckIfOrderStillNeed() override;
    void CharacterReadyWithOrder();
    void SendCharacterToTakeOrder();
    void SendAItoGiveOrder();

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void EventController();
    void PickOneTable();
    void SelectNewTable();
    // Drops entries whose customer is gone (a scene that ends mid-order).
    void forgetGone();
    PlayerAITakeOrder* fetchLeg() const;
    PlayerAISendTable* tableLeg() const;

    eng::Ref<AnimationController> _animationController;
    eng::Ref<CharacterStackManager> _characterStackManager;
    std::vector<std::pair<eng::Ref<AItableEat>, int>> waiting_;
    int selectedTable = 0;
    std::vector<int> pickRandomTable;
    bool orderIsAvailable = false;
    bool hired_ = false;
};

}  // namespace mc

ENG_ENUM_NAMES(mc::PlayerAIMove::PlayerAIevents, "Idle", "GoingForTakingOrder", "WaitingCustomer",
               "GoingForCustomer");
