#pragma once
#include <vector>

#include "engine/Component.h"

namespace eng {

class Collider;

// The walkable area of a scene as a grid baked from the colliders: a cell is walkable when the first
// solid collider straight below its centre is on a walkable layer, and no obstacle stands within the
// agent radius.
class NavSurface : public Component {
    ENG_COMPONENT(NavSurface)
public:
    Vec2 min{-20, -20};
    Vec2 max{20, 20};
    float cellSize = 0.25f;
    float agentRadius = 0.3f;
    std::uint32_t walkableMask = 1u << 6;
    // Layers whose colliders block the grid besides not being walkable; colliders on other layers are
    // looked through, as are those of agents: characters walk about and must not punch holes where they
    // happened to stand when the grid was baked.
    std::uint32_t obstacleMask = 0xffffffffu;
    float probeHeight = 10;

    void bake();
    // Bakes from these colliders rather than the world's registered ones: a content check looks before any
    // collider has registered.
    void bakeFrom(const std::vector<Collider*>& colliders);
    bool baked() const { return !grid_.empty(); }
    bool walkable(int cx, int cz) const;
    bool cellOf(const Vec3& p, int& cx, int& cz) const;
    Vec3 cellCenter(int cx, int cz, float y) const;
    // A path of corner points from `from` to `to` (or to the nearest reachable cell). Empty when the start
    // is nowhere near walkable ground.
    std::vector<Vec3> findPath(const Vec3& from, const Vec3& to) const;
    bool lineWalkable(const Vec3& a, const Vec3& b) const;
    // Whether the cell under a point is walkable, baking the grid first when it has not been.
    bool walkableAt(const Vec3& p) const;
    // Drops the baked grid, so the next use bakes it again from the colliders as they are then: a content
    // check that looks before the scene's hooks have run must not fix the grid for play.
    void forget() { grid_.clear(); }
    void Start() override;
    void reflect(FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    int nx_ = 0, nz_ = 0;
    std::vector<std::uint8_t> grid_;
    // The search's per-cell costs and links, kept between searches: a cell counts as unvisited unless
    // its stamp is the current search's, so nothing is cleared or allocated per search.
    mutable std::vector<float> cost_;
    mutable std::vector<int> came_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::vector<std::pair<float, int>> open_;
    mutable std::uint32_t search_ = 0;
    bool nearestWalkable(int& cx, int& cz) const;
};

// Walks its object to a destination over the scene's walkable grid at `speed`, turning to face its way.
class NavMeshAgent : public Component {
    ENG_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;
    float angularSpeed = 720;  // degrees per second
    float stoppingDistance = 0.01f;
    bool updateRotation = true;
    bool isStopped = false;

    void SetDestination(const Vec3& d);
    const Vec3& destination() const { return destination_; }
    bool hasPath() const { return hasDestination_; }
    // Whether the path planned to the destination ends at it (within kReachTolerance, across the ground):
    // false when the walkable grid has no way there, and the agent only gets as near as it can.
    bool destinationReachable() const { return hasDestination_ && reachable_; }
    static constexpr float kReachTolerance = 0.1f;
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    void ResetPath() {
        hasDestination_ = false;
        path_.clear();
    }
    void Warp(const Vec3& p);
    void step(float dt);
    void reflect(FieldIO& io) override;

private:
    Vec3 destination_{0, 0, 0};
    Vec3 pathGoal_{0, 0, 0};
    bool hasDestination_ = false;
    bool reachable_ = false;
    std::vector<Vec3> path_;
    size_t corner_ = 0;
    Vec3 velocity_{0, 0, 0};
    float repathTimer_ = 0;
    void repath();
};

}  // namespace eng
