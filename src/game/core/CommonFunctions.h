#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"

namespace mc {

// Holds the one shared operation that places a UI template over a point of the 3D world.
class CommonFunctions : public eng::Component {
    ENG_COMPONENT(CommonFunctions)
public:
    static eng::Instance<CommonFunctions> instance;

    // Instantiates GO under canvas and puts its UI rectangle at target's screen projection (x, y, depth).
    void CreateAnyUI(const eng::Prefab& GO, eng::Object* target, eng::Object* canvas);

    void Awake() override;
};

}  // namespace mc
