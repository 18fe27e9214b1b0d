#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class MoneyCollectPlaces;

// Throws a few bills onto one pile at a fixed interval, for as long as it is active.
class MoneyThrower : public eng::Component {
    ENG_COMPONENT(MoneyThrower)
public:
    float MoneyDropTimer = 0;
    int MoneyAmount = 0;
    eng::Ref<MoneyCollectPlaces> _moneyCollectPlaces;
    eng::Prefab moneyStackable;

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    // Creates `amount` bills one every 0.05 s, the first 0.05 s after the start, and sends them to the pile.
    eng::Routine DropMoneyWithDelay(int amount);
    float MoneyDropTimerSave = 0;
};

}  // namespace mc
