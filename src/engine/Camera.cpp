#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(Camera);

Mat4 Camera::viewMatrix() const {
    const Object* o = gameObject();
    Vec3 p = o->position();
    Quat r = o->rotation();
    // Our world is left-handed (+x right when looking along +z), GL's view space right-handed and looking
    // along -z: mirroring z alone maps one onto the other. Mirroring x as well would be a half turn and put
    // +x on the left of the screen.
    Mat4 world = glm::translate(Mat4(1), p) * glm::mat4_cast(r) * glm::scale(Mat4(1), Vec3(1, 1, -1));
    return glm::inverse(world);
}

float Camera::verticalFieldOfView(float aspect) const {
    float v = fieldOfView;
    if (minHorizontalFieldOfView > 0 && aspect > 0) {
        float needed = 2.0f * atan(tan(minHorizontalFieldOfView * 0.5f * kDeg2Rad) / aspect) * kRad2Deg;
        v = std::max(v, std::min(needed, 120.0f));
    }
    return v;
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return perspective(verticalFieldOfView(aspect) * kDeg2Rad, aspect, nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w) const {
    World* wd = world();
    float W = float(wd->screenWidth()), H = float(wd->screenHeight());
    Vec4 clip = projectionMatrix(W / H) * viewMatrix() * Vec4(w, 1);
    Vec3 fwd = gameObject()->forward();
    float depth = glm::dot(w - gameObject()->position(), fwd);
    if (std::abs(clip.w) < 1e-9f) return {0, 0, depth};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * W, (ndc.y * 0.5f + 0.5f) * H, depth};
}

void Camera::reflect(FieldIO& io) {
    io("fieldOfView", fieldOfView, {1, 179})("minHorizontalFieldOfView", minHorizontalFieldOfView, {0, 179});
    io("nearClip", nearClip, {0.001, 1000})("farClip", farClip, {0.01, 1e6});
    io("main", main)("background", background);
}

void Camera::validate(std::vector<std::string>& problems) const {
    if (!(farClip > nearClip))
        problems.push_back("farClip (" + formatNumber(farClip) + ") must be beyond nearClip (" +
                           formatNumber(nearClip) + ")");
}

}  // namespace eng
