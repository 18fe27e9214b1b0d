#include "game/money/MoneyThrower.h"

#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyStackable.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyThrower);
ENG_REGISTER_COMPONENT(MoneyCreateForTutorial);

namespace {
void needsBill(const eng::Prefab& p, std::vector<std::string>& problems) {
    if (!p) {
        problems.push_back("moneyStackable names no template");
        return;
    }
    for (const auto& type : p.rootComponents)
        if (type == MoneyStackable::kTypeName) return;
    problems.push_back("moneyStackable: template \"" + p.name +
                       "\" has no MoneyStackable on its root object, so it makes no bills");
}
}  // namespace

void MoneyThrower::Start() { MoneyDropTimerSave = MoneyDropTimer; }

void MoneyThrower::Update() {
    if (MoneyDropTimer > 0) {
        MoneyDropTimer -= eng::Time::deltaTime();
        return;
    }
    MoneyDropTimer = MoneyDropTimerSave;
    StartCoroutine(DropMoneyWithDelay(MoneyAmount));
}

eng::Routine MoneyThrower::DropMoneyWithDelay(int amount) {
    for (int i = 0; i < amount; ++i) {
        co_await eng::WaitForSeconds{kBillInterval};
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
    needsBill(moneyStackable, problems);
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
}

void MoneyCreateForTutorial::Start() {
    SaveLoadSystem::Load();
    if (SaveLoadSystem::instance->TotalMoney > 0) gameObject()->SetActive(false);
}

void MoneyCreateForTutorial::EnableMoney() {
    // The record as it stands, without reading the file again.
    const SaveLoadSystem* record = SaveLoadSystem::instance.get();
    if (!record || record->TotalMoney <= 0)
        StartCoroutine(wait());
    else
        gameObject()->SetActive(false);
}

eng::Routine MoneyCreateForTutorial::wait() {
    co_await eng::WaitForSeconds{0.1f};
    MoneyCollectPlaces* pile = _moneyCollectPlaces.get();
    eng::Vec3 at = gameObject()->position() + eng::Vec3(0, 1, 0);
    for (int i = 0; pile && i < amount; ++i) {
        eng::Object* o = world()->Instantiate(moneyStackable, at, eng::Quat(1, 0, 0, 0));
        if (auto* bill = o->GetComponent<MoneyStackable>()) bill->StartMove(pile);
    }
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->MoneyCreateForTutorialBool = true;
    SaveLoadSystem::Save();
}

void MoneyCreateForTutorial::reflect(eng::FieldIO& io) {
    io("moneyStackable", moneyStackable)("_moneyCollectPlaces", _moneyCollectPlaces)("amount", amount,
                                                                                      {0, 10000});
}

void MoneyCreateForTutorial::validate(std::vector<std::string>& problems) const {
    needsBill(moneyStackable, problems);
    if (!_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
}

bool MoneyCreateForTutorial::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "EnableMoney") return false;
    EnableMoney();
    return true;
}

}  // namespace mc
