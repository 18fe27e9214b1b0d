#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Reflect.h"
#include "engine/TriggerGrid.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider);
ENG_REGISTER_COMPONENT(RigidBody);

namespace {
std::uint32_t g_colliderIds = 0;
}

void Collider::Awake() {
    if (!registered_) {
        id_ = ++g_colliderIds;
        world()->registerCollider(this);
        registered_ = true;
    }
}

void Collider::OnDestroy() {}

void Collider::reflect(FieldIO& io) { io("isTrigger", isTrigger)("center", center)("size", size); }

Aabb Collider::worldBounds() const {
    const Object* o = gameObject();
    Mat4 m = o->localToWorld();
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 h = size * 0.5f;
    // Extent of the oriented box along each world axis.
    Vec3 e(0);
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 col = Vec3(m[axis]) * h[axis];
        e += glm::abs(col);
    }
    return {c - e, c + e};
}

bool Collider::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                       Vec3& normal) const {
    Mat4 m = gameObject()->localToWorld();
    Mat4 inv = glm::inverse(m);
    Vec3 o = Vec3(inv * Vec4(origin, 1)) - center;
    Vec3 d = Vec3(inv * Vec4(dir, 0));
    Vec3 h = size * 0.5f;
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int hitAxis = -1;
    float hitSign = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < -h[a] || o[a] > h[a]) return false;
            continue;
        }
        float t1 = (-h[a] - o[a]) / d[a];
        float t2 = (h[a] - o[a]) / d[a];
        float sign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            hitAxis = a;
            hitSign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // Local t equals world distance because d is the world unit direction mapped through the inverse.
    float t = tmin >= 0 ? tmin : 0;
    if (tmax < 0) return false;
    Vec3 localHit = o + d * t;
    Vec3 worldHit = Vec3(m * Vec4(localHit + center, 1));
    float dist = glm::length(worldHit - origin);
    if (dist > maxDistance) return false;
    distance = dist;
    Vec3 n(0);
    if (hitAxis >= 0 && tmin >= 0) n[hitAxis] = hitSign;
    normal = glm::length(n) > 0 ? glm::normalize(Vec3(glm::transpose(inv) * Vec4(n, 0))) : -dir;
    return true;
}

void RigidBody::AddForce(const Vec3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * mass;
            break;
        case ForceMode::Impulse:
            velocity += f / mass;
            break;
        case ForceMode::VelocityChange:
            velocity += f;
            break;
    }
}

void RigidBody::integrate(float dt, const Vec3& g) {
    if (isKinematic) {
        force_ = Vec3(0);
        return;
    }
    Vec3 a = force_ / (mass > 0 ? mass : 1.0f);
    if (useGravity) a += g;
    velocity += a * dt;
    if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * dt);
    force_ = Vec3(0);
    gameObject()->translate(velocity * dt);
}

void RigidBody::reflect(FieldIO& io) {
    io("mass", mass)("useGravity", useGravity)("isKinematic", isKinematic)("drag", drag)("velocity",
                                                                                         velocity);
}

// ---------------------------------------------------------------- world physics

void World::registerCollider(Collider* c) {
    colliders_.push_back(c);
    colliderById_[c->colliderId()] = c;
}

void World::unregisterCollider(Collider* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it == colliders_.end()) return;
    colliders_.erase(it);
    // Its overlaps end now: the other side hears the exit while this one still exists.
    std::uint32_t id = c->colliderId();
    std::vector<std::uint64_t> keep;
    for (auto p : pairs_) {
        std::uint32_t a = std::uint32_t(p >> 32), b = std::uint32_t(p);
        if (a != id && b != id) {
            keep.push_back(p);
            continue;
        }
        auto other = colliderById_.find(a == id ? b : a);
        if (other != colliderById_.end() && !other->second->gameObject()->destroyed())
            deliverTrigger(other->second, c, false);
    }
    pairs_.swap(keep);
    colliderById_.erase(id);
}

bool World::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                    std::uint32_t layerMask) const {
    float len = glm::length(direction);
    if (len < 1e-9f) return false;
    Vec3 dir = direction / len;
    bool any = false;
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (c->isTrigger || !c->isActiveAndEnabled()) continue;
        int layer = c->gameObject()->layer;
        if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
        float d;
        Vec3 n;
        if (c->raycast(origin, dir, best, d, n) && (!any || d < best)) {
            any = true;
            best = d;
            hit.distance = d;
            hit.point = origin + dir * d;
            hit.normal = n;
            hit.collider = c;
        }
    }
    return any;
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
    // Broad phase on a uniform grid: trigger volumes are hashed into the cells they cover, every collider
    // looks up the cells it covers. Colliders that span very many cells (a floor) are tested against all
    // triggers directly. Linear in the number of colliders apart from sorting the overlapping pairs.
    constexpr float kCell = 4.0f;
    constexpr int kMaxCells = 64;
    using Entry = TriggerGrid::Entry;
    TriggerGrid& g = *triggerGrid_;
    auto& all = g.all;
    all.clear();
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled() || c->gameObject()->destroyed()) continue;
        Aabb b = c->worldBounds();
        int x0 = int(std::floor(b.min.x / kCell)), x1 = int(std::floor(b.max.x / kCell));
        int z0 = int(std::floor(b.min.z / kCell)), z1 = int(std::floor(b.max.z / kCell));
        bool big = (std::int64_t(x1 - x0 + 1) * (z1 - z0 + 1)) > kMaxCells;
        all.push_back({c, b, x0, z0, x1, z1, big, c->isTrigger});
    }
    auto key = [](int x, int z) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z); };
    g.cellKey.clear();
    g.cellEntry.clear();
    g.bigTriggers.clear();
    for (int i = 0; i < int(all.size()); ++i) {
        const Entry& e = all[size_t(i)];
        if (!e.trigger) continue;
        if (e.big) {
            g.bigTriggers.push_back(i);
            continue;
        }
        for (int x = e.x0; x <= e.x1; ++x)
            for (int z = e.z0; z <= e.z1; ++z) {
                g.cellKey.push_back(key(x, z));
                g.cellEntry.push_back(i);
            }
    }
    int bits = 4;
    while ((size_t(1) << bits) < g.cellKey.size() * 2) ++bits;
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    auto slot = [&](std::uint64_t k) { return size_t((k * 0x9E3779B97F4A7C15ull) >> (64 - bits)) & mask; };
    g.heads.assign(size_t(1) << bits, -1);
    g.cellNext.resize(g.cellKey.size());
    for (int j = 0; j < int(g.cellKey.size()); ++j) {
        size_t h = slot(g.cellKey[size_t(j)]);
        g.cellNext[size_t(j)] = g.heads[h];
        g.heads[h] = j;
    }
    auto& now = g.now;
    now.clear();
    auto addPair = [&](const Entry& a, const Entry& b) {
        if (a.c == b.c || a.c->gameObject() == b.c->gameObject()) return;
        if (!a.b.overlaps(b.b)) return;
        std::uint32_t ia = a.c->colliderId(), ib = b.c->colliderId();
        now.push_back(ia < ib ? (std::uint64_t(ia) << 32 | ib) : (std::uint64_t(ib) << 32 | ia));
    };
    for (int i = 0; i < int(all.size()); ++i) {
        const Entry& e = all[size_t(i)];
        if (e.big) {
            for (int j : g.cellEntry) addPair(all[size_t(j)], e);
        } else {
            for (int x = e.x0; x <= e.x1; ++x)
                for (int z = e.z0; z <= e.z1; ++z) {
                    std::uint64_t k = key(x, z);
                    for (int j = g.heads[slot(k)]; j >= 0; j = g.cellNext[size_t(j)])
                        if (g.cellKey[size_t(j)] == k) addPair(all[size_t(g.cellEntry[size_t(j)])], e);
                }
        }
        for (int t : g.bigTriggers) addPair(all[size_t(t)], e);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    auto& exits = g.exits;
    auto& enters = g.enters;
    exits.clear();
    enters.clear();
    std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(), std::back_inserter(enters));
    pairs_.swap(now);
    auto deliver = [&](std::uint64_t p, bool enter) {
        auto a = colliderById_.find(std::uint32_t(p >> 32));
        auto b = colliderById_.find(std::uint32_t(p));
        if (a == colliderById_.end() || b == colliderById_.end()) return;
        Collider* ca = a->second;
        Collider* cb = b->second;
        if (!ca->gameObject()->destroyed()) deliverTrigger(ca, cb, enter);
        if (!cb->gameObject()->destroyed()) deliverTrigger(cb, ca, enter);
    };
    for (auto p : exits) deliver(p, false);
    for (auto p : enters) deliver(p, true);
}

}  // namespace eng
