#pragma once
#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace mc::platform {

// Where the HUD keeps off the screen's edges, in pixels (left, bottom, right, top): the device's own insets
// (a notch, rounded corners, a home bar) plus a margin of the front-end's, so nothing touches a rounded
// corner or a window's frame. Every front-end, the shot included, lays its HUD out inside it.
inline eng::Vec4 safeInsetsFor(int width, int height, eng::Vec4 device) {
    const float margin = std::round(0.015f * float(std::max(1, std::min(width, height))));
    return glm::max(device, eng::Vec4(0)) + eng::Vec4(margin);
}

}  // namespace mc::platform
