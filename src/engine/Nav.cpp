#include "engine/Nav.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(NavSurface);
ENG_REGISTER_COMPONENT(NavMeshAgent);

void NavSurface::Start() {
    if (!baked()) bake();
}

void NavSurface::reflect(FieldIO& io) {
    LayerMask m{walkableMask};
    io("min", min)("max", max)("cellSize", cellSize)("agentRadius", agentRadius)("walkableMask", m)(
        "probeHeight", probeHeight);
    walkableMask = m.value;
}

void NavSurface::bake() {
    if (cellSize <= 0.01f) cellSize = 0.01f;
    nx_ = std::max(1, int(std::ceil((max.x - min.x) / cellSize)));
    nz_ = std::max(1, int(std::ceil((max.y - min.y) / cellSize)));
    std::vector<std::uint8_t> ground(size_t(nx_) * size_t(nz_), 0);
    World* w = world();
    for (int z = 0; z < nz_; ++z)
        for (int x = 0; x < nx_; ++x) {
            Vec3 c = cellCenter(x, z, probeHeight);
            RaycastHit hit;
            if (w->Raycast(c, Vec3(0, -1, 0), hit, probeHeight * 2))
                ground[size_t(z) * nx_ + x] = ((walkableMask >> hit.object()->layer) & 1u) ? 1 : 0;
        }
    // Keep the agent's radius away from anything that is not walkable.
    int r = int(std::ceil(agentRadius / cellSize));
    grid_.assign(ground.size(), 0);
    for (int z = 0; z < nz_; ++z)
        for (int x = 0; x < nx_; ++x) {
            bool ok = ground[size_t(z) * nx_ + x] != 0;
            for (int dz = -r; ok && dz <= r; ++dz)
                for (int dx = -r; ok && dx <= r; ++dx) {
                    if (dx * dx + dz * dz > r * r) continue;
                    int xx = x + dx, zz = z + dz;
                    if (xx < 0 || zz < 0 || xx >= nx_ || zz >= nz_) continue;
                    if (!ground[size_t(zz) * nx_ + xx]) ok = false;
                }
            grid_[size_t(z) * nx_ + x] = ok ? 1 : 0;
        }
}

bool NavSurface::walkable(int cx, int cz) const {
    if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) return false;
    return grid_[size_t(cz) * nx_ + cx] != 0;
}

bool NavSurface::cellOf(const Vec3& p, int& cx, int& cz) const {
    cx = int(std::floor((p.x - min.x) / cellSize));
    cz = int(std::floor((p.z - min.y) / cellSize));
    return cx >= 0 && cz >= 0 && cx < nx_ && cz < nz_;
}

Vec3 NavSurface::cellCenter(int cx, int cz, float y) const {
    return {min.x + (float(cx) + 0.5f) * cellSize, y, min.y + (float(cz) + 0.5f) * cellSize};
}

bool NavSurface::nearestWalkable(int& cx, int& cz) const {
    if (walkable(cx, cz)) return true;
    int maxR = std::max(nx_, nz_);
    for (int r = 1; r < maxR; ++r) {
        int best = -1;
        float bestD = 1e30f;
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::abs(dx) != r && std::abs(dz) != r) continue;
                if (!walkable(cx + dx, cz + dz)) continue;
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

bool NavSurface::lineWalkable(const Vec3& a, const Vec3& b) const {
    float len = glm::length(Vec2(b.x - a.x, b.z - a.z));
    int steps = std::max(1, int(std::ceil(len / (cellSize * 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        Vec3 p = a + (b - a) * (float(i) / float(steps));
        int cx, cz;
        if (!cellOf(p, cx, cz) || !walkable(cx, cz)) return false;
    }
    return true;
}

std::vector<Vec3> NavSurface::findPath(const Vec3& from, const Vec3& to) const {
    if (!baked()) const_cast<NavSurface*>(this)->bake();
    int sx, sz, gx, gz;
    cellOf(from, sx, sz);
    cellOf(to, gx, gz);
    sx = std::clamp(sx, 0, nx_ - 1);
    sz = std::clamp(sz, 0, nz_ - 1);
    gx = std::clamp(gx, 0, nx_ - 1);
    gz = std::clamp(gz, 0, nz_ - 1);
    bool goalExact = walkable(gx, gz);
    if (!nearestWalkable(sx, sz) || !nearestWalkable(gx, gz)) return {};
    const int N = nx_ * nz_;
    std::vector<float> g(size_t(N), 1e30f);
    std::vector<int> came(size_t(N), -1);
    using Node = std::pair<float, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> open;
    int start = sz * nx_ + sx, goal = gz * nx_ + gx;
    auto h = [&](int i) {
        float dx = float(std::abs(i % nx_ - gx)), dz = float(std::abs(i / nx_ - gz));
        return (dx + dz) + (1.41421356f - 2) * std::min(dx, dz);
    };
    g[size_t(start)] = 0;
    open.push({h(start), start});
    int reached = -1;
    int closest = start;
    float closestH = h(start);
    while (!open.empty()) {
        auto [f, cur] = open.top();
        open.pop();
        if (cur == goal) {
            reached = cur;
            break;
        }
        if (f - h(cur) > g[size_t(cur)] + 1e-4f) continue;
        if (h(cur) < closestH) {
            closestH = h(cur);
            closest = cur;
        }
        int cx = cur % nx_, cz = cur / nx_;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                int x = cx + dx, z = cz + dz;
                if (!walkable(x, z)) continue;
                if (dx && dz && (!walkable(cx + dx, cz) || !walkable(cx, cz + dz)))
                    continue;  // no corner cutting
                int n = z * nx_ + x;
                float ng = g[size_t(cur)] + ((dx && dz) ? 1.41421356f : 1.0f);
                if (ng < g[size_t(n)]) {
                    g[size_t(n)] = ng;
                    came[size_t(n)] = cur;
                    open.push({ng + h(n), n});
                }
            }
    }
    if (reached < 0) {
        reached = closest;
        goalExact = false;
    }
    std::vector<Vec3> cells;
    for (int c = reached; c >= 0; c = came[size_t(c)]) cells.push_back(cellCenter(c % nx_, c / nx_, from.y));
    std::reverse(cells.begin(), cells.end());
    if (goalExact && reached == goal) cells.back() = Vec3(to.x, from.y, to.z);
    // String pulling: keep only the corners the straight walk needs.
    std::vector<Vec3> out;
    Vec3 anchor = from;
    size_t i = 0;
    while (i < cells.size()) {
        size_t j = cells.size() - 1;
        while (j > i && !lineWalkable(anchor, cells[j])) --j;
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
    destination_ = d;
    hasDestination_ = true;
    if (far) repath();
}

void NavMeshAgent::Warp(const Vec3& p) {
    gameObject()->setPosition(p);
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
        return;
    }
    path_ = nav->findPath(from, destination_);
}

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

void NavMeshAgent::reflect(FieldIO& io) {
    io("speed", speed)("angularSpeed", angularSpeed)("stoppingDistance", stoppingDistance)(
        "updateRotation", updateRotation)("isStopped", isStopped);
    if (!io.reading()) {
        Vec3 d = destination_;
        io("destination", d);
    }
}

}  // namespace eng
