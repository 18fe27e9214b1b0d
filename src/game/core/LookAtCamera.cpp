#include "game/core/LookAtCamera.h"

#include "engine/Camera.h"
#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(LookAtCamera);

void LookAtCamera::Start() {
    eng::Camera* cam = world()->mainCamera();
    _cam.reset(cam ? cam->gameObject() : nullptr);
}

void LookAtCamera::Update() {
    eng::Object* cam = _cam.get();
    if (!cam) return;
    if (faceView)
        gameObject()->lookAt(gameObject()->position() - cam->forward(), eng::kUp);
    else
        gameObject()->lookAt(cam->position(), eng::kUp);
}

void LookAtCamera::reflect(eng::FieldIO& io) {
    if (io.reading() || faceView) io("faceView", faceView);
    if (!io.reading()) io("_cam", _cam);
}

}  // namespace mc
