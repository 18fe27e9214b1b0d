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

void Collider::reflect(FieldIO& io) { io("isTrigger", isTrigger)("center", center); }
void BoxCollider::reflect(FieldIO& io) {
    Collider::reflect(io);
    io("size", size);
}
void SphereCollider::reflect(FieldIO& io) {
    Collider::reflect(io);
    io("radius", radius);
}

bool Collider::refreshShape() const {
    const Object* o = gameObject();
    std::uint32_t v = o->transformVersion();
    Vec4 fields = shapeFields();
    if (shapeValid_ && v == shapeVersion_ && fields == shapeFields_ && center == shapeCenter_ &&
        isTrigger == shapeTrigger_)
        return false;
    computeShape(shape_);
    shapeVersion_ = v;
    shapeFields_ = fields;
    shapeCenter_ = center;
    shapeTrigger_ = isTrigger;
    shapeValid_ = true;
    return true;
}

const WorldShape& Collider::worldShape() const {
    refreshShape();
    return shape_;
}

void BoxCollider::computeShape(WorldShape& out) const {
    const Mat4& m = gameObject()->localToWorld();
    out.center = Vec3(m * Vec4(center, 1));
    out.radius = 0;
    Vec3 e(0);
    for (int a = 0; a < 3; ++a) {
        Vec3 col = Vec3(m[a]);
        float len = glm::length(col);
        out.axis[a] = len > 1e-12f ? col / len : Vec3(a == 0, a == 1, a == 2);
        out.half[a] = std::fabs(size[a]) * 0.5f * len;
        // Extent of the oriented box along each world axis.
        e += glm::abs(col * (size[a] * 0.5f));
    }
    out.bounds = {out.center - e, out.center + e};
}

void SphereCollider::computeShape(WorldShape& out) const {
    const Object* o = gameObject();
    Vec3 s = glm::abs(o->lossyScale());
    out.center = o->transformPoint(center);
    out.radius = std::fabs(radius) * std::max(s.x, std::max(s.y, s.z));
    if (!(out.radius > 0)) out.radius = 1e-6f;  // a point still overlaps what contains it
    out.half = Vec3(out.radius);
    out.bounds = {out.center - Vec3(out.radius), out.center + Vec3(out.radius)};
}

namespace {

// The point of the box nearest to p.
Vec3 closestOnBox(const WorldShape& b, const Vec3& p) {
    Vec3 d = p - b.center, q = b.center;
    for (int a = 0; a < 3; ++a) q += b.axis[a] * std::clamp(glm::dot(d, b.axis[a]), -b.half[a], b.half[a]);
    return q;
}

bool boxesOverlap(const WorldShape& A, const WorldShape& B) {
    // Separating axes: three face normals each, and the nine edge cross products.
    constexpr float kEps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axis[i], B.axis[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    Vec3 d = B.center - A.center;
    float t[3] = {glm::dot(d, A.axis[0]), glm::dot(d, A.axis[1]), glm::dot(d, A.axis[2])};
    const Vec3& a = A.half;
    const Vec3& b = B.half;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > a[i] + b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j] + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (!a.bounds.overlaps(b.bounds)) return false;
    if (a.sphere() && b.sphere()) {
        float r = a.radius + b.radius;
        Vec3 d = a.center - b.center;
        return glm::dot(d, d) <= r * r;
    }
    if (a.sphere() || b.sphere()) {
        const WorldShape& s = a.sphere() ? a : b;
        const WorldShape& box = a.sphere() ? b : a;
        Vec3 d = closestOnBox(box, s.center) - s.center;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    return boxesOverlap(a, b);
}

bool BoxCollider::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                          Vec3& normal) const {
    const Mat4& m = gameObject()->localToWorld();
    const Mat4& inv = gameObject()->worldToLocal();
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

bool SphereCollider::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                             Vec3& normal) const {
    const WorldShape& s = worldShape();
    Vec3 oc = origin - s.center;
    float b = glm::dot(oc, dir);
    float c = glm::dot(oc, oc) - s.radius * s.radius;
    if (c <= 0) {  // starting inside
        distance = 0;
        normal = -dir;
        return true;
    }
    float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = t;
    normal = glm::normalize(origin + dir * t - s.center);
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

void World::gridRemove(Collider* c) {
    TriggerGrid& g = *triggerGrid_;
    if (!c->inGrid_) return;
    c->inGrid_ = false;
    if (c->big_) {
        std::erase(g.big, c);
        return;
    }
    for (int x = c->x0_; x <= c->x1_; ++x)
        for (int z = c->z0_; z <= c->z1_; ++z) {
            auto it = g.cells.find(TriggerGrid::cellKey(x, z));
            if (it == g.cells.end()) continue;
            std::erase(it->second, c);
            if (it->second.empty()) g.cells.erase(it);
        }
}

void World::gridInsert(Collider* c) {
    TriggerGrid& g = *triggerGrid_;
    const Aabb& b = c->shape_.bounds;
    auto cell = [](float v) {
        float f = std::floor(v / TriggerGrid::kCell);
        // Bounds far out or not finite land in the outermost cells rather than overflowing.
        return int(std::clamp(f == f ? f : 0.0f, -1.0e9f, 1.0e9f));
    };
    c->x0_ = cell(b.min.x), c->x1_ = cell(b.max.x);
    c->z0_ = cell(b.min.z), c->z1_ = cell(b.max.z);
    c->big_ = (std::int64_t(c->x1_) - c->x0_ + 1) * (std::int64_t(c->z1_) - c->z0_ + 1) > TriggerGrid::kMaxCells;
    c->inGrid_ = true;
    if (c->big_) {
        g.big.push_back(c);
        return;
    }
    for (int x = c->x0_; x <= c->x1_; ++x)
        for (int z = c->z0_; z <= c->z1_; ++z) g.cells[TriggerGrid::cellKey(x, z)].push_back(c);
}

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
    // Only colliders that moved, changed or (re)appeared this frame are tested again; the overlaps of two
    // that both stayed put carry over from the last frame.
    TriggerGrid& g = *triggerGrid_;
    auto& moved = g.moved;
    moved.clear();
    bool anyLeft = false;
    for (Collider* c : colliders_) {
        if (!c->isActiveAndEnabled()) {
            if (c->inGrid_) {
                gridRemove(c);
                anyLeft = true;
            }
            continue;
        }
        bool changed = c->refreshShape();
        if (!changed && c->inGrid_) continue;
        gridRemove(c);
        gridInsert(c);
        c->movedFrame_ = frame_;
        moved.push_back(c);
    }
    if (moved.empty() && !anyLeft) return;

    auto& found = g.found;
    found.clear();
    auto test = [&](Collider* a, Collider* b) {
        if (!a->isTrigger && !b->isTrigger) return;
        if (a->gameObject() == b->gameObject()) return;
        if (shapesOverlap(a->shape_, b->shape_)) found.push_back(TriggerGrid::makePair(a, b));
    };
    // A pair of moved colliders is tested by the one with the lower id only.
    auto skip = [&](Collider* self, Collider* other) {
        return other == self || (other->movedFrame_ == frame_ && other->colliderId() < self->colliderId());
    };
    for (Collider* m : moved) {
        if (m->big_) {
            for (Collider* o : colliders_)
                if (o->inGrid_ && !skip(m, o)) test(m, o);
            continue;
        }
        for (int x = m->x0_; x <= m->x1_; ++x)
            for (int z = m->z0_; z <= m->z1_; ++z) {
                auto it = g.cells.find(TriggerGrid::cellKey(x, z));
                if (it == g.cells.end()) continue;
                for (Collider* o : it->second) {
                    // Sharing several cells: tested in the first one they share only.
                    if (x != std::max(m->x0_, o->x0_) || z != std::max(m->z0_, o->z0_) || skip(m, o)) continue;
                    test(m, o);
                }
            }
        for (Collider* o : g.big)
            if (!skip(m, o)) test(m, o);
    }
    std::sort(found.begin(), found.end());

    // Carried over: pairs where neither side moved or left.
    auto& now = g.now;
    now.clear();
    auto stays = [&](const Collider* c) { return c->inGrid_ && c->movedFrame_ != frame_; };
    for (const auto& p : g.pairs)
        if (stays(p.a) && stays(p.b)) now.push_back(p);
    size_t kept = now.size();
    now.insert(now.end(), found.begin(), found.end());
    std::inplace_merge(now.begin(), now.begin() + std::ptrdiff_t(kept), now.end());

    auto& exits = g.exits;
    auto& enters = g.enters;
    exits.clear();
    enters.clear();
    std::set_difference(g.pairs.begin(), g.pairs.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), g.pairs.begin(), g.pairs.end(), std::back_inserter(enters));
    g.pairs.swap(now);
    // Hooks may destroy colliders: the exit of a pair already ended by that is not delivered twice.
    auto deliver = [&](const TriggerGrid::Pair& p, bool enter) {
        auto a = colliderById_.find(p.key >> 32);
        auto b = colliderById_.find(std::uint32_t(p.key));
        if (a == colliderById_.end() || b == colliderById_.end()) return;
        if (!p.a->gameObject()->destroyed()) deliverTrigger(p.a, p.b, enter);
        if (!p.b->gameObject()->destroyed()) deliverTrigger(p.b, p.a, enter);
    };
    for (const auto& p : exits) deliver(p, false);
    for (const auto& p : enters) deliver(p, true);
}

}  // namespace eng
