#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

// A stand-in meal receiver for kitchen scenes without tables: it asks for a meal of its kind at every
// serving attempt and counts what it gets.
class ServingCounter : public eng::Component, public IDropable {
    ENG_COMPONENT(ServingCounter)
public:
    MoveAbleMeal::MealType _mealType = MoveAbleMeal::MealType::Hotdog;
    eng::ObjRef servingPlace;
    int mealsServed = 0;

    void VereyimAbime(CharacterStackManager* carrier) override;
    eng::Object* sayMyTransform() override { return gameObject(); }
    bool isMealNeed() override { return true; }
    bool MealGiven() override;

    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
