#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/core/Interfaces.h"

namespace mc {

class MoneyController;
class PlayerMoneyData;
class SaveLoadSystem;

// An unlock spot: while the player stands on it, money moves from the wallet into it in steps until its
// price is paid, and then its table is shown. What was paid is kept across runs.
class TableUnlock : public eng::Component, public IUnlockable {
    ENG_COMPONENT(TableUnlock)
public:
    enum class MoneyState { Idle = 0, MoneyRequesting = 1 };
    static constexpr int kRecordSpots = 61;

    int tableID = 0;
    int moneyToUnlock = 0;
    eng::ObjRef realTable;
    eng::ObjRef MoneyNeedUI;
    eng::Ref<eng::Text> MoneyNeedText;
    MoneyState _moneyState = MoneyState::Idle;

    void startMoneyDrop() override;
    void stopMoneyDrop() override;
    void moneyReached() override;

    int paid() const { return currentMoneyTaken; }
    int step() const { return moneyValue; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void showRemaining();
    // Pays `amount` into the spot, from `wallet` (or from nowhere, for moneyReached alone).
    void account(int amount, PlayerMoneyData* wallet);
    // The record's memory of this spot.
    void writePaid(SaveLoadSystem& r, bool unlocked) const;
    int moneyRequest = 0;
    int currentMoneyTaken = 0;
    float moneyRequestTimer = 0.05f;
    int moneyValue = 10;
    float vibratorTime = 0.5f;
    eng::Ref<MoneyController> _moneyController;
    eng::Ref<PlayerMoneyData> _playerMoneyData;
};

}  // namespace mc
