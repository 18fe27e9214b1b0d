#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

class MoneyCollectPlaces;

// A customer that only pays, for scenes that show money without tables: it rests, stands up and pays
// through its AImoneyDrop while it walks its exit path, then comes back and rests again. It is its own
// customer source, naming its pile.
class PaymentStandIn : public eng::Component, public ICreatableAI {
    ENG_COMPONENT(PaymentStandIn)
public:
    enum class StandInEvent { Resting = 0, Walking = 1 };

    eng::Ref<MoneyCollectPlaces> _moneyCollectPlaces;
    std::vector<eng::ObjRef> exitPath;
    float speed = 2.5f;
    bool sitting = true;
    // Bills onto the pile, or else coins thrown on the floor.
    bool stackable = true;
    float restTime = 3;

    void SendData() override {}
    void CustomerEatAlready() override {}
    void CustomerOrderRequested() override {}
    MoneyCollectPlaces* GiveMeMoneyCollectPlaceData() override { return _moneyCollectPlaces.get(); }
    int GetSeatID() override { return 0; }
    int GetBotIndex() override { return 0; }
    HotDogQueuManager* sendMeHotDogQueuManagerData() override { return nullptr; }
    bool IsThereAnyMeal() override { return false; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void standUp();
    void pose();
    StandInEvent state_ = StandInEvent::Resting;
    float timer_ = 0;
    size_t nextPoint_ = 0;
    eng::Vec3 home_{0, 0, 0};
    eng::Quat homeRotation_{1, 0, 0, 0};
    int payments_ = 0;
};

}  // namespace mc
