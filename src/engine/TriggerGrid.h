#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Physics.h"

namespace eng {

// The trigger step's broad phase: a uniform grid over x and z that keeps every active collider in the
// cells its bounds cover, updated only for colliders that moved. Colliders spanning very many cells (a
// floor) are kept apart and tested directly.
struct TriggerGrid {
    static constexpr float kCell = 4.0f;
    static constexpr int kMaxCells = 64;
    struct Pair {
        std::uint64_t key;  // lower collider id in the high half: the delivery order
        Collider* a;
        Collider* b;
        bool operator<(const Pair& o) const { return key < o.key; }
        bool operator==(const Pair& o) const { return key == o.key; }
    };
    std::unordered_map<std::uint64_t, std::vector<Collider*>> cells;
    std::vector<Collider*> big;
    // Working memory kept between frames, so a settled scene allocates nothing.
    std::vector<Collider*> moved;
    std::vector<Pair> pairs, found, now, exits, enters;

    static std::uint64_t cellKey(int x, int z) {
        return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
    }
    static Pair makePair(Collider* a, Collider* b) {
        std::uint32_t ia = a->colliderId(), ib = b->colliderId();
        if (ia > ib) std::swap(a, b), std::swap(ia, ib);
        return {(std::uint64_t(ia) << 32) | ib, a, b};
    }
};

}  // namespace eng
