/*
 * Turns a drag into walking axes: a press puts base and knob on one point, moves pull the base
 * along once the knob is past the radius, and the axes are their offset over the radius, its
 * length reshaped by the response curve.
 */
#include "ui/FloatingJoystick.h"

#include <algorithm>

namespace mc::platform {

float FloatingJoystick::radiusFor(int w, int h) {
    return std::max(36.0f, kRadiusShare * float(std::max(1, std::min(w, h))));
}

void FloatingJoystick::setScreen(int w, int h) { radius_ = radiusFor(w, h); }

void FloatingJoystick::press(eng::Vec2 p) {
    active_ = true;
    base_ = knob_ = p;
}

void FloatingJoystick::move(eng::Vec2 p) {
    if (!active_) return;
    knob_ = p;
    eng::Vec2 d = p - base_;
    float len = glm::length(d);
    if (len > radius_) base_ = p - d / len * radius_;
}

float FloatingJoystick::response(float share) {
    if (share <= kDeadZone) return 0;
    // A share of 0.3 gives u = 0.5 and a speed of 0.75.
    float u = std::min(1.0f, (share - kDeadZone) / (kFullAt - kDeadZone));
    // Eased, so the first millimetres past the dead zone already walk, and the last ones do not jump.
    return u * (2 - u);
}

eng::Vec2 FloatingJoystick::axes() const {
    if (!active_) return eng::Vec2(0);
    eng::Vec2 d = (knob_ - base_) / radius_;
    float len = glm::length(d);
    float mag = response(len);
    // A positive mag means len is past the dead zone, so the division never meets a zero length.
    return mag > 0 ? d / len * mag : eng::Vec2(0);
}

}  // namespace mc::platform
