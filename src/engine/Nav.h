#pragma once
#include <vector>

#include "engine/Component.h"

namespace eng {

class Collider;
class NavMeshObstacle;
struct Aabb;

// The walkable area of a scene as a grid baked from the colliders: a cell is walkable when the first
// solid collider straight below its centre is on a walkable layer, no active NavMeshObstacle covers it,
// and nothing unwalkable stands within the agent radius.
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
    // Whether colliders on the masks' layers that show or hide after the bake (a counter revealed later)
    // update the grid where they stand. Obstacles always do.
    bool followChanges = false;

    void bake();
    // Bakes from these colliders rather than the world's registered ones: a content check looks before any
    // collider has registered. With `obstacles`, those are carved whether active or not (a check that asks
    // whether a point stays walkable once everything hidden has shown); otherwise the world's active ones.
    void bakeFrom(const std::vector<Collider*>& colliders,
                  const std::vector<const NavMeshObstacle*>* obstacles = nullptr);
    // Bakes again only the cells about this area, from the colliders and obstacles as they are now; `leaving`
    // is one on its way out, left out though its flags may not say so yet. Nothing before the first bake.
    void refreshArea(const Aabb& area, const Component* leaving = nullptr);
    // Counts the grid's changes since the first bake: an agent re-plans when it moves on.
    std::uint32_t version() const { return version_; }
    bool baked() const { return !grid_.empty(); }
    // The grid's layers: kept clear of the obstacles too (what agents walk), or of the ground's edges only.
    static constexpr std::uint8_t kAroundObstacles = 1, kGroundOnly = 2;
    bool walkable(int cx, int cz, std::uint8_t layer = kAroundObstacles) const;
    bool cellOf(const Vec3& p, int& cx, int& cz) const;
    Vec3 cellCenter(int cx, int cz, float y) const;
    // A path of corner points from `from` to `to` (or to the nearest reachable cell). Empty when the start
    // is nowhere near walkable ground. Through the obstacles when not `aroundObstacles`: for a walker they
    // do not stop, as the cook, whom no collider stops at a table.
    std::vector<Vec3> findPath(const Vec3& from, const Vec3& to, bool aroundObstacles = true) const;
    bool lineWalkable(const Vec3& a, const Vec3& b, std::uint8_t layer = kAroundObstacles) const;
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
    std::uint32_t version_ = 0;
    // Per cell: walkable ground under it, as the colliders say; covered by an obstacle; and the result, with
    // the agent's radius kept from anything not walkable, one bit per layer.
    std::vector<std::uint8_t> ground_, carved_, grid_;
    // The search's per-cell costs and links, kept between searches: a cell counts as unvisited unless
    // its stamp is the current search's, so nothing is cleared or allocated per search.
    mutable std::vector<float> cost_;
    mutable std::vector<int> came_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::vector<std::pair<float, int>> open_;
    mutable std::uint32_t search_ = 0;
    bool nearestWalkable(int& cx, int& cz, std::uint8_t layer) const;
    int agentCells() const;
    // Over the cells [x0, x1) x [z0, z1): the ground from these colliders, the obstacles' cover, and the
    // grid from those (the grid within the agent's radius of the cells, for the last).
    void probeGround(const std::vector<Collider*>& all, const Component* leaving, int x0, int z0, int x1,
                     int z1);
    void carve(const std::vector<const NavMeshObstacle*>& obstacles, int x0, int z0, int x1, int z1);
    void keepClear(int x0, int z0, int x1, int z1);
    std::vector<const NavMeshObstacle*> activeObstacles(const Component* leaving) const;
};

// A box the walkable grid keeps clear while it is active (a table with its chairs, where the bots must not
// walk): carved into the grid as it shows and given back as it hides. It is no collider, so the player,
// the physics and every ray look through it.
class NavMeshObstacle : public Component {
    ENG_COMPONENT(NavMeshObstacle)
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    // The box in the world, as its object places, turns and scales it.
    Aabb worldBounds() const;
    void OnEnable() override;
    void OnDisable() override;
    void reflect(FieldIO& io) override;

private:
    // Where it was carved: what it gives back, even if it was moved since.
    Vec3 carvedMin_{0, 0, 0}, carvedMax_{0, 0, 0};
    bool carved_ = false;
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
    std::uint32_t gridVersion_ = 0;  // of the grid the path was planned on
    void repath();
};

}  // namespace eng
