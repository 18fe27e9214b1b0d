#pragma once
#include <cstdint>
#include <vector>

#include "engine/Physics.h"

namespace eng {

// The trigger step's broad phase: a uniform grid over x and z that keeps every active collider in the
// cells its bounds cover, touched only for colliders that moved to other cells. The hot data sits in
// dense arrays (a proxy per collider, small entries per cell) so the walk does not chase colliders.
// Colliders spanning very many cells (a floor) are kept apart and tested directly.
struct TriggerGrid {
    static constexpr float kCell = 4.0f;
    static constexpr int kMaxCells = 64;

    // A cell a proxy covers and where its entry sits in that cell's list, so that walking its cells looks
    // nothing up and taking it out costs the same however crowded they are.
    struct Place {
        std::uint32_t cell, slot;
    };
    struct Proxy {
        Aabb bounds{};                      // a copy of the shape's, read first so most tests stay here
        const WorldShape* shape = nullptr;  // the collider's own cached shape
        Collider* c = nullptr;
        const Object* object = nullptr;
        std::uint32_t id = 0;
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        float cells[4] = {0, 0, 0, 0};  // x0, x1, z0, z1 as floats: whether bounds left them is compares only
        float cellsNext[4] = {1, 1, 1, 1};  // each plus one, as the compares use it
        Place first{0, 0};                  // most cover one cell: kept here, not behind another pointer
        bool trigger = false, big = false, inUse = false;
    };
    struct CellEntry {
        std::uint32_t proxy, id;
        int x0, z0;  // the first cell of the collider's range: a pair is tested in the first cell both share
    };
    // Kept apart so that a solid, which only meets triggers, never walks the other solids of a crowded cell.
    struct Cell {
        std::vector<CellEntry> triggers, solids;
        bool empty() const { return triggers.empty() && solids.empty(); }
    };
    struct Pair {
        std::uint64_t key;  // lower collider id in the high half: the delivery order
        Collider* a;
        Collider* b;
        bool operator<(const Pair& o) const { return key < o.key; }
        bool operator==(const Pair& o) const { return key == o.key; }
    };

    std::vector<Proxy> proxies;
    // Per proxy, each cell it covers after its first (in insert's order, the first is in the proxy).
    std::vector<std::vector<Place>> places;
    std::vector<std::uint32_t> freeProxies;
    // Per proxy, for this frame's moved ones only: 1 moved, 2 moved and already walked (its pairs with the
    // others tested). Not a byte: a store to a byte may alias anything, and the walk would reload every
    // array's address after each mark.
    std::vector<std::uint16_t> moved;
    std::vector<std::uint32_t> big;  // proxies too large for cells
    std::vector<Cell> cells;

    // Working memory kept between frames, so a settled scene allocates nothing.
    std::vector<std::uint32_t> movedList;
    std::vector<Pair> pairs, found, now, exits, enters, sortScratch;
    // Moved proxies the last frame's budget left untested, walked first in the next.
    std::vector<std::uint32_t> deferred, order;
    bool overflowReported = false;  // the log has said that pairs went past kMaxTriggerPairs
    bool budgetReported = false;    // ... and that a frame's tests went past kMaxTriggerVisitsPerFrame

    // The k-th cell of a proxy's range, in insert's order.
    Place& placeAt(std::uint32_t p, size_t k) { return k == 0 ? proxies[p].first : places[p][k - 1]; }
    std::uint32_t addProxy(Collider* c);
    void freeProxy(std::uint32_t p);
    // Puts the proxy into the cells of its shape's bounds, or takes it out.
    void insert(std::uint32_t p);
    void remove(std::uint32_t p);
    // The cell list for a cell, or -1 where no collider ever was.
    int findCell(int x, int z) const;

    static Pair makePair(Collider* a, Collider* b);

private:
    int cellFor(int x, int z);
    void rehash(size_t capacity);
    // Open addressing from cell key to an index into cells; cells are kept when they empty and the
    // table is rebuilt once empty ones outnumber the rest.
    std::vector<std::uint64_t> keys_;
    std::vector<int> slots_;
    size_t emptyCells_ = 0;
};

}  // namespace eng
