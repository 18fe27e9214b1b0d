#pragma once
#include <cstdint>

namespace eng {

// Where one frame's time went, in seconds per phase, plus what the renderer drew. The engine fills the
// step phases; the front-end that builds and draws the frame fills drawList, drawCalls and triangles.
struct FrameProfile {
    double input = 0, start = 0, triggers = 0, updates = 0, routines = 0, destroy = 0, drawList = 0;
    std::uint64_t drawCalls = 0, triangles = 0;

    double stepTotal() const { return input + start + triggers + updates + routines + destroy; }
    void add(const FrameProfile& o);
    void keepMax(const FrameProfile& o);
};

// Sums and worst frame since the world began (or since reset).
struct ProfileTotals {
    FrameProfile sum, max;
    std::uint64_t frames = 0;
    void reset() { *this = {}; }
};

}  // namespace eng
