#include <algorithm>
#include <cmath>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Debug.h"
#include "engine/Limits.h"
#include "engine/TriggerGrid.h"
#include "engine/World.h"

namespace eng {

// ---------------------------------------------------------------- trigger grid

std::uint32_t TriggerGrid::addProxy(Collider* c) {
    std::uint32_t p;
    if (!freeProxies.empty()) {
        p = freeProxies.back();
        freeProxies.pop_back();
    } else {
        p = std::uint32_t(proxies.size());
        proxies.emplace_back();
        places.emplace_back();
        moved.push_back(0);
    }
    Proxy& x = proxies[p];
    x = Proxy{};
    x.c = c;
    x.object = c->gameObject();
    x.id = c->colliderId();
    x.inUse = true;
    return p;
}

void TriggerGrid::freeProxy(std::uint32_t p) {
    proxies[p].inUse = false;
    proxies[p].c = nullptr;
    freeProxies.push_back(p);
}

TriggerGrid::Pair TriggerGrid::makePair(Collider* a, Collider* b) {
    std::uint32_t ia = a->colliderId(), ib = b->colliderId();
    if (ia > ib) std::swap(a, b), std::swap(ia, ib);
    return {(std::uint64_t(ia) << 32) | ib, a, b};
}

namespace {
// Whether floor(v / kCell) is the cell c (a float of an int cell): c <= v / kCell < c + 1, where c + 1 is
// still exact, and otherwise (far out, where floats are whole) equality, as the floor's would be.
[[maybe_unused]] bool inTriggerCell(float v, float c) {
    float q = v * 0.25f;
    return (q == c) | ((q > c) & (q < c + 1.0f));
}
// Whether each of the bounds' four sides is still in its cell (inTriggerCell for all four), side by side.
bool inTriggerCells(const Aabb& b, const TriggerGrid::Proxy& x) {
#if defined(__SSE2__)
    __m128 q = _mm_mul_ps(_mm_setr_ps(b.min.x, b.max.x, b.min.z, b.max.z), _mm_set1_ps(0.25f));
    __m128 c = _mm_loadu_ps(x.cells), next = _mm_loadu_ps(x.cellsNext);
    __m128 in = _mm_or_ps(_mm_cmpeq_ps(q, c), _mm_and_ps(_mm_cmpgt_ps(q, c), _mm_cmplt_ps(q, next)));
    return _mm_movemask_ps(in) == 0xf;
#else
    return inTriggerCell(b.min.x, x.cells[0]) & inTriggerCell(b.max.x, x.cells[1]) &
           inTriggerCell(b.min.z, x.cells[2]) & inTriggerCell(b.max.z, x.cells[3]);
#endif
}
std::uint64_t cellKey(int x, int z) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z); }
size_t cellHash(std::uint64_t k) { return size_t((k * 0x9E3779B97F4A7C15ull) >> 32); }
// floor(v / kCell) as an int, without the library floor. Bounds far out or not finite land in the outermost
// cells rather than overflowing.
int cellOf(float v) {
    static_assert(TriggerGrid::kCell == 4.0f, "a quarter is exact: v * 0.25f rounds as v / 4 does");
    float q = v * 0.25f;
    if (q > -1.0e9f && q < 1.0e9f) {
        int i = int(q);
        return i - (float(i) > q);
    }
    return q > 0 ? 1000000000 : (q < 0 ? -1000000000 : 0);
}
}  // namespace

int TriggerGrid::findCell(int x, int z) const {
    if (keys_.empty()) return -1;
    std::uint64_t k = cellKey(x, z);
    size_t mask = keys_.size() - 1;
    for (size_t i = cellHash(k) & mask;; i = (i + 1) & mask) {
        if (slots_[i] < 0) return -1;
        if (keys_[i] == k) return slots_[i];
    }
}

void TriggerGrid::rehash(size_t capacity) {
    std::vector<std::uint64_t> oldKeys;
    std::vector<int> oldSlots;
    oldKeys.swap(keys_);
    oldSlots.swap(slots_);
    // Empty cells are dropped: their lists go, the others move down, and the proxies' places follow.
    std::vector<Cell> kept;
    std::vector<std::uint64_t> keptKeys;
    std::vector<std::uint32_t> renumber(cells.size(), ~0u);
    for (size_t i = 0; i < oldKeys.size(); ++i)
        if (oldSlots[i] >= 0 && !cells[size_t(oldSlots[i])].empty()) {
            renumber[size_t(oldSlots[i])] = std::uint32_t(kept.size());
            keptKeys.push_back(oldKeys[i]);
            kept.push_back(std::move(cells[size_t(oldSlots[i])]));
        }
    cells.swap(kept);
    auto follow = [&](Place& at) {
        if (at.cell < renumber.size()) at.cell = renumber[at.cell];
    };
    for (Proxy& x : proxies) follow(x.first);
    for (auto& list : places)
        for (Place& at : list) follow(at);
    emptyCells_ = 0;
    while (capacity < cells.size() * 2 + 16) capacity *= 2;
    keys_.assign(capacity, 0);
    slots_.assign(capacity, -1);
    size_t mask = capacity - 1;
    for (size_t c = 0; c < keptKeys.size(); ++c) {
        size_t i = cellHash(keptKeys[c]) & mask;
        while (slots_[i] >= 0) i = (i + 1) & mask;
        keys_[i] = keptKeys[c];
        slots_[i] = int(c);
    }
}

int TriggerGrid::cellFor(int x, int z) {
    if (keys_.empty() || (cells.size() + 1) * 2 > keys_.size()) rehash(keys_.empty() ? 64 : keys_.size() * 2);
    std::uint64_t k = cellKey(x, z);
    size_t mask = keys_.size() - 1;
    size_t i = cellHash(k) & mask;
    for (; slots_[i] >= 0; i = (i + 1) & mask)
        if (keys_[i] == k) {
            auto& list = cells[size_t(slots_[i])];
            if (list.empty()) --emptyCells_;
            return slots_[i];
        }
    keys_[i] = k;
    slots_[i] = int(cells.size());
    cells.emplace_back();
    return slots_[i];
}

void TriggerGrid::insert(std::uint32_t p) {
    Proxy& x = proxies[p];
    const Aabb& b = x.shape->bounds;
    x.x0 = cellOf(b.min.x), x.x1 = cellOf(b.max.x);
    x.z0 = cellOf(b.min.z), x.z1 = cellOf(b.max.z);
    x.cells[0] = float(x.x0), x.cells[1] = float(x.x1), x.cells[2] = float(x.z0), x.cells[3] = float(x.z1);
    for (int i = 0; i < 4; ++i) x.cellsNext[i] = x.cells[i] + 1.0f;
    x.big = (std::int64_t(x.x1) - x.x0 + 1) * (std::int64_t(x.z1) - x.z0 + 1) > kMaxCells;
    if (x.big) {
        big.push_back(p);
        return;
    }
    CellEntry e{p, x.id, x.x0, x.z0};
    places[p].clear();
    bool first = true;
    for (int cx = x.x0; cx <= x.x1; ++cx)
        for (int cz = x.z0; cz <= x.z1; ++cz) {
            // A rehash in cellFor renumbers the cells, the places already made included.
            std::uint32_t at = std::uint32_t(cellFor(cx, cz));
            auto& list = x.trigger ? cells[at].triggers : cells[at].solids;
            Place here{at, std::uint32_t(list.size())};
            if (first)
                proxies[p].first = here;
            else
                places[p].push_back(here);
            first = false;
            list.push_back(e);
        }
}

void TriggerGrid::remove(std::uint32_t p) {
    Proxy& x = proxies[p];
    if (x.big) {
        std::erase(big, p);
        return;
    }
    size_t k = 0;
    for (int cx = x.x0; cx <= x.x1; ++cx)
        for (int cz = x.z0; cz <= x.z1; ++cz, ++k) {
            // Read afresh each time: a rehash below renumbers the cells.
            const Place at = placeAt(p, k);
            auto& list = x.trigger ? cells[at.cell].triggers : cells[at.cell].solids;
            // The last entry fills the gap, as a search for this one and a swap would leave it.
            if (at.slot + 1 < list.size()) {
                const CellEntry& last = list.back();
                const Proxy& q = proxies[last.proxy];
                placeAt(last.proxy, size_t(cx - q.x0) * size_t(q.z1 - q.z0 + 1) + size_t(cz - q.z0)).slot =
                    at.slot;
                list[at.slot] = last;
            }
            list.pop_back();
            if (cells[at.cell].empty() && ++emptyCells_ > cells.size() / 2 + 1024) rehash(64);
        }
}

namespace {
// Sorts pairs by key: a radix sort a byte at a time, skipping the bytes all keys share, for the thousands a
// crowd finds each frame; the keys are unique, so the order is the one std::sort gives.
void sortTriggerPairs(std::vector<TriggerGrid::Pair>& v, std::vector<TriggerGrid::Pair>& scratch) {
    if (v.size() < 256) {
        std::sort(v.begin(), v.end());
        return;
    }
    std::uint32_t counts[8][256] = {};
    for (const auto& p : v)
        for (int b = 0; b < 8; ++b) ++counts[b][(p.key >> (8 * b)) & 0xff];
    scratch.resize(v.size());
    TriggerGrid::Pair* src = v.data();
    TriggerGrid::Pair* dst = scratch.data();
    for (int b = 0; b < 8; ++b) {
        std::uint32_t* c = counts[b];
        if (c[(src[0].key >> (8 * b)) & 0xff] == v.size()) continue;  // one value in this byte
        std::uint32_t at = 0;
        for (int d = 0; d < 256; ++d) {
            std::uint32_t n = c[d];
            c[d] = at;
            at += n;
        }
        for (size_t i = 0, n = v.size(); i < n; ++i) dst[c[(src[i].key >> (8 * b)) & 0xff]++] = src[i];
        std::swap(src, dst);
    }
    if (src != v.data()) std::copy(src, src + v.size(), v.data());
}
}  // namespace

// ---------------------------------------------------------------- world triggers

void World::gridRemove(Collider* c) {
    if (c->proxy_ < 0) return;
    TriggerGrid& g = *triggerGrid_;
    g.remove(std::uint32_t(c->proxy_));
    g.freeProxy(std::uint32_t(c->proxy_));
    c->proxy_ = -1;
}

// A collider going: out of the world's lists and the grid, and the overlaps it was in end now.
void World::unregisterCollider(Collider* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it == colliders_.end()) return;
    colliders_.erase(it);
    gridRemove(c);
    // Its overlaps end now: the other side hears the exit while this one still exists.
    auto& pairs = triggerGrid_->pairs;
    std::vector<TriggerGrid::Pair> ended;
    std::erase_if(pairs, [&](const TriggerGrid::Pair& p) {
        if (p.a != c && p.b != c) return false;
        ended.push_back(p);
        return true;
    });
    for (const auto& p : ended) {
        Collider* other = p.a == c ? p.b : p.a;
        if (!other->gameObject()->destroyed()) deliverTrigger(other, c, false);
    }
    colliderById_.erase(c->colliderId());
}

void World::deliverTrigger(Collider* self, Collider* other, bool enter) {
    Object* o = self->gameObject();
    if (!o->activeInHierarchy()) return;
    // Index loop: a hook may add components.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->enabled() || !c->awoken_) continue;
        if (enter)
            guarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
        else
            guarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
        if (!o->activeInHierarchy()) return;
    }
}

void World::triggerStep() {
    // Only colliders that moved, changed or (re)appeared this frame are tested again; the overlaps of two
    // that both stayed put carry over from the last frame.
    TriggerGrid& g = *triggerGrid_;
    auto& moved = g.movedList;
    for (std::uint32_t p : moved) g.moved[p] = 0;
    moved.clear();
    bool anyLeft = false;
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled()) {
            if (c->proxy_ >= 0) {
                gridRemove(c);
                anyLeft = true;
            }
            continue;
        }
        bool changed = c->refreshShape();
        if (!changed && c->proxy_ >= 0) continue;
        std::uint32_t p;
        if (c->proxy_ < 0) {
            p = g.addProxy(c);
            c->proxy_ = int(p);
            c->grid_ = &g;
            g.proxies[p].shape = &c->shape_;
            g.proxies[p].bounds = c->shape_.bounds;
            g.proxies[p].trigger = c->isTrigger;
            g.insert(p);
        } else {
            p = std::uint32_t(c->proxy_);
            TriggerGrid::Proxy& x = g.proxies[p];
            const Aabb& b = c->shape_.bounds;
            bool sameCells = x.trigger == c->isTrigger && !x.big && inTriggerCells(b, x);
            if (!sameCells) {
                g.remove(p);
                x.trigger = c->isTrigger;
                g.insert(p);
            }
        }
        g.moved[p] = 1;
        moved.push_back(p);
    }
    if (!g.deferred.empty()) {
        // Those the last frame had no time for go first, so that each is tested within a few frames. Checked
        // only now: a collider that left since has freed its proxy.
        auto& order = g.order;
        order.clear();
        for (std::uint32_t p : g.deferred)
            if (p < g.proxies.size() && g.proxies[p].inUse && g.moved[p] != 3) {
                order.push_back(p);
                g.moved[p] = 3;
            }
        for (std::uint32_t p : moved)
            if (g.moved[p] != 3) order.push_back(p);
        for (std::uint32_t p : order) g.moved[p] = 1;
        moved.swap(order);
        g.deferred.clear();
    }
    if (moved.empty() && !anyLeft) return;

    auto& found = g.found;
    found.clear();
    // Thousands of triggers piled on one spot would make millions of pairs: past the limit the rest go
    // unreported, and the log says so once.
    bool full = false;
    // Nothing is added to the grid from here on: its arrays stay where they are.
    const TriggerGrid::Proxy* const proxies = g.proxies.data();
    std::uint16_t* const marks = g.moved.data();
    const TriggerGrid::Cell* const cells = g.cells.data();
    auto consider = [&](const TriggerGrid::Proxy& m, std::uint32_t mp, std::uint32_t op, bool otrigger) {
        if (full) return;
        if (found.size() >= limits::kMaxTriggerPairs) {
            full = true;
            return;
        }
        if (op == mp || (!m.trigger && !otrigger)) return;
        // A pair of moved colliders is tested by the one walked first only.
        if (marks[op] == 2) return;
        const TriggerGrid::Proxy& o = proxies[op];
        // The bounds first, from the dense copies: most pairs part there without touching either shape.
        if (!m.bounds.overlaps(o.bounds) || o.object == m.object) return;
        if (shapesOverlap(*m.shape, *o.shape)) found.push_back(TriggerGrid::makePair(m.c, o.c));
    };
    // Thousands of colliders crowded into one cell would cost millions of tests each frame: past the budget
    // the rest wait for the next frame, their overlaps as they were (walked first then, so none starves).
    std::size_t visits = 0;
    for (size_t k = 0; k < moved.size(); ++k) {
        if (full || visits > limits::kMaxTriggerVisitsPerFrame) {
            for (size_t r = k; r < moved.size(); ++r) {
                marks[moved[r]] = 0;
                g.deferred.push_back(moved[r]);
            }
            moved.resize(k);
            if (!full && !g.budgetReported) {
                g.budgetReported = true;
                Debug::Log("Triggers: more than " + std::to_string(limits::kMaxTriggerVisitsPerFrame) +
                           " overlap tests in one frame; the rest wait for the next (colliders crowded on "
                           "one spot?)");
            }
            break;
        }
        std::uint32_t mp = moved[k];
        const TriggerGrid::Proxy& m = proxies[mp];
        marks[mp] = 2;
        if (m.big) {
            const std::uint32_t count = std::uint32_t(g.proxies.size());
            visits += count;
            for (std::uint32_t op = 0; op < count; ++op)
                if (proxies[op].inUse) consider(m, mp, op, proxies[op].trigger);
            continue;
        }
        const TriggerGrid::Place* rest = g.places[mp].data();
        size_t nth = 0;
        for (int x = m.x0; x <= m.x1; ++x)
            for (int z = m.z0; z <= m.z1; ++z) {
                const std::uint32_t cell = nth == 0 ? m.first.cell : rest[nth - 1].cell;
                ++nth;
                auto walk = [&](const std::vector<TriggerGrid::CellEntry>& list, bool trigger) {
                    visits += list.size();
                    for (const auto& e : list) {
                        // Sharing several cells: tested in the first one they share only.
                        if (x != std::max(m.x0, e.x0) || z != std::max(m.z0, e.z0)) continue;
                        consider(m, mp, e.proxy, trigger);
                    }
                };
                walk(cells[cell].triggers, true);
                if (m.trigger) walk(cells[cell].solids, false);
            }
        for (std::uint32_t op : g.big) consider(m, mp, op, proxies[op].trigger);
    }
    sortTriggerPairs(found, g.sortScratch);

    // Carried over: pairs where neither side moved or left.
    auto& now = g.now;
    now.clear();
    auto stays = [&](const Collider* c) { return c->proxy_ >= 0 && !g.moved[size_t(c->proxy_)]; };
    for (const auto& p : g.pairs)
        if (stays(p.a) && stays(p.b)) now.push_back(p);
    size_t kept = now.size();
    now.insert(now.end(), found.begin(), found.end());
    std::inplace_merge(now.begin(), now.begin() + std::ptrdiff_t(kept), now.end());
    if (now.size() > limits::kMaxTriggerPairs) {
        now.resize(limits::kMaxTriggerPairs);
        full = true;
    }
    if (full && !g.overflowReported) {
        g.overflowReported = true;
        Debug::Log("Triggers: more than " + std::to_string(limits::kMaxTriggerPairs) +
                   " overlapping pairs at once; the rest are not reported (colliders piled on one spot?)");
    }

    auto& exits = g.exits;
    auto& enters = g.enters;
    exits.clear();
    enters.clear();
    std::set_difference(g.pairs.begin(), g.pairs.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), g.pairs.begin(), g.pairs.end(), std::back_inserter(enters));
    g.pairs.swap(now);
    auto deliver = [&](const TriggerGrid::Pair& p, bool enter) {
        if (!p.a->gameObject()->destroyed()) deliverTrigger(p.a, p.b, enter);
        if (!p.b->gameObject()->destroyed()) deliverTrigger(p.b, p.a, enter);
    };
    for (const auto& p : exits) deliver(p, false);
    for (const auto& p : enters) deliver(p, true);
}

}  // namespace eng
