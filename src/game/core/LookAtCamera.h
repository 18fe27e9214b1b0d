#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// Keeps a world-space widget (fill bar, label) turned towards the main camera.
class LookAtCamera : public eng::Component {
    ENG_COMPONENT(LookAtCamera)
public:
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::ObjRef _cam;
};

}  // namespace mc
