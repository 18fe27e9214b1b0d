#include "game/core/LookAtCamera.h"

#include <cstring>

#include "engine/Camera.h"
#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(LookAtCamera);

namespace {
template <class T>
bool lookAtCameraSameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void LookAtCamera::Start() {
    eng::Camera* cam = world()->mainCamera();
    _cam.reset(cam ? cam->gameObject() : nullptr);
}

void LookAtCamera::Update() {
    eng::Object* cam = _cam.get();
    if (!cam) return;
    eng::Object* self = gameObject();
    // What Object::lookAt does, with its two costly steps kept from the last frame while their inputs hold
    // bit for bit: most widgets stand still under a camera that only pans.
    const eng::Vec3 p = self->position();
    const eng::Vec3 target = faceView ? p - cam->forward() : cam->position();
    const eng::Vec3 d = target - p;
    if (glm::length(d) < 1e-6f) return;
    if (!turned_ || !lookAtCameraSameBits(d, lastDir_)) {
        lastDir_ = d;
        lastLook_ = eng::lookRotation(d, eng::kUp);
        turned_ = false;
    }
    eng::Object* parent = self->parent();
    if (!parent) {
        self->setLocalRotation(glm::normalize(lastLook_));
        return;
    }
    const eng::Quat pr = parent->rotation();
    if (!turned_ || !lookAtCameraSameBits(pr, lastParentRotation_)) {
        lastParentRotation_ = pr;
        lastLocal_ = glm::normalize(glm::inverse(pr) * lastLook_);
        turned_ = true;
    }
    self->setLocalRotation(lastLocal_);
}

void LookAtCamera::reflect(eng::FieldIO& io) {
    if (io.reading() || faceView) io("faceView", faceView);
    if (!io.reading()) io("_cam", _cam);
}

}  // namespace mc
