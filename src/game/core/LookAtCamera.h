#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// Keeps a world-space widget (fill bar, label) turned towards the main camera.
class LookAtCamera : public eng::Component {
    ENG_COMPONENT(LookAtCamera)
public:
    // The levels' choice: turned against the camera's view direction rather than towards its position, so a
    // widget off the middle of the screen does not lean (the framed camera puts the cook well off it).
    bool faceView = false;

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;

private:
    eng::ObjRef _cam;
    // The last turn's direction, look rotation, parent rotation and local rotation (see Update).
    bool turned_ = false;
    eng::Vec3 lastDir_{0, 0, 0};
    eng::Quat lastLook_{1, 0, 0, 0};
    eng::Quat lastParentRotation_{1, 0, 0, 0};
    eng::Quat lastLocal_{1, 0, 0, 0};
};

}  // namespace mc
