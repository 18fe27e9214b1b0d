#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

// A food station: cooks one item on a two-second beat onto its lowest free cook place (from supplies when it
// has a container) and hands the lowest ready item to a carrier standing in its volume.
class HotDogCreator : public eng::Component, public IStackable {
    ENG_COMPONENT(HotDogCreator)
public:
    static constexpr float kCookInterval = 2;

    eng::ObjRef hotDogCreatePos;
    std::vector<eng::ObjRef> HotDogPlaces;
    std::vector<int> HotDogPlaceInfo;
    std::vector<eng::Ref<MoveAbleMeal>> waitingMeals;
    eng::Prefab HotDog;
    MoveAbleMeal::MealType _mealType = MoveAbleMeal::MealType::Hotdog;
    float collectSpeedMultiply = 1;
    eng::Ref<SupplyBoxContainer> _supplyBoxContainer;
    int perBoxMealCount = 1;

    void giveOnetoPlayer(CharacterStackManager* _characterStackManager, int currentStack,
                         eng::Object* target) override;
    eng::Object* sayMyTransform() override { return gameObject(); }
    int MealIndex() override { return MoveAbleMeal::displayIndex(_mealType); }
    float CollectTimeMultiply() override { return collectSpeedMultiply; }
    bool IsThereAnyMeal() override { return IsThereMealAvaible(); }

    bool IsThereMealAvaible() const;

    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void createHotDog();
    eng::Object* CheckForEmptySpace();

    float hotDogCookTimer = 0;
    int currentMealCount = 0;
    int currentPlace = 0;
};

}  // namespace mc
