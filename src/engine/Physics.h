#pragma once
#include "engine/Component.h"

namespace eng {

struct TriggerGrid;

struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A collider's shape in the world: an oriented box, or a sphere (radius > 0).
struct WorldShape {
    Vec3 center{0, 0, 0};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit axes of the box
    Vec3 half{0.5f, 0.5f, 0.5f};                       // half extents along them
    float radius = 0;
    Aabb bounds{};
    bool sphere() const { return radius > 0; }
};
// Whether two world shapes touch or overlap (separating axes for boxes, closest point for spheres).
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

// A collider; a trigger volume when isTrigger is set. Ray casts skip trigger volumes.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};
    std::uint32_t colliderId() const { return id_; }
    // The shape in the world, recomputed only when the object, an ancestor or the shape's fields changed.
    const WorldShape& worldShape() const;
    Aabb worldBounds() const { return worldShape().bounds; }
    // Ray against the shape; distance along the (unit) direction.
    virtual bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                         Vec3& normal) const = 0;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void reflect(FieldIO& io) override;

protected:
    virtual void computeShape(WorldShape& out) const = 0;
    // The fields the cached shape was made from, to notice a change made straight to a field.
    virtual Vec4 shapeFields() const = 0;
    // The engine's own shapes, which the trigger step's refresh calls without the virtual hop.
    enum class ShapeKind : std::uint8_t { other, box, sphere };
    ShapeKind shapeKind_ = ShapeKind::other;
    std::uint32_t id_ = 0;
    bool registered_ = false;

private:
    friend class World;
    // Tells a walkable grid that follows changes that this collider came or went.
    void navChanged(bool leaving);
    // True when the shape changed. The check is inline (the trigger step asks it of every collider each
    // frame); the remaking is not.
    bool refreshShape() const;
    void remakeShape(std::uint32_t version, const Vec4& fields) const;
    Vec4 currentShapeFields() const;
    mutable WorldShape shape_;
    mutable std::uint32_t shapeVersion_ = 0;
    mutable Vec4 shapeFields_{0};
    mutable Vec3 shapeCenter_{0};
    mutable bool shapeValid_ = false;
    mutable bool shapeTrigger_ = false;
    int proxy_ = -1;  // its place in the world's broad phase while active
    // The broad phase that holds the proxy, whose copy of the bounds follows each new shape.
    TriggerGrid* grid_ = nullptr;
};

class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    BoxCollider() { shapeKind_ = ShapeKind::box; }
    Vec3 size{1, 1, 1};
    bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                 Vec3& normal) const override;
    void reflect(FieldIO& io) override;

protected:
    void computeShape(WorldShape& out) const override;
    Vec4 shapeFields() const override { return Vec4(size, 0); }

private:
    friend class Collider;
    // What the shape's axes, half extents and bounds' extent were made from: a box that only moved keeps
    // them.
    // What a box that only moved reads comes first, next to the collider's other hot fields; the columns,
    // compared only when the serial changed, after.
    mutable Vec3 extent_{0};
    mutable bool basisValid_ = false;
    mutable std::uint64_t basisSerial_ = 0;  // the object's basisSerial() they were made under
    mutable Vec3 basisSize_{0};
    mutable Vec3 basis_[3] = {};
};

// A sphere, scaled by the largest of the object's scales.
class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    SphereCollider() { shapeKind_ = ShapeKind::sphere; }
    float radius = 0.5f;
    bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance,
                 Vec3& normal) const override;
    void reflect(FieldIO& io) override;

protected:
    void computeShape(WorldShape& out) const override;
    Vec4 shapeFields() const override { return Vec4(radius, 0, 0, 1); }
    friend class Collider;

private:
    // The radius and the object's basisSerial() the shape's radius was made from: one that only moved keeps
    // it.
    mutable float madeRadius_ = 0;
    mutable std::uint64_t madeSerial_ = 0;
    mutable bool madeValid_ = false;
};

inline Vec4 Collider::currentShapeFields() const {
    if (shapeKind_ == ShapeKind::box)
        return static_cast<const BoxCollider*>(this)->BoxCollider::shapeFields();
    if (shapeKind_ == ShapeKind::sphere)
        return static_cast<const SphereCollider*>(this)->SphereCollider::shapeFields();
    return shapeFields();
}

inline bool Collider::refreshShape() const {
    const std::uint32_t v = gameObject()->transformVersion();
    const Vec4 fields = currentShapeFields();
    if (shapeValid_ && v == shapeVersion_ && fields == shapeFields_ && center == shapeCenter_ &&
        isTrigger == shapeTrigger_)
        return false;
    remakeShape(v, fields);
    return true;
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

// A rigid body: gravity, velocity and added forces, integrated once per frame. No contact response:
// the game holds bodies on the ground itself.
class RigidBody : public Component {
    ENG_COMPONENT(RigidBody)
public:
    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0;
    Vec3 velocity{0, 0, 0};
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void integrate(float dt, const Vec3& gravity);
    void reflect(FieldIO& io) override;

private:
    Vec3 force_{0, 0, 0};
};

}  // namespace eng
