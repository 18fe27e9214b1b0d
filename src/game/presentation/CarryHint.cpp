/*
 * Each frame the kinds in the player's stack become a bit mask, and comparing it with the last
 * frame's mask gives the kinds just picked up. For each of those that wanted() finds no taker for,
 * a copy of the notice goes onto the canvas with the text from lineFor(). A kind that leaves the
 * hands loses its bit, so picking it up again can hint again.
 */
#include "game/presentation/CarryHint.h"

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/customers/TableManager.h"
#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/player/CharacterStackManager.h"
#include "game/player/MoveAbleMeal.h"

namespace mc {

ENG_REGISTER_COMPONENT(CarryHint);

bool CarryHint::wanted(eng::World& w, int kind) {
    using Kind = MoveAbleMeal::MealType;
    bool found = false;
    if (kind == int(Kind::SupplyBox)) {
        w.each<HotDogCreator>([&](HotDogCreator& s) {
            const SupplyBoxContainer* boxes = s._supplyBoxContainer.get();
            found = found || (boxes && s.gameObject()->activeInHierarchy() &&
                              boxes->gameObject()->activeInHierarchy());
        });
        return found;
    }
    w.each<TableManager>([&](TableManager& t) {
        found = found || (int(t._mealType) == kind && t.gameObject()->activeInHierarchy());
    });
    // The truck lines are searched just when no shown table takes the kind.
    if (found) return true;
    w.each<HotDogQueuManager>([&](HotDogQueuManager& q) {
        found = found || (int(q._mealType) == kind && q.gameObject()->activeInHierarchy());
    });
    return found;
}

// Only the first "{meal}" is replaced, and a line without one comes back unchanged. A kind with no
// entry in mealWords reads as "that".
std::string CarryHint::lineFor(int kind) const {
    if (kind == int(MoveAbleMeal::MealType::SupplyBox)) return boxLine;
    std::string line = mealLine;
    std::string word = kind >= 0 && size_t(kind) < mealWords.size() ? mealWords[size_t(kind)] : "that";
    if (size_t at = line.find("{meal}"); at != std::string::npos) line.replace(at, 6, word);
    return line;
}

void CarryHint::Update() {
    const CharacterStackManager* stack = gameObject()->GetComponent<CharacterStackManager>();
    if (!stack) return;
    unsigned held = 0;
    for (const auto& ref : stack->stackMeals)
        if (const MoveAbleMeal* meal = ref.get()) {
            int kind = int(meal->_mealType);
            // The range check also keeps the shift valid; a kind outside it is ignored.
            if (kind >= 0 && kind < kKinds) held |= 1u << kind;
        }
    // Only a kind that has just come into the hands: carrying it on says nothing new.
    const unsigned fresh = held & ~held_;
    // Stored before the early return, so a pick-up is compared once even if no notice is set. With
    // held_ at 00001 and held at 00011, fresh is 00010, and just kind 1 is looked at.
    held_ = held;
    if (!fresh || !notice) return;
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!(fresh & (1u << kind)) || wanted(*world(), kind)) continue;
        eng::Object* shown = world()->Instantiate(notice, canvas.get());
        // Over the cook, as the hand-full notice is placed: the template's pivot lifts it above the head.
        if (eng::Camera* cam = world()->mainCamera()) {
            eng::Object* rect = shown;
            // A template whose root has no UIRect is placed by the first one found below it.
            if (!shown->GetComponent<eng::UIRect>())
                if (auto* r = shown->GetComponentInChildren<eng::UIRect>(true)) rect = r->gameObject();
            rect->setPosition(cam->WorldToScreenPoint(gameObject()->position()));
        }
        if (auto* t = shown->GetComponentInChildren<eng::Text>(true)) t->text = lineFor(kind);
        ++hints_;
    }
}

void CarryHint::reflect(eng::FieldIO& io) {
    io("notice", notice)("canvas", canvas)("mealLine", mealLine)("mealWords", mealWords)("boxLine", boxLine);
    if (!io.reading()) io("hintsShown", hints_);
}

void CarryHint::validate(std::vector<std::string>& problems) const {
    if (!notice) problems.push_back("notice names no template: the hint would show nowhere");
    if (!canvas) problems.push_back("canvas names no object: the hint has no canvas to show on");
}

}  // namespace mc
