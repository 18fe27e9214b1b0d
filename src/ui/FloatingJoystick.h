#pragma once
#include "engine/Math.h"

namespace mc::platform {

// The on-screen joystick of touch games: it appears where the thumb lands, follows the thumb when it
// slides past the rim, and ignores the small wobble of a resting thumb. Its size follows the screen's
// shorter side, so a drag of the same share of the screen walks as fast on a phone as in a window: past a
// small dead zone the speed climbs quickly and is full well before the rim (a short flick walks at full
// speed, as players of the genre expect); the rim is how far the knob travels before the base follows.
class FloatingJoystick {
public:
    static constexpr float kRadiusShare = 0.1f;  // knob travel, of the screen's shorter side
    static constexpr float kDeadZone = 0.1f;     // of the travel: a resting thumb's wobble
    static constexpr float kFullAt = 0.5f;       // of the travel: full speed from here on

    void setScreen(int width, int height);
    static float radiusFor(int width, int height);
    float radius() const { return radius_; }
    void press(eng::Vec2 p);
    void move(eng::Vec2 p);
    void release() { active_ = false; }
    bool active() const { return active_; }
    eng::Vec2 base() const { return base_; }
    eng::Vec2 knob() const { return knob_; }
    // Horizontal and vertical axis values in -1..1 (up is +), of length at most 1.
    eng::Vec2 axes() const;
    // The speed share for a knob this far from the base, as a share of the travel.
    static float response(float share);

private:
    bool active_ = false;
    eng::Vec2 base_{0}, knob_{0};
    float radius_ = 100;
};

}  // namespace mc::platform
