#include "game/money/MoneyMoveOnScreen.h"

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SavedPiles.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyMoveOnScreen);
MC_READS_SCENE_REGISTRY(MoneyMoveOnScreen);

bool MoneyMoveOnScreen::takeCredit() {
    if (credited_) return false;
    credited_ = true;
    // Leaves the pile's account now; the wallet's save that follows writes both.
    if (!pile_.empty()) SavedPiles::collected(scene_, pile_);
    return true;
}

void MoneyMoveOnScreen::comesFrom(std::string scene, std::string pile) {
    scene_ = std::move(scene);
    pile_ = std::move(pile);
}

void MoneyMoveOnScreen::Start() {
    if (SceneReferences* refs = SceneReferences::instance.get()) target = refs->moneyTargetMoveImage;
}

void MoneyMoveOnScreen::Update() {
    eng::Object* self = gameObject();
    // Without a wallet icon to fly to, the money is credited where it stands.
    if (eng::Object* t = target.get()) {
        eng::Vec3 to = t->position(), at = self->position();
        if (glm::length(to - at) > kArrived) {
            self->setPosition(eng::moveTowards(at, to, moveSpeed * eng::Time::deltaTime()));
            return;
        }
    }
    creditOnce();
    world()->Destroy(self);
}

// Money that was collected counts even if its image never arrives (its canvas went, the scene changed
// and no wallet was left to sweep it up).
void MoneyMoveOnScreen::OnDestroy() { creditOnce(); }

void MoneyMoveOnScreen::creditOnce() {
    if (takeCredit()) PlayerMoneyData::credit(PlayerMoneyData::imageValue());
}

void MoneyMoveOnScreen::reflect(eng::FieldIO& io) {
    io("moveSpeed", moveSpeed, {0, 1000000});
    if (!io.reading()) io("target", target)("credited", credited_);
}

}  // namespace mc
