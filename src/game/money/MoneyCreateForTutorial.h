#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class MoneyCollectPlaces;

// Gives a new player their starting bills once, during the tutorial.
class MoneyCreateForTutorial : public eng::Component {
    ENG_COMPONENT(MoneyCreateForTutorial)
public:
    eng::Prefab moneyStackable;
    eng::Ref<MoneyCollectPlaces> _moneyCollectPlaces;
    int amount = 0;

    void EnableMoney();

    void Start() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine wait();
};

}  // namespace mc
