#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Reflect.h"

namespace mc {

// On the player: picking up a kind that nothing shown in the court takes (no open table or truck line of
// that meal; for supply boxes, no shown station that cooks from them) puts a short line over the cook,
// once per pick-up of that kind, so hands full of the wrong thing are not a mystery.
class CarryHint : public eng::Component {
    ENG_COMPONENT(CarryHint)
public:
    static constexpr int kKinds = 5;  // the meal types, supply boxes last

    eng::Prefab notice;  // its first Text, on it or below it, gets the line
    eng::ObjRef canvas;
    // "{meal}" becomes the kind's word from `mealWords`, by meal type (hot dog, pizza, hamburger, chicken).
    std::string mealLine = "No one is ordering {meal} yet";
    std::vector<std::string> mealWords{"hot dogs", "pizza", "burgers", "chicken"};
    std::string boxLine = "No station needs boxes yet";

    // Whether anything shown in the world takes the kind (a MealType value).
    static bool wanted(eng::World& w, int kind);
    std::string lineFor(int kind) const;
    int hintsShown() const { return hints_; }

    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    unsigned held_ = 0;  // a bit per kind carried in the last frame
    int hints_ = 0;
};

}  // namespace mc
