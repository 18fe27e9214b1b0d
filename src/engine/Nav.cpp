#include "engine/Nav.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/Limits.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(NavSurface);
ENG_REGISTER_COMPONENT(NavMeshAgent);
ENG_REGISTER_COMPONENT(NavMeshObstacle);

void NavSurface::Start() {
    // A query may have baked the grid before Start runs; that grid is kept.
    if (!baked()) bake();
}

void NavSurface::reflect(FieldIO& io) {
    LayerMask m{walkableMask};
    io("min", min)("max", max);
    LayerMask obstacles{obstacleMask};
    io("cellSize", cellSize, {limits::kMinNavCellSize, limits::kMaxNavCellSize});
    io("agentRadius", agentRadius, {0, limits::kMaxNavAgentRadius})("walkableMask", m);
    io("obstacleMask", obstacles);
    io("probeHeight", probeHeight, {0.01, limits::kMaxNavProbeHeight})("followChanges", followChanges);
    walkableMask = m.value;
    obstacleMask = obstacles.value;
}

namespace {
// Cells along one axis of the area, or -1 when the area or the cell size is not usable.
std::int64_t cellsAlong(float lo, float hi, float cell) {
    // A partly covered cell counts as a whole one: -20 to 20 at 0.25 gives 160 cells, and 0 to 1
    // at 0.3 gives 4.
    double n = std::ceil((double(hi) - double(lo)) / double(cell));
    if (!(n <= double(limits::kMaxNavCells))) return -1;  // too many, or not a number
    // An empty or inverted range still gives one cell, so a grid has no zero-sized axis.
    return n < 1 ? 1 : std::int64_t(n);
}
}  // namespace

void NavSurface::validate(std::vector<std::string>& problems) const {
    // Written as a negated test so that a NaN bound is reported too. The early return follows
    // because a cell count means nothing for such an area.
    if (!(max.x > min.x && max.y > min.y)) {
        problems.push_back("max must be beyond min on both axes (min [" + formatNumber(min.x) + ", " +
                           formatNumber(min.y) + "], max [" + formatNumber(max.x) + ", " +
                           formatNumber(max.y) + "])");
        return;
    }
    std::int64_t nx = cellsAlong(min.x, max.x, cellSize), nz = cellsAlong(min.y, max.y, cellSize);
    // The sign tests come first, so the product is formed only from two counts that each passed
    // the cap. Two long axes can pass alone and still fail together.
    if (nx < 0 || nz < 0 || nx * nz > limits::kMaxNavCells)
        problems.push_back(
            "the grid would have " +
            (nx < 0 || nz < 0
                 ? std::string("more than ") + std::to_string(limits::kMaxNavCells)
                 : std::to_string(nx) + " x " + std::to_string(nz) + " = " + std::to_string(nx * nz)) +
            " cells (at most " + std::to_string(limits::kMaxNavCells) +
            "): make cellSize larger or the area between min and max smaller");
}

// The list keeps the world's order, which bakeFrom uses to settle equally near hits.
void NavSurface::bake() { bakeFrom(world()->colliders()); }

void NavSurface::bakeFrom(const std::vector<Collider*>& all,
                          const std::vector<const NavMeshObstacle*>* obstacles) {
    World* w = world();
    cellSize =
        std::clamp(cellSize == cellSize ? cellSize : 0.25f, limits::kMinNavCellSize, limits::kMaxNavCellSize);
    ++version_;
    std::int64_t nx = cellsAlong(min.x, max.x, cellSize), nz = cellsAlong(min.y, max.y, cellSize);
    if (nx < 0 || nz < 0 || nx * nz > limits::kMaxNavCells) {
        // Set from code past what content may ask for: one blocked cell rather than an endless bake.
        w->programmingError("nav grid too large", "NavSurface on \"" + gameObject()->path() +
                                                      "\" would need more than " +
                                                      std::to_string(limits::kMaxNavCells) +
                                                      " cells; make cellSize larger or the area smaller");
        nx_ = nz_ = 1;
        ground_.assign(1, 0);
        carved_.assign(1, 0);
        grid_.assign(1, 0);
        return;
    }
    nx_ = int(nx);
    nz_ = int(nz);
    const size_t cells = size_t(nx_) * size_t(nz_);
    ground_.assign(cells, 0);
    carved_.assign(cells, 0);
    grid_.assign(cells, 0);
    probeGround(all, nullptr, 0, 0, nx_, nz_);
    carve(obstacles ? *obstacles : activeObstacles(nullptr), 0, 0, nx_, nz_);
    keepClear(0, 0, nx_, nz_);
}

void NavSurface::refreshArea(const Aabb& area, const Component* leaving) {
    if (!baked() || grid_.size() != size_t(nx_) * size_t(nz_)) return;
    // The cells whose centres the area may cover, as floats first: an area far out (or not finite) covers
    // none.
    auto range = [&](float lo, float hi, float origin, int n, int& a, int& z) {
        float fa = std::floor((lo - origin) / cellSize), fz = std::floor((hi - origin) / cellSize) + 1;
        if (!(fa < fz) || fz <= 0 || fa >= float(n)) return false;
        a = fa < 0 ? 0 : int(fa);
        z = fz > float(n) ? n : int(fz);
        return true;
    };
    int x0, x1, z0, z1;
    if (!range(area.min.x, area.max.x, min.x, nx_, x0, x1) ||
        !range(area.min.z, area.max.z, min.y, nz_, z0, z1))
        return;
    probeGround(world()->colliders(), leaving, x0, z0, x1, z1);
    carve(activeObstacles(leaving), x0, z0, x1, z1);
    const int r = agentCells();
    keepClear(std::max(0, x0 - r), std::max(0, z0 - r), std::min(nx_, x1 + r), std::min(nz_, z1 + r));
    ++version_;
}

int NavSurface::agentCells() const {
    const float radius = agentRadius >= 0 ? std::min(agentRadius, limits::kMaxNavAgentRadius) : 0.0f;
    return int(std::ceil(radius / cellSize));
}

std::vector<const NavMeshObstacle*> NavSurface::activeObstacles(const Component* leaving) const {
    std::vector<const NavMeshObstacle*> out;
    world()->each<NavMeshObstacle>([&](NavMeshObstacle& o) {
        if (&o != leaving && o.isActiveAndEnabled()) out.push_back(&o);
    });
    return out;
}

void NavSurface::probeGround(const std::vector<Collider*>& all, const Component* leaving, int x0, int z0,
                             int x1, int z1) {
    // The first solid collider straight below each cell centre, as World::Raycast finds it, but testing only
    // the colliders whose bounds reach the cell's tile, highest first, and stopping once none can be nearer.
    struct Candidate {
        Collider* c;
        float top;
        std::uint32_t order;  // its place in the world's list: the first of equally near hits wins
    };
    constexpr int kTile = 16;
    const int tx = (x1 - x0 + kTile - 1) / kTile, tz = (z1 - z0 + kTile - 1) / kTile;
    std::vector<std::vector<Candidate>> tiles(size_t(tx) * size_t(tz));
    const float tileSize = cellSize * kTile;
    const float originX = min.x + float(x0) * cellSize, originZ = min.y + float(z0) * cellSize;
    for (std::uint32_t i = 0; i < all.size(); ++i) {
        Collider* c = all[i];
        if (c == leaving || c->isTrigger || !c->isActiveAndEnabled()) continue;
        int layer = c->gameObject()->layer;
        if (layer < 0 || layer > 31) continue;
        if (!(((walkableMask | obstacleMask) >> layer) & 1u)) continue;
        if (c->gameObject()->GetComponent<NavMeshAgent>()) continue;
        Aabb b = c->worldBounds();
        // Tiles whose cell centres the bounds may cover; anything not finite or outside covers none.
        auto range = [&](float lo, float hi, float origin, int n, int& a, int& z) {
            float fa = std::floor((lo - origin) / tileSize), fz = std::floor((hi - origin) / tileSize);
            if (!(fa <= fz) || fz < 0 || fa >= float(n)) return false;
            a = fa < 0 ? 0 : int(fa);
            z = fz >= float(n) ? n - 1 : int(fz);
            return true;
        };
        int a0, a1, b0, b1;
        if (!range(b.min.x, b.max.x, originX, tx, a0, a1) || !range(b.min.z, b.max.z, originZ, tz, b0, b1))
            continue;
        for (int z = b0; z <= b1; ++z)
            for (int x = a0; x <= a1; ++x)
                tiles[size_t(z) * size_t(tx) + size_t(x)].push_back({c, b.max.y, i});
    }
    for (auto& t : tiles)
        std::sort(t.begin(), t.end(), [](const Candidate& a, const Candidate& b) {
            return a.top != b.top ? a.top > b.top : a.order < b.order;
        });
    const Vec3 down(0, -1, 0);
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            Vec3 origin = cellCenter(x, z, probeHeight);
            float best = probeHeight * 2;
            const Candidate* hit = nullptr;
            for (const Candidate& k :
                 tiles[size_t((z - z0) / kTile) * size_t(tx) + size_t((x - x0) / kTile)]) {
                // The rest are lower still (with a margin for the rounding of bounds against hits).
                if (hit && origin.y - k.top > best + 1e-3f * (1 + best)) break;
                float d;
                Vec3 n;
                if (k.c->raycast(origin, down, best, d, n) &&
                    (!hit || d < best || (d == best && k.order < hit->order))) {
                    hit = &k;
                    best = d;
                }
            }
            ground_[size_t(z) * nx_ + x] =
                hit && ((walkableMask >> hit->c->gameObject()->layer) & 1u) ? 1 : 0;
        }
}

void NavSurface::carve(const std::vector<const NavMeshObstacle*>& obstacles, int x0, int z0, int x1, int z1) {
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) carved_[size_t(z) * nx_ + x] = 0;
    // A cell's centre grows with its index, so the cells whose centres an obstacle covers are one run of
    // columns by one run of rows: found by the same comparisons as a test of every cell, from a guess.
    auto covered = [&](float lo, float hi, float origin, int a, int z, int& from, int& to) {
        auto centre = [&](int i) { return origin + (float(i) + 0.5f) * cellSize; };
        const float guess = std::floor((lo - origin) / cellSize - 0.5f) - 1;
        int s = guess > float(a) ? (guess < float(z) ? int(guess) : z) : a;
        while (s > a && centre(s - 1) >= lo) --s;
        while (s < z && !(centre(s) >= lo)) ++s;
        int e = s;
        while (e < z && centre(e) <= hi) ++e;
        from = s;
        to = e;
    };
    for (const NavMeshObstacle* o : obstacles) {
        Aabb b = o->worldBounds();
        int xa, xb, za, zb;
        covered(b.min.x, b.max.x, min.x, x0, x1, xa, xb);
        covered(b.min.z, b.max.z, min.y, z0, z1, za, zb);
        for (int z = za; z < zb; ++z)
            for (int x = xa; x < xb; ++x) carved_[size_t(z) * nx_ + x] = 1;
    }
}

void NavSurface::keepClear(int x0, int z0, int x1, int z1) {
    // Keep the agent's radius away from anything that is not walkable: a cell stays when no blocked cell of
    // the grid lies within r cells. Per row, the distance to the nearest blocked cell along x; then, per
    // cell, the rows within r. Only blocked cells within r of the area matter, so the rows are measured over
    // the area widened by r.
    const int r = agentCells();
    const int wx0 = std::max(0, x0 - r), wx1 = std::min(nx_, x1 + r);
    const int wz0 = std::max(0, z0 - r), wz1 = std::min(nz_, z1 + r);
    const size_t width = size_t(wx1 - wx0);
    constexpr int kFar = 1 << 30;
    // The grid's two layers: bit 0 kept clear of the obstacles too, bit 1 of the ground's edges only.
    for (int layer = 0; layer < 2; ++layer) {
        const std::uint8_t bit = std::uint8_t(1u << layer);
        std::vector<int> along(width * size_t(wz1 - wz0), kFar);
        auto open = [&](int x, int z) {
            size_t i = size_t(z) * nx_ + x;
            return ground_[i] && (layer == 1 || !carved_[i]);
        };
        for (int z = wz0; z < wz1; ++z) {
            int* d = &along[size_t(z - wz0) * width];
            int last = -kFar;
            for (int x = wx0; x < wx1; ++x) {
                if (!open(x, z)) last = x;
                if (last > -kFar) d[x - wx0] = x - last;
            }
            last = kFar;
            for (int x = wx1 - 1; x >= wx0; --x) {
                if (!open(x, z)) last = x;
                if (last < kFar) d[x - wx0] = std::min(d[x - wx0], last - x);
            }
        }
        const std::int64_t r2 = std::int64_t(r) * r;
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x) {
                bool ok = open(x, z);
                for (int dz = -r; ok && dz <= r; ++dz) {
                    int zz = z + dz;
                    if (zz < wz0 || zz >= wz1) continue;
                    std::int64_t dx = along[size_t(zz - wz0) * width + size_t(x - wx0)];
                    if (dx <= r && dx * dx + std::int64_t(dz) * dz <= r2) ok = false;
                }
                std::uint8_t& g = grid_[size_t(z) * nx_ + x];
                g = std::uint8_t(ok ? g | bit : g & ~bit);
            }
    }
}

bool NavSurface::walkable(int cx, int cz, std::uint8_t layer) const {
    if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) return false;
    return (grid_[size_t(cz) * nx_ + cx] & layer) != 0;
}

// cx and cz are set even when the result is false, to -1 below the grid or to the cell count
// beyond it; findPath clamps these to the edge cells.
bool NavSurface::cellOf(const Vec3& p, int& cx, int& cz) const {
    // As floats first: a point far out (or not finite) lands just outside the grid, not past an int.
    auto cell = [&](float v, float origin, int n) {
        float f = std::floor((v - origin) / cellSize);
        return !(f >= 0) ? -1 : f >= float(n) ? n : int(f);
    };
    cx = cell(p.x, min.x, nx_);
    cz = cell(p.z, min.y, nz_);
    return cx >= 0 && cz >= 0 && cx < nx_ && cz < nz_;
}

Vec3 NavSurface::cellCenter(int cx, int cz, float y) const {
    // The half puts the point mid-cell: with min.x -20 and cells of 0.25, cell 0 is centred at
    // -19.875. The grid stores no height, so the caller supplies y.
    return {min.x + (float(cx) + 0.5f) * cellSize, y, min.y + (float(cz) + 0.5f) * cellSize};
}

bool NavSurface::nearestWalkable(int& cx, int& cz, std::uint8_t layer) const {
    if (walkable(cx, cz, layer)) return true;
    int maxR = std::max(nx_, nz_);
    for (int r = 1; r < maxR; ++r) {
        int best = -1;
        float bestD = 1e30f;
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::abs(dx) != r && std::abs(dz) != r) continue;
                if (!walkable(cx + dx, cz + dz, layer)) continue;
                float d = float(dx * dx + dz * dz);
                if (d < bestD) {
                    bestD = d;
                    best = (cz + dz) * nx_ + (cx + dx);
                }
            }
        if (best >= 0) {
            cx = best % nx_;
            cz = best / nx_;
            return true;
        }
    }
    return false;
}

bool NavSurface::walkableAt(const Vec3& p) const {
    // The first query on an unbaked surface pays for a whole bake.
    if (!baked()) const_cast<NavSurface*>(this)->bake();
    int cx, cz;
    return cellOf(p, cx, cz) && walkable(cx, cz);
}

bool NavSurface::lineWalkable(const Vec3& a, const Vec3& b, std::uint8_t layer) const {
    int ca, cb, cc, cd;
    if (!cellOf(a, ca, cb) || !cellOf(b, cc, cd)) return false;
    // Both ends are on the grid, so the walk is at most its diagonal in half cells.
    float len = glm::length(Vec2(b.x - a.x, b.z - a.z));
    int steps = std::max(1, int(std::ceil(len / (cellSize * 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        Vec3 p = a + (b - a) * (float(i) / float(steps));
        int cx, cz;
        if (!cellOf(p, cx, cz) || !walkable(cx, cz, layer)) return false;
    }
    return true;
}

std::vector<Vec3> NavSurface::findPath(const Vec3& from, const Vec3& to, bool aroundObstacles) const {
    const std::uint8_t layer = aroundObstacles ? kAroundObstacles : kGroundOnly;
    if (!baked()) const_cast<NavSurface*>(this)->bake();
    int sx, sz, gx, gz;
    cellOf(from, sx, sz);
    cellOf(to, gx, gz);
    sx = std::clamp(sx, 0, nx_ - 1);
    sz = std::clamp(sz, 0, nz_ - 1);
    gx = std::clamp(gx, 0, nx_ - 1);
    gz = std::clamp(gz, 0, nz_ - 1);
    bool goalExact = walkable(gx, gz, layer);
    if (!nearestWalkable(sx, sz, layer) || !nearestWalkable(gx, gz, layer)) return {};
    const size_t N = size_t(nx_) * size_t(nz_);
    if (stamp_.size() != N) {
        cost_.assign(N, 0);
        came_.assign(N, -1);
        stamp_.assign(N, 0);
        search_ = 0;
    }
    if (++search_ == 0) {  // the stamps wrapped: start them over
        std::fill(stamp_.begin(), stamp_.end(), 0);
        search_ = 1;
    }
    auto visit = [&](int i, float g, int from) {
        stamp_[size_t(i)] = search_;
        cost_[size_t(i)] = g;
        came_[size_t(i)] = from;
    };
    auto costOf = [&](int i) { return stamp_[size_t(i)] == search_ ? cost_[size_t(i)] : 1e30f; };
    // A min-heap on the kept vector.
    auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a > b; };
    open_.clear();
    auto push = [&](float f, int i) {
        open_.push_back({f, i});
        std::push_heap(open_.begin(), open_.end(), later);
    };
    int start = sz * nx_ + sx, goal = gz * nx_ + gx;
    // Octile distance, a thousandth over: on open floor many cells tie on cost, and this breaks the ties
    // towards the goal instead of widening the search (paths stay within a thousandth of the shortest).
    auto h = [&](int i) {
        float dx = float(std::abs(i % nx_ - gx)), dz = float(std::abs(i / nx_ - gz));
        return ((dx + dz) + (1.41421356f - 2) * std::min(dx, dz)) * 1.001f;
    };
    visit(start, 0, -1);
    push(h(start), start);
    int reached = -1;
    int closest = start;
    float closestH = h(start);
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        auto [f, cur] = open_.back();
        open_.pop_back();
        if (cur == goal) {
            reached = cur;
            break;
        }
        float gCur = costOf(cur);
        if (f - h(cur) > gCur + 1e-4f) continue;
        if (h(cur) < closestH) {
            closestH = h(cur);
            closest = cur;
        }
        int cx = cur % nx_, cz = cur / nx_;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                int x = cx + dx, z = cz + dz;
                if (!walkable(x, z, layer)) continue;
                if (dx && dz && (!walkable(cx + dx, cz, layer) || !walkable(cx, cz + dz, layer)))
                    continue;  // no corner cutting
                int n = z * nx_ + x;
                float ng = gCur + ((dx && dz) ? 1.41421356f : 1.0f);
                if (ng < costOf(n)) {
                    visit(n, ng, cur);
                    push(ng + h(n), n);
                }
            }
    }
    if (reached < 0) {
        reached = closest;
        goalExact = false;
    }
    std::vector<Vec3> cells;
    for (int c = reached; c >= 0; c = came_[size_t(c)]) cells.push_back(cellCenter(c % nx_, c / nx_, from.y));
    std::reverse(cells.begin(), cells.end());
    if (goalExact && reached == goal) cells.back() = Vec3(to.x, from.y, to.z);
    // String pulling: keep only the corners the straight walk needs.
    // Looking ahead at most kLookAhead cells: a winding path of thousands of cells would otherwise test
    // every later cell from every corner.
    constexpr size_t kLookAhead = 256;
    std::vector<Vec3> out;
    Vec3 anchor = from;
    size_t i = 0;
    while (i < cells.size()) {
        size_t j = std::min(cells.size() - 1, i + kLookAhead);
        while (j > i && !lineWalkable(anchor, cells[j], layer)) --j;
        out.push_back(cells[j]);
        anchor = cells[j];
        i = j + 1;
    }
    return out;
}

// ---------------------------------------------------------------- agent

void NavMeshAgent::SetDestination(const Vec3& d) {
    // Re-plan only when the goal moves noticeably: bots set it every frame.
    bool far = !hasDestination_ || glm::length(d - pathGoal_) > 0.25f;
    // Stored even without a new plan. The distance is measured from the goal last planned for, so
    // small moves add up: in steps of 0.1 the third one, at 0.3, triggers a plan.
    destination_ = d;
    hasDestination_ = true;
    if (far) repath();
}

void NavMeshAgent::Warp(const Vec3& p) {
    gameObject()->setPosition(p);
    // The old corners led on from the old place, so the plan must follow the move.
    if (hasDestination_) repath();
}

void NavMeshAgent::repath() {
    pathGoal_ = destination_;
    path_.clear();
    corner_ = 0;
    NavSurface* nav = world()->navSurface();
    Vec3 from = gameObject()->position();
    if (!nav) {
        path_.push_back(destination_);
        reachable_ = true;
        return;
    }
    path_ = nav->findPath(from, destination_);
    gridVersion_ = nav->version();
    reachable_ = !path_.empty() && glm::length(Vec2(path_.back().x - destination_.x,
                                                    path_.back().z - destination_.z)) < kReachTolerance;
}

// Adds up the legs from the present position through the corners still ahead, ignoring height:
// from the origin over (3, 0) to (3, 4) it is 3 + 4 = 7. An empty path also gives 0.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    Vec3 p = gameObject()->position();
    float d = 0;
    for (size_t i = corner_; i < path_.size(); ++i) {
        Vec3 q = path_[i];
        d += glm::length(Vec2(q.x - p.x, q.z - p.z));
        p = q;
    }
    return d;
}

void NavMeshAgent::step(float dt) {
    velocity_ = Vec3(0);
    if (!hasDestination_ || isStopped || dt <= 0) return;
    // A grid that changed since the plan (a table shown where the path crossed) is planned over again.
    if (NavSurface* nav = world()->navSurface(); nav && nav->baked() && nav->version() != gridVersion_)
        repath();
    Object* o = gameObject();
    // The final corner follows the destination, so a slowly moving target is tracked without re-planning.
    if (!path_.empty() && glm::length(destination_ - pathGoal_) <= 0.25f) {
        Vec3 last = path_.back();
        if (glm::length(Vec2(last.x - pathGoal_.x, last.z - pathGoal_.z)) < 1e-3f)
            path_.back() = Vec3(destination_.x, last.y, destination_.z);
    }
    float budget = speed * dt;
    Vec3 p = o->position();
    Vec3 start = p;
    while (budget > 0 && corner_ < path_.size()) {
        Vec3 target(path_[corner_].x, p.y, path_[corner_].z);
        Vec3 d = target - p;
        float len = glm::length(d);
        bool lastCorner = corner_ + 1 == path_.size();
        float stopAt = lastCorner ? stoppingDistance : 0.0f;
        if (len <= stopAt + 1e-5f) {
            if (lastCorner) break;
            ++corner_;
            continue;
        }
        float move = std::min(budget, len - stopAt);
        p += d / len * move;
        budget -= move;
        if (len - stopAt - move <= 1e-5f && !lastCorner) ++corner_;
    }
    o->setPosition(p);
    Vec3 moved = p - start;
    velocity_ = moved / dt;
    if (updateRotation && glm::length(Vec2(moved.x, moved.z)) > 1e-5f) {
        Quat want = lookRotation(Vec3(moved.x, 0, moved.z));
        Quat cur = o->rotation();
        float turn = angle(glm::normalize(glm::inverse(cur) * want)) * kRad2Deg;
        float maxTurn = angularSpeed * dt;
        o->setRotation(turn <= maxTurn || turn < 1e-3f ? want : slerp(cur, want, maxTurn / turn));
    }
}

// ---------------------------------------------------------------- obstacle

Aabb NavMeshObstacle::worldBounds() const {
    const Object* o = gameObject();
    Vec3 half = size * 0.5f;
    Aabb b{Vec3(1e30f), Vec3(-1e30f)};
    for (int k = 0; k < 8; ++k) {
        Vec3 corner =
            center + Vec3(k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z);
        Vec3 p = o->transformPoint(corner);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void NavMeshObstacle::OnEnable() {
    Aabb b = worldBounds();
    carvedMin_ = b.min;
    carvedMax_ = b.max;
    carved_ = true;
    if (world()->tearingDown()) return;
    if (NavSurface* nav = world()->navSurface()) nav->refreshArea(b);
}

void NavMeshObstacle::OnDisable() {
    if (!carved_) return;
    carved_ = false;
    if (world()->tearingDown()) return;
    Aabb b = worldBounds();
    b.min = glm::min(b.min, carvedMin_);
    b.max = glm::max(b.max, carvedMax_);
    if (NavSurface* nav = world()->navSurface()) nav->refreshArea(b, this);
}

void NavMeshObstacle::reflect(FieldIO& io) {
    io("center", center, {-limits::kMaxColliderSize, limits::kMaxColliderSize});
    io("size", size, {0, limits::kMaxColliderSize});
}

void NavMeshAgent::reflect(FieldIO& io) {
    io("speed", speed, {0, 1000})("angularSpeed", angularSpeed, {0, 100000})("stoppingDistance",
                                                                             stoppingDistance, {0, 1000});
    io("updateRotation", updateRotation)("isStopped", isStopped);
    // The destination is put out but not read back, and goes through copies, so io cannot change
    // the agent's plan here.
    if (!io.reading()) {
        Vec3 d = destination_;
        bool reachable = destinationReachable();
        io("destination", d)("destinationReachable", reachable);
    }
}

}  // namespace eng
