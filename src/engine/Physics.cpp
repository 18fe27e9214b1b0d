/*
 * Turns collider fields and object transforms into cached world shapes, tests those shapes for
 * overlap, casts rays against them and integrates rigid bodies. A shape is checked for staleness
 * whenever it is asked for: refreshShape compares the transform version and the fields, and
 * remakeShape runs only on a difference. World::Raycast filters the registered colliders by layer
 * and bounds before the exact test of each kind of shape. Bodies and colliders meet only through
 * the object's transform: integrate moves the object, and the next request for a shape notices.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Limits.h"
#include "engine/Nav.h"
#include "engine/Reflect.h"
#include "engine/TriggerGrid.h"
#include "engine/World.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider);
ENG_REGISTER_COMPONENT(RigidBody);

namespace {
// Raised before use, so ids start at 1 and 0 means a collider that has not been through Awake.
std::uint32_t g_colliderIds = 0;

// m * (p, 1) with glm's operations in glm's order, so that it rounds alike, without the call.
inline Vec3 colliderPoint(const Mat4& m, const Vec3& p) {
    Vec3 a = Vec3(m[0]) * p.x + Vec3(m[1]) * p.y;
    Vec3 b = Vec3(m[2]) * p.z + Vec3(m[3]);
    return a + b;
}
}  // namespace

void Collider::Awake() {
    if (!registered_) {
        id_ = ++g_colliderIds;
        world()->registerCollider(this);
        registered_ = true;
    }
}

void Collider::OnEnable() { navChanged(false); }
void Collider::OnDisable() { navChanged(true); }

// Asks for a new look at the area under this collider only if it can matter: a baked surface that
// follows changes, a layer in either of its masks, and no agent on the same object. The layer
// range is tested first because shifting a 32-bit mask by more than 31 is undefined.
void Collider::navChanged(bool leaving) {
    World* w = world();
    if (isTrigger || w->tearingDown()) return;
    Object* o = gameObject();
    if (o->layer < 0 || o->layer > 31) return;
    NavSurface* nav = w->navSurface();
    if (!nav || !nav->followChanges || !nav->baked()) return;
    if (!(((nav->walkableMask | nav->obstacleMask) >> o->layer) & 1u) || o->GetComponent<NavMeshAgent>())
        return;
    nav->refreshArea(worldBounds(), leaving ? this : nullptr);
}

void Collider::OnDestroy() {}

void Collider::reflect(FieldIO& io) {
    io("isTrigger", isTrigger)("center", center, {-limits::kMaxColliderSize, limits::kMaxColliderSize});
}
void BoxCollider::reflect(FieldIO& io) {
    Collider::reflect(io);
    io("size", size, {0, limits::kMaxColliderSize});
}
void SphereCollider::reflect(FieldIO& io) {
    Collider::reflect(io);
    io("radius", radius, {0, limits::kMaxColliderSize / 2});
}

// The qualified calls bypass virtual dispatch, so shapeKind_ decides which computeShape runs. A
// class derived from BoxCollider or SphereCollider with its own computeShape would have to set
// shapeKind_ back to other for it to be called from here.
void Collider::remakeShape(std::uint32_t v, const Vec4& fields) const {
    const auto* box = shapeKind_ == ShapeKind::box ? static_cast<const BoxCollider*>(this) : nullptr;
    const auto* sphere = shapeKind_ == ShapeKind::sphere ? static_cast<const SphereCollider*>(this) : nullptr;
    if (box)
        box->BoxCollider::computeShape(shape_);
    else if (sphere)
        sphere->SphereCollider::computeShape(shape_);
    else
        computeShape(shape_);
    if (proxy_ >= 0 && grid_) grid_->proxies[size_t(proxy_)].bounds = shape_.bounds;
    shapeVersion_ = v;
    shapeFields_ = fields;
    shapeCenter_ = center;
    shapeTrigger_ = isTrigger;
    shapeValid_ = true;
}

const WorldShape& Collider::worldShape() const {
    refreshShape();
    return shape_;
}

// Always into the collider's own shape_, which keeps the axes and half extents of the last basis.
void BoxCollider::computeShape(WorldShape& out) const {
    const Object* o = gameObject();
    const Mat4& m = o->localToWorld();
    // The centre and the bounds from a local: read back from the shape just written, the centre's floats
    // would wait for their stores.
    const Vec3 at = colliderPoint(m, center);
    out.center = at;
    // Zero is what makes sphere() read this shape as a box.
    out.radius = 0;
    // The same columns as last time, for certain, without comparing them.
    if (basisValid_ && o->basisSerial() == basisSerial_ &&
        std::memcmp(&size, &basisSize_, sizeof size) == 0) {
        out.bounds = {at - extent_, at + extent_};
        return;
    }
    const Vec3 cols[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    // A new serial does not prove new columns: a child whose parent merely moved has its matrix
    // made again, often with the same turn and scale.
    if (!basisValid_ || std::memcmp(cols, basis_, sizeof cols) != 0 ||
        std::memcmp(&size, &basisSize_, sizeof size) != 0) {
        // For a 2 x 2 x 2 cube turned 45 degrees about y, two columns each add 0.707 along x, so
        // the extent there is 1.414, while along y it stays 1.
        Vec3 e(0);
        for (int a = 0; a < 3; ++a) {
            const Vec3& col = cols[a];
            float len = glm::length(col);
            // A column scaled to almost nothing has no usable direction; a world axis stands in,
            // and the half extent below comes out near zero.
            out.axis[a] = len > 1e-12f ? col / len : Vec3(a == 0, a == 1, a == 2);
            out.half[a] = std::fabs(size[a]) * 0.5f * len;
            // Extent of the oriented box along each world axis.
            e += glm::abs(col * (size[a] * 0.5f));
        }
        std::memcpy(basis_, cols, sizeof cols);
        basisSize_ = size;
        extent_ = e;
        basisValid_ = true;
    }
    // Recorded even when the columns matched, so that the next plain move leaves by the early
    // return.
    basisSerial_ = o->basisSerial();
    out.bounds = {at - extent_, at + extent_};
}

// Always into the collider's own shape_, which keeps the radius of the last scale.
void SphereCollider::computeShape(WorldShape& out) const {
    const Object* o = gameObject();
    out.center = colliderPoint(o->localToWorld(), center);
    // The world scale is made again only with the matrix's columns, which would change the serial.
    if (!madeValid_ || o->basisSerial() != madeSerial_ ||
        std::memcmp(&radius, &madeRadius_, sizeof radius) != 0) {
        Vec3 s = glm::abs(o->lossyScale());
        // A radius of 0.5 under scale (1, -3, 2) gives 1.5: signs are dropped and the largest
        // scale wins.
        out.radius = std::fabs(radius) * std::max(s.x, std::max(s.y, s.z));
        // A radius of zero would make sphere() take the shape for a box. The negated comparison
        // also replaces NaN.
        if (!(out.radius > 0)) out.radius = 1e-6f;  // a point still overlaps what contains it
        out.half = Vec3(out.radius);
        madeRadius_ = radius;
        madeSerial_ = o->basisSerial();
        madeValid_ = true;
    }
    out.bounds = {out.center - Vec3(out.radius), out.center + Vec3(out.radius)};
}

namespace {

// The point of the box nearest to p.
Vec3 closestOnBox(const WorldShape& b, const Vec3& p) {
    Vec3 d = p - b.center, q = b.center;
    // Each offset along an axis is cut to the half extent: 3 on an axis with half extent 1 becomes
    // 1. A point inside is not cut at all and comes back as itself, at distance zero.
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
            // Parallel edges give a cross product of almost no length, where rounding alone could
            // report a gap; the margin leans such cases towards overlap.
            AbsR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    Vec3 d = B.center - A.center;
    // The centre offset in A's frame, as R holds B's axes in that frame; the tests below need
    // nothing else in world terms.
    float t[3] = {glm::dot(d, A.axis[0]), glm::dot(d, A.axis[1]), glm::dot(d, A.axis[2])};
    const Vec3& a = A.half;
    const Vec3& b = B.half;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > a[i] + b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j] + b[j]) return false;
    }
    // The crossed axes are not normalised. Both sides of the comparison carry the same length
    // factor, so the answer is unaffected.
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
        // Compared as squares, which spares a root; shapes that just touch count as overlapping.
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

// Takes the ray into the object's local space, where the box is aligned with the axes, and
// intersects the three slabs there. The direction is left unnormalised after the mapping, so scale
// does not distort t.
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
        // Parallel to this pair of faces: the ray misses if it starts outside them, and otherwise
        // they set no limit.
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
        // The latest entry over the slabs is the hit, and its axis gives the face. With half
        // extent 1, origin x at -5 and direction +x, t1 is 4, t2 is 6 and the normal is -x.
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
    // The box lies wholly behind the origin.
    if (tmax < 0) return false;
    Vec3 localHit = o + d * t;
    Vec3 worldHit = Vec3(m * Vec4(localHit + center, 1));
    float dist = glm::length(worldHit - origin);
    if (dist > maxDistance) return false;
    distance = dist;
    Vec3 n(0);
    if (hitAxis >= 0 && tmin >= 0) n[hitAxis] = hitSign;
    // The inverse transpose keeps the normal perpendicular to the face under uneven scale. A ray
    // starting inside has no entry face and gets the reversed direction instead.
    normal = glm::length(n) > 0 ? glm::normalize(Vec3(glm::transpose(inv) * Vec4(n, 0))) : -dir;
    return true;
}

bool SphereCollider::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                             Vec3& normal) const {
    const WorldShape& s = worldShape();
    Vec3 oc = origin - s.center;
    // Solves t*t + 2*b*t + c = 0, which holds only for a unit dir. From 5 units away, aimed at the
    // centre of a sphere of radius 1, b is -5, c is 24, disc is 1 and t is 4.
    float b = glm::dot(oc, dir);
    float c = glm::dot(oc, oc) - s.radius * s.radius;
    if (c <= 0) {  // starting inside
        distance = 0;
        normal = -dir;
        return true;
    }
    float disc = b * b - c;
    // The origin is outside by now, so a positive b means the sphere is behind it.
    if (b > 0 || disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = t;
    normal = glm::normalize(origin + dir * t - s.center);
    return true;
}

// Force and Acceleration gather in force_ until the next integrate, while Impulse and
// VelocityChange alter the velocity at once. Acceleration is multiplied by mass here because
// integrate divides by it.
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
        // Dropped, so that forces added while kinematic do not all act at once when the body is
        // released.
        force_ = Vec3(0);
        return;
    }
    Vec3 a = force_ / (mass > 0 ? mass : 1.0f);
    if (useGravity) a += g;
    velocity += a * dt;
    // The floor at zero stops strong drag from reversing the motion: drag 100 with dt 0.02 would
    // otherwise give a factor of -1.
    if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * dt);
    force_ = Vec3(0);
    gameObject()->translate(velocity * dt);
}

void RigidBody::reflect(FieldIO& io) {
    io("mass", mass, {0.001, 1e6})("useGravity", useGravity)("isKinematic", isKinematic)("drag", drag,
                                                                                         {0, 1000});
    io("velocity", velocity);
}

// ---------------------------------------------------------------- world physics

void World::registerCollider(Collider* c) {
    // The pointer is stored without ownership, and the id must already be assigned, as Awake does.
    colliders_.push_back(c);
    colliderById_[c->colliderId()] = c;
}

// Finds the nearest hit by letting best shrink from maxDistance, which tightens both the bounds
// test and the exact test for the colliders that follow. On a miss, hit is left untouched.
bool World::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                    std::uint32_t layerMask) const {
    float len = glm::length(direction);
    if (len < 1e-9f) return false;
    Vec3 dir = direction / len;
    bool any = false;
    float best = maxDistance;
    // A zero component gives infinity here; nearBounds tests for that case before it would use the
    // value.
    Vec3 inv(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    // Slab test against the cached bounds first: most colliders are nowhere near a ray (a shadow's or a
    // ground probe's ray is vertical), and this costs a few compares.
    auto nearBounds = [&](const Aabb& b) {
        // Grows with the box to absorb rounding: a diagonal of 9 gives a pad of 0.001.
        float pad = 1e-4f * (1.0f + glm::length(b.max - b.min));
        float t0 = 0, t1 = best;
        for (int a = 0; a < 3; ++a) {
            float lo = b.min[a] - pad, hi = b.max[a] + pad;
            if (dir[a] == 0) {
                if (origin[a] < lo || origin[a] > hi) return false;
                continue;
            }
            float ta = (lo - origin[a]) * inv[a], tb = (hi - origin[a]) * inv[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        }
        return true;
    };
    for (Collider* c : colliders_) {
        if (c->isTrigger) continue;
        int layer = c->gameObject()->layer;
        if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
        // The active test comes first, so inactive colliders do not have their shapes remade for a
        // ray.
        if (!c->isActiveAndEnabled() || !nearBounds(c->worldBounds())) continue;
        float d;
        Vec3 n;
        // The first hit may lie exactly at maxDistance; after that only a strictly nearer one
        // replaces it, so equal distances go to the collider registered earlier.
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

}  // namespace eng
