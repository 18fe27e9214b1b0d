#pragma once
#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace mc::platform {

// Where the HUD keeps off the screen's edges, in pixels (left, bottom, right, top): the device's own insets
// (a notch, rounded corners, a home bar) plus a margin of the front-end's, so nothing touches a rounded
// corner or a window's frame. Every front-end, the shot included, lays its HUD out inside it.
inline eng::Vec4 safeInsetsFor(int width, int height, eng::Vec4 device) {
    const float margin = std::round(0.015f * float(std::max(1, std::min(width, height))));
    return glm::max(device, eng::Vec4(0)) + eng::Vec4(margin);
}

// The foot of the HUD's row along the top of the screen (pixels from the bottom): the lowest edge of the
// shown screen-canvas elements that reach into the top quarter, and of `gearBottom`; banners go under it.
// Panels and overlays (a fifth of the screen or more) do not count.
inline float belowTopHud(eng::World& w, float gearBottom) {
    const float W = float(w.screenWidth()), H = float(w.screenHeight());
    float bottom = gearBottom;
    w.each<eng::Canvas>([&](eng::Canvas& c) {
        eng::Object* o = c.gameObject();
        if (c.renderMode != eng::RenderMode::ScreenSpace || !o->activeInHierarchy() || o->parent()) return;
        for (int i = 0; i < o->childCount(); ++i) {
            eng::Object* el = o->child(i);
            auto* r = el->GetComponent<eng::UIRect>();
            if (!r || !r->anchored || !el->activeInHierarchy()) continue;
            const eng::Vec2 mn = r->screenMin(), sz = r->screenSize();
            if (sz.x * sz.y >= 0.2f * W * H || mn.y + sz.y < 0.75f * H) continue;
            bottom = std::min(bottom, mn.y);
        }
    });
    return bottom;
}

}  // namespace mc::platform
