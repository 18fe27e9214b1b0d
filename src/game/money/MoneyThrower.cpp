/*
 * Drops a batch of bills onto one pile each time a countdown runs out. Start keeps the configured
 * interval, Update counts down and restarts from it, and each expiry starts a coroutine that
 * creates the bills one by one and sends them off.
 */
#include "game/money/MoneyThrower.h"

#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyStackable.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyThrower);

// Update counts MoneyDropTimer itself down, so the configured interval has to be copied before the
// first update.
void MoneyThrower::Start() { MoneyDropTimerSave = MoneyDropTimer; }

void MoneyThrower::Update() {
    if (MoneyDropTimer > 0) {
        MoneyDropTimer -= eng::Time::deltaTime();
        return;
    }
    MoneyDropTimer = MoneyDropTimerSave;
    // The timer restarts without waiting for the batch, so batches can overlap: 30 bills take 1.5
    // s, and with an interval of 1 s the next batch begins before the last bill is out.
    StartCoroutine(DropMoneyWithDelay(MoneyAmount));
}

eng::Routine MoneyThrower::DropMoneyWithDelay(int amount) {
    for (int i = 0; i < amount; ++i) {
        co_await eng::WaitForSeconds{kBillInterval};
        // The pile is looked up again after each wait, since it may have been destroyed in the
        // meantime.
        MoneyCollectPlaces* pile = _moneyCollectPlaces.get();
        if (!pile) co_return;  // its pile is gone: nowhere to throw to
        MoneyStackable* bill = createBill(this, moneyStackable);
        if (!bill) co_return;
        bill->StartMove(pile);
    }
}

void MoneyThrower::reflect(eng::FieldIO& io) {
    io("MoneyDropTimer", MoneyDropTimer, {0, 1000000})("MoneyAmount", MoneyAmount, {0, 10000});
    io("_moneyCollectPlaces", _moneyCollectPlaces)("moneyStackable", moneyStackable);
    if (!io.reading()) io("MoneyDropTimerSave", MoneyDropTimerSave);
}

void MoneyThrower::validate(std::vector<std::string>& problems) const {
    checkBillTemplate(moneyStackable, problems);
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
}

}  // namespace mc
