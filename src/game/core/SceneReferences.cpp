/*
 * Claims the shared instance on Awake and reflects the scene's money display and effect
 * references.
 */
#include "game/core/SceneReferences.h"

namespace mc {

ENG_REGISTER_COMPONENT(SceneReferences);

eng::Instance<SceneReferences> SceneReferences::instance;

void SceneReferences::Awake() { instance.claim(this); }

// Start overwrites whatever amount was read through reflect: a scene that gives 2000 still has 500
// once this hook has run.
void SceneReferences::Start() { CurrentMoneyAmount = 500; }

void SceneReferences::reflect(eng::FieldIO& io) {
    io("moneyMoveCanvas", moneyMoveCanvas)("moneyTargetMoveImage", moneyTargetMoveImage);
    io("moneyMoveImage", moneyMoveImage)("moneyMoveImage2", moneyMoveImage2)("moneyMoveImage2Target",
                                                                             moneyMoveImage2Target);
    io("TotalMoneyText", TotalMoneyText)("CurrentMoneyAmount", CurrentMoneyAmount, {0, 1000000000});
    io("HandFullImage", HandFullImage)("eatingParticle", eatingParticle);
}

}  // namespace mc
