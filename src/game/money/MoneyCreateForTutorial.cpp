#include "game/money/MoneyCreateForTutorial.h"

#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyStackable.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyCreateForTutorial);

void MoneyCreateForTutorial::Start() {
    if (SaveLoadSystem::current().TotalMoney > 0) gameObject()->SetActive(false);
}

void MoneyCreateForTutorial::EnableMoney() {
    // The record as it stands, without reading the file again.
    const SaveLoadSystem* record = SaveLoadSystem::instance.get();
    // A missing record counts as having no money.
    if (!record || record->TotalMoney <= 0)
        StartCoroutine(wait());
    else
        gameObject()->SetActive(false);
}

eng::Routine MoneyCreateForTutorial::wait() {
    co_await eng::WaitForSeconds{0.1f};
    MoneyCollectPlaces* pile = _moneyCollectPlaces.get();
    // Given before and still on the pile, kept from the last run: not given twice. (A record from before
    // piles were kept says they were given, but they were lost with the run: they are given again.)
    const SaveLoadSystem* record = SaveLoadSystem::instance.get();
    if (pile && record && record->MoneyCreateForTutorialBool && pile->billCount() > 0) co_return;
    eng::Vec3 at = gameObject()->position() + eng::Vec3(0, 1, 0);
    for (int i = 0; pile && i < amount; ++i) {
        eng::Object* o = world()->Instantiate(moneyStackable, at, eng::Quat(1, 0, 0, 0));
        if (auto* bill = o->GetComponent<MoneyStackable>()) bill->StartMove(pile);
    }
    SaveLoadSystem::current().MoneyCreateForTutorialBool = true;
    SaveLoadSystem::Save();
}

void MoneyCreateForTutorial::reflect(eng::FieldIO& io) {
    io("moneyStackable", moneyStackable)("_moneyCollectPlaces", _moneyCollectPlaces)("amount", amount,
                                                                                     {0, 10000});
}

void MoneyCreateForTutorial::validate(std::vector<std::string>& problems) const {
    checkBillTemplate(moneyStackable, problems);
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
}

bool MoneyCreateForTutorial::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "EnableMoney") return false;
    EnableMoney();
    return true;
}

}  // namespace mc
