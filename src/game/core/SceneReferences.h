#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The scene's shared UI references: the money canvas, the flying-money templates and targets, the
// hand-full notice and the eating particle.
class SceneReferences : public eng::Component {
    ENG_COMPONENT(SceneReferences)
public:
    static eng::Instance<SceneReferences> instance;

    eng::ObjRef moneyMoveCanvas;
    eng::ObjRef moneyTargetMoveImage;
    eng::Prefab moneyMoveImage;
    eng::Prefab moneyMoveImage2;
    eng::Vec3 moneyMoveImage2Target{0, 0, 0};
    eng::Ref<eng::Text> TotalMoneyText;
    int CurrentMoneyAmount = 0;
    eng::Prefab HandFullImage;
    eng::Prefab eatingParticle;

    void Awake() override;
    void Start() override;
    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
