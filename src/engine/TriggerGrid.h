#pragma once
#include <cstdint>
#include <vector>

#include "engine/Physics.h"

namespace eng {

// Per-frame working memory of the trigger broad phase, kept between frames so that a frame allocates
// nothing once the scene has settled.
struct TriggerGrid {
    struct Entry {
        Collider* c;
        Aabb b;
        int x0, z0, x1, z1;
        bool big;
        bool trigger;  // copied so the cell pass does not touch the collider again
    };
    std::vector<Entry> all;
    // Trigger cells as a chained hash table: heads by hash, then a chain through cellNext.
    std::vector<int> heads;
    std::vector<std::uint64_t> cellKey;
    std::vector<int> cellEntry, cellNext;
    std::vector<int> bigTriggers;
    std::vector<std::uint64_t> now, exits, enters;
};

}  // namespace eng
