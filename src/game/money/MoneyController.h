/*
 * Declares a shared pool whose entries are reused in rotation, reached through the static instance
 * that Awake claims.
 */
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/money/MoneyMove.h"

namespace mc {

// The scene's pool of coin images for unlock payments.
class MoneyController : public eng::Component {
    ENG_COMPONENT(MoneyController)
public:
    static eng::Instance<MoneyController> instance;
    std::vector<eng::Ref<MoneyMove>> allMoneyMove;

    void CreateMoneyToUnlock(eng::Object* targetPoint);
    int flights() const { return flights_; }

    void Awake() override;
    void reflect(eng::FieldIO& io) override;

private:
    // Entry the next payment will use.
    int currentMoneyMove = 0;
    // Counts requests made on a non-empty pool, even when the chosen entry no longer exists.
    int flights_ = 0;
};

}  // namespace mc
