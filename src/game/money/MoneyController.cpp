/*
 * Uses the pooled images in turn: with three entries, successive payments take 0, 1, 2 and then 0
 * again.
 */
#include "game/money/MoneyController.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyController);

eng::Instance<MoneyController> MoneyController::instance;

void MoneyController::Awake() { instance.claim(this); }

void MoneyController::CreateMoneyToUnlock(eng::Object* targetPoint) {
    if (allMoneyMove.empty()) return;
    // The list is public and may have become shorter since the last call, which would leave the
    // index past its end.
    if (size_t(currentMoneyMove) >= allMoneyMove.size()) currentMoneyMove = 0;
    if (MoneyMove* m = allMoneyMove[size_t(currentMoneyMove)].get()) m->setParametersAndMove(targetPoint);
    ++flights_;
    currentMoneyMove = (currentMoneyMove + 1) % int(allMoneyMove.size());
}

void MoneyController::reflect(eng::FieldIO& io) {
    io("allMoneyMove", allMoneyMove);
    if (!io.reading()) io("currentMoneyMove", currentMoneyMove)("flights", flights_);
}

}  // namespace mc
