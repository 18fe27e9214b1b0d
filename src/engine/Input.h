#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

// Input as sampled at the start of a frame. Front-ends (window, browser, runner scripts) feed it.
class Input {
public:
    // Joystick axes, each in -1..1; the on-screen joystick or the keyboard writes them.
    void setJoystick(float h, float v) {
        joyH_ = h;
        joyV_ = v;
    }
    float horizontal() const { return joyH_; }
    float vertical() const { return joyV_; }

    // A key press is seen by exactly one frame: the next one to sample input.
    void pressKey(const std::string& key) { pendingKeys_.insert(key); }
    bool GetKeyDown(const std::string& key) const { return frameKeys_.count(key) != 0; }

    // A UI button press by object path, delivered in the next frame.
    void pressButton(const std::string& path) { pendingButtons_.push_back(path); }
    // A tap in screen pixels (bottom-left origin), delivered in the next frame.
    void tap(const Vec2& screen) { pendingTaps_.push_back(screen); }

    // Called by the world at the start of a frame.
    void sample() {
        frameKeys_ = std::move(pendingKeys_);
        pendingKeys_.clear();
        frameButtons_ = std::move(pendingButtons_);
        pendingButtons_.clear();
        frameTaps_ = std::move(pendingTaps_);
        pendingTaps_.clear();
    }
    const std::vector<std::string>& frameButtons() const { return frameButtons_; }
    // What the next frame will take, for a recorder that writes down a run's input.
    const std::set<std::string>& pendingKeys() const { return pendingKeys_; }
    const std::vector<std::string>& pendingButtons() const { return pendingButtons_; }
    const std::vector<Vec2>& pendingTaps() const { return pendingTaps_; }
    const std::vector<Vec2>& frameTaps() const { return frameTaps_; }

private:
    float joyH_ = 0, joyV_ = 0;
    std::set<std::string> pendingKeys_, frameKeys_;
    std::vector<std::string> pendingButtons_, frameButtons_;
    std::vector<Vec2> pendingTaps_, frameTaps_;
};

}  // namespace eng
