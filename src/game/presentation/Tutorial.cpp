/*
 * Steps a new player through a row of spots to walk to. Start picks up the saved stage,
 * SetForCurrentStage lights that stage's arrow and takes its spot as the target, and Update turns
 * this object towards it and calls NextStage once it is near. The fill stage also waits for a full
 * stack. NextStage alone writes the new stage to the record; invoke offers the steps by name.
 */
#include "game/presentation/Tutorial.h"

#include <glm/geometric.hpp>

#include "engine/World.h"
#include "game/money/MoneyCreateForTutorial.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/upgrades/PlayerUpgradeController.h"

namespace mc {

ENG_REGISTER_COMPONENT(Tutorial);
static_assert(Tutorial::kStages == SaveLoadSystem::kTutorialStages,
              "the record bounds the stage by the tutorial's");

void Tutorial::Start() {
    // A damaged record can hold any number: below the first stage is a new game.
    currentStage = std::max(0, SaveLoadSystem::current().CurrentTutorialStage);
    SetForCurrentStage(currentStage);
    if (PlayerUpgradeController* p = PlayerUpgradeController::instance.get())
        _characterStackManager = p->gameObject()->GetComponent<CharacterStackManager>();
}

void Tutorial::show(const eng::ObjRef& o, bool shown) {
    if (eng::Object* ob = o.get()) ob->SetActive(shown);
}

void Tutorial::closeAllArrows() {
    for (const eng::ObjRef& a : arrows) show(a, false);
}

void Tutorial::SetForCurrentStage(int _id, eng::Object*) {
    // Cleared first, so a stage without an arrow leaves nothing to turn to, and outside the fill
    // stage Update then does not advance.
    currentLookAt = {};
    closeAllArrows();
    if (_id >= 0 && _id < kStages) {
        // Runs at each entry to the money stage, also when Start resumes a game saved there.
        if (_id == kMoneyStage)
            if (MoneyCreateForTutorial* giver = _moneyCreateForTutorial.get()) giver->EnableMoney();
        eng::Object* arrow = size_t(_id) < arrows.size() ? arrows[size_t(_id)].get() : nullptr;
        if (!arrow) return;
        arrow->SetActive(true);
        currentLookAt = arrow;
        eng::Vec3 a = arrow->position();
        // Takes this object's own height, so the turn stays level and the distance runs along the
        // ground: from (0, 1, 0), an arrow at (3, 5, 4) gives the target (3, 1, 4), 5 units away.
        targetPoint = eng::Vec3(a.x, gameObject()->position().y, a.z);
    } else {
        show(arrowIndicator, false);
    }
}

void Tutorial::NextStage() {
    // A finished tutorial stays finished: a stage past it would be a record the game cannot read back.
    if (currentStage >= kStages) return;
    // From stage 6 this gives 7, which SetForCurrentStage treats as finished: no arrow is lit and
    // the pointer is hidden.
    currentStage += 1;
    SetForCurrentStage(currentStage);
    SaveLoadSystem::current().CurrentTutorialStage = currentStage;
    SaveLoadSystem::Save();
}

float Tutorial::distanceToTarget() const { return glm::length(gameObject()->position() - targetPoint); }

void Tutorial::Update() {
    if (currentLookAt.get()) gameObject()->lookAt(targetPoint);
    if (currentStage != kFillStage && currentLookAt.get() && distanceToTarget() < kReach) NextStage();
    // Tested again after the line above, which may just have moved stage 3 to 4: the pointer is
    // then set for the fill stage in the same frame.
    if (currentStage != kFillStage) return;
    // Full means what the stack can hold: a capacity beyond its slots is never reached.
    CharacterStackManager* stack = _characterStackManager.get();
    eng::ObjRef next = arrows.size() > size_t(kFillStage + 1) ? arrows[kFillStage + 1] : eng::ObjRef{};
    if (!stack || !stack->IsCharacterCarryAtMax()) {
        show(arrowIndicator, false);
        show(next, false);
        return;
    }
    show(arrowIndicator, true);
    // The next stage's arrow lights early, but the target stays the fill stage's own until
    // NextStage moves it.
    show(next, true);
    if (distanceToTarget() < kFillReach) NextStage();
}

bool Tutorial::invoke(const std::string& method, const std::vector<float>& args) {
    if (method == "NextStage") {
        NextStage();
        return true;
    }
    if (method == "closeAllArrows") {
        closeAllArrows();
        return true;
    }
    // Changes the arrow and target only, not currentStage or the record. Fractions are cut off:
    // 2.9 means stage 2.
    if (method == "SetForCurrentStage") {
        SetForCurrentStage(args.empty() ? 0 : int(args[0]));
        return true;
    }
    return false;
}

void Tutorial::reflect(eng::FieldIO& io) {
    io("arrows", arrows)("arrowIndicator", arrowIndicator)("_moneyCreateForTutorial", _moneyCreateForTutorial);
    if (!io.reading())
        io("currentLookAt", currentLookAt)("targetPoint", targetPoint)("currentStage", currentStage)(
            "_characterStackManager", _characterStackManager);
}

void Tutorial::validate(std::vector<std::string>& problems) const {
    if (arrows.size() < size_t(kStages))
        problems.push_back("arrows holds " + std::to_string(arrows.size()) + " objects: each of the " +
                           std::to_string(kStages) + " stages needs its arrow (arrows[0] to arrows[6])");
    for (size_t i = 0; i < arrows.size() && i < size_t(kStages); ++i)
        if (!arrows[i]) problems.push_back("arrows[" + std::to_string(i) + "] names no object");
    if (!arrowIndicator) problems.push_back("arrowIndicator names no object: the pointer the tutorial turns");
    // Starts at the tutorial's own object, so naming that object is caught as well as naming a
    // parent.
    for (const eng::Object* o = gameObject(); arrowIndicator && o; o = o->parent())
        if (o == arrowIndicator.get()) {
            problems.push_back("arrowIndicator \"" + o->path() +
                               "\" holds the tutorial itself: hiding the pointer would stop the tutorial");
            break;
        }
    if (!_moneyCreateForTutorial)
        problems.push_back("_moneyCreateForTutorial names no MoneyCreateForTutorial: stage 2 gives the "
                           "starting money through it");
}

}  // namespace mc
