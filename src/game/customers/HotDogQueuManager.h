#pragma once
#include <stdexcept>
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/food/HotDogCreator.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

class AItruckEat;
class HotDogCreator;
class MoneyCollectPlaces;

// A call a customer source does not support.
class NotImplemented : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A food truck's line: its places, its customers in line order, their paths, its money pile, and the
// station whose ready meals let the head of the line eat. It keeps the line full through the spawner.
class HotDogQueuManager : public eng::Component, public ICreatableAI {
    ENG_COMPONENT(HotDogQueuManager)
public:
    static constexpr int kLineCapacitySlot = UpgradeSlots::kLineCapacityRow;

    // The last queue created; nothing reads it.
    static eng::Instance<HotDogQueuManager> instance;

    eng::ObjRef queuPlaceHolder;
    std::vector<eng::ObjRef> queuPlaces;
    std::vector<eng::Ref<AItruckEat>> aItruckEatsList;
    eng::ObjRef enterPath, exitPath;
    eng::Ref<MoneyCollectPlaces> _moneyCollectPlaces;
    MoveAbleMeal::MealType _mealType = MoveAbleMeal::MealType::Hotdog;
    eng::Ref<HotDogCreator> _hotDogCreator;
    std::vector<int> MaxQueuPerUpgrade;

    void AddMetoTruckList(AItruckEat* _aItruckEat);
    void NextOne();
    void UpgradeOccured();
    // The place of a line number; a line grown past its places goes on behind the last one.
    eng::Object* placeAt(int index);
    int capacity() const { return MaxQueu; }

    void SendData() override;
    void CustomerEatAlready() override;
    void CustomerOrderRequested() override;
    MoneyCollectPlaces* GiveMeMoneyCollectPlaceData() override;
    int GetSeatID() override { return 18; }
    int GetBotIndex() override { return 0; }
    HotDogQueuManager* sendMeHotDogQueuManagerData() override { return this; }
    bool IsThereAnyMeal() override;

    void Awake() override;
    void Start() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    int MaxQueu = 5;
    int extraPlaces_ = 0;
};

}  // namespace mc
