#pragma once
#include "engine/Component.h"

namespace eng {

struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A box collider; a trigger volume when isTrigger is set. Ray casts skip trigger volumes.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    std::uint32_t colliderId() const { return id_; }
    Aabb worldBounds() const;
    // Ray against the oriented box; distance along the (unit) direction.
    bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, float& distance, Vec3& normal) const;
    void Awake() override;
    void OnDestroy() override;
    void reflect(FieldIO& io) override;

protected:
    std::uint32_t id_ = 0;
    bool registered_ = false;
};

class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)
};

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
