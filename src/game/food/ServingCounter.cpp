/*
 * Forwards each serving attempt to the carrier's mealGiven, naming itself as receiver and its own
 * object as the target when servingPlace is empty; MealGiven does the counting.
 */
#include "game/food/ServingCounter.h"

#include "game/player/CharacterStackManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(ServingCounter);

void ServingCounter::VereyimAbime(CharacterStackManager* carrier) {
    eng::Object* place = servingPlace.get();
    carrier->mealGiven(place ? place : gameObject(), _mealType, this);
}

bool ServingCounter::MealGiven() {
    ++mealsServed;
    return true;
}

void ServingCounter::reflect(eng::FieldIO& io) {
    io("_mealType", _mealType)("servingPlace", servingPlace)("mealsServed", mealsServed, {0, 1000000});
}

}  // namespace mc
