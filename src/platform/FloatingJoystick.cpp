/*
 * Turns a dragged touch point into axis values, measuring the knob from a base that press() sets
 * and move() drags along.
 */
#include "platform/FloatingJoystick.h"

#include <algorithm>

namespace mc::platform {

void FloatingJoystick::setScreen(int w, int h) {
    // About a thumb's reach on a phone held either way.
    radius_ = std::max(40.0f, 0.13f * float(std::min(w, h)));
}

void FloatingJoystick::press(eng::Vec2 p) {
    active_ = true;
    base_ = knob_ = p;
}

void FloatingJoystick::move(eng::Vec2 p) {
    if (!active_) return;
    knob_ = p;
    eng::Vec2 d = p - base_;
    float len = glm::length(d);
    // A thumb 150 away at radius 100 pulls the base 50 along.
    if (len > radius_) base_ = p - d / len * radius_;
}

eng::Vec2 FloatingJoystick::axes() const {
    if (!active_) return eng::Vec2(0);
    eng::Vec2 d = (knob_ - base_) / radius_;
    float len = glm::length(d);
    if (len <= kDeadZone) return eng::Vec2(0);
    // Rescaling avoids a jump at the dead zone: 0.56 gives 0.5.
    float mag = std::min(1.0f, (len - kDeadZone) / (1 - kDeadZone));
    return d / len * mag;
}

}  // namespace mc::platform
