/*
 * Turns its object towards the main camera on each Update, using the camera object that Start
 * looked up.
 */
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
    if (eng::Object* cam = _cam.get()) gameObject()->lookAt(cam->position(), eng::kUp);
}

// Start finds the camera, so _cam is skipped when reading.
void LookAtCamera::reflect(eng::FieldIO& io) {
    if (!io.reading()) io("_cam", _cam);
}

}  // namespace mc
