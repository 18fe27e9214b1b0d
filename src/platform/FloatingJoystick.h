#pragma once
#include "engine/Math.h"

namespace mc::platform {

// The on-screen joystick of touch games: it appears where the thumb lands, follows the thumb when it
// slides past the rim, and ignores the small wobble of a resting thumb.
class FloatingJoystick {
public:
    static constexpr float kDeadZone = 0.12f;  // fraction of the radius

    void setScreen(int width, int height);
    float radius() const { return radius_; }
    void press(eng::Vec2 p);
    void move(eng::Vec2 p);
    void release() { active_ = false; }
    bool active() const { return active_; }
    eng::Vec2 base() const { return base_; }
    eng::Vec2 knob() const { return knob_; }
    // Horizontal and vertical axis values in -1..1 (up is +).
    eng::Vec2 axes() const;

private:
    bool active_ = false;
    eng::Vec2 base_{0}, knob_{0};
    float radius_ = 100;
};

}  // namespace mc::platform
