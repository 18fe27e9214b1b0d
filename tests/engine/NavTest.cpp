#include <gtest/gtest.h>

#include "engine/Nav.h"
#include "engine/Random.h"
#include "engine/Recorder.h"

using enginetest::TestWorld;

namespace {

// Walkable ground (layer 6) of 20 x 20 with a wall (layer 8) across the middle, from x = -3 to 3.
struct NavScene : TestWorld {
    eng::NavMeshAgent* agent;
    NavScene() : TestWorld(0.05f) {
        box("Ground", {0, -0.5f, 0}, false, {20, 1, 20})->gameObject()->layer = 6;
        box("Wall", {0, 0.5f, 0}, false, {6, 1, 1})->gameObject()->layer = 8;
        auto* nav = make("Nav")->AddComponent<eng::NavSurface>();
        nav->min = {-10, -10};
        nav->max = {10, 10};
        eng::Object* walker = make("Walker");
        walker->setLocalPosition({0, 0, -4});
        agent = walker->AddComponent<eng::NavMeshAgent>();
        agent->speed = 3.5f;
        step();
    }
    bool insideWall(const eng::Vec3& p) const { return std::abs(p.x) < 3 && std::abs(p.z) < 0.5f; }
};

TEST(NavMeshAgent, WalksAroundAnObstacleAtItsSpeedAndStopsWithinATenth) {
    struct Case {
        eng::Vec3 goal;
        float minPathLength;  // longer than the straight line when the wall is in the way
    } cases[] = {
        {{0, 0, 4}, 2 * std::sqrt(9.0f + 16.0f) - 0.5f},
        {{2.5f, 0, 3}, 7},
        {{-6, 0, -4}, 5.9f},  // nothing in the way
        {{0, 0, -4}, 0},      // already there
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal.x << ", " << c.goal.z);
        NavScene s;
        eng::Object* o = s.agent->gameObject();
        s.agent->SetDestination(c.goal);
        float walked = 0;
        float maxStep = 0;
        eng::Vec3 last = o->position();
        for (int i = 0; i < 400; ++i) {
            s.step();
            eng::Vec3 p = o->position();
            EXPECT_FALSE(s.insideWall(p)) << "at " << p.x << ", " << p.z;
            float d = glm::length(p - last);
            walked += d;
            maxStep = std::max(maxStep, d);
            last = p;
        }
        eng::Vec3 end = o->position();
        EXPECT_LE(glm::length(eng::Vec2(end.x - c.goal.x, end.z - c.goal.z)), 0.1f);
        EXPECT_NEAR(end.y, 0, 1e-4f);
        EXPECT_GE(walked, c.minPathLength);
        EXPECT_LE(maxStep, 3.5f * 0.05f + 1e-4f);
        if (c.minPathLength > 0) EXPECT_NEAR(maxStep, 3.5f * 0.05f, 1e-3f);
        EXPECT_LT(s.agent->remainingDistance(), 0.1f);
    }
}

TEST(NavMeshAgent, UnreachableGoalEndsAtTheNearestWalkablePlace) {
    NavScene s;
    eng::Object* o = s.agent->gameObject();
    s.agent->SetDestination({0, 0, 0});  // inside the wall
    s.step(200);
    eng::Vec3 end = o->position();
    EXPECT_FALSE(s.insideWall(end));
    EXPECT_LT(glm::length(eng::Vec2(end.x, end.z)), 1.5f);
}

TEST(NavMeshAgent, FacesItsWayAndStopsWhenTold) {
    NavScene s;
    eng::Object* o = s.agent->gameObject();
    s.agent->SetDestination({-8, 0, -4});
    s.step(10);
    EXPECT_NEAR(o->forward().x, -1, 1e-3f);
    s.agent->isStopped = true;
    eng::Vec3 p = o->position();
    s.step(10);
    EXPECT_EQ(o->position(), p);
}

}  // namespace

namespace {

// The bake tests only the colliders near each cell, highest first, and keeps the agent's radius clear row by
// row; it must give the grid the plain way gives: a ray from every cell centre against every collider, and
// every cell within the radius looked at.
TEST(NavSurface, BakesTheGridARayPerCellAndADiscPerCellWouldGive) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestWorld t(0.05f);
        eng::Random rng;
        rng.setSeed(seed);
        t.box("Ground", {0, -0.5f, 0}, false, {30, 1, 30})->gameObject()->layer = 6;
        for (int i = 0; i < 60; ++i) {
            eng::Vec3 at(rng.Range(-14.0f, 14.0f), rng.Range(-0.5f, 2.0f), rng.Range(-14.0f, 14.0f));
            auto* b = t.box("B" + std::to_string(i), at, i % 9 == 0,
                            {rng.Range(0.2f, 4.0f), rng.Range(0.2f, 2.0f), rng.Range(0.2f, 4.0f)});
            b->gameObject()->setEulerAngles({0, rng.Range(0.0f, 90.0f), i % 5 == 0 ? 20.0f : 0.0f});
            b->gameObject()->layer = i % 3 == 0 ? 8 : 6;
            if (i % 11 == 0) b->gameObject()->SetActive(false);
        }
        auto* nav = t.make("Nav")->AddComponent<eng::NavSurface>();
        nav->min = {-16, -15};
        nav->max = {15.3f, 16};
        nav->cellSize = 0.2f;
        nav->agentRadius = seed == 4 ? 0.0f : 0.35f * float(seed);
        t.step();
        ASSERT_TRUE(nav->baked());
        int nx = int(std::ceil((nav->max.x - nav->min.x) / nav->cellSize));
        int nz = int(std::ceil((nav->max.y - nav->min.y) / nav->cellSize));
        std::vector<std::uint8_t> ground(size_t(nx * nz));
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                eng::RaycastHit hit;
                if (t.world.Raycast(nav->cellCenter(x, z, nav->probeHeight), {0, -1, 0}, hit,
                                    nav->probeHeight * 2))
                    ground[size_t(z * nx + x)] = (nav->walkableMask >> hit.object()->layer) & 1u;
            }
        int r = int(std::ceil(nav->agentRadius / nav->cellSize)), walkable = 0;
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                bool ok = ground[size_t(z * nx + x)] != 0;
                for (int dz = -r; ok && dz <= r; ++dz)
                    for (int dx = -r; ok && dx <= r; ++dx) {
                        int xx = x + dx, zz = z + dz;
                        if (dx * dx + dz * dz > r * r || xx < 0 || zz < 0 || xx >= nx || zz >= nz) continue;
                        ok = ground[size_t(zz * nx + xx)] != 0;
                    }
                walkable += ok;
                ASSERT_EQ(nav->walkable(x, z), ok) << "cell " << x << ", " << z;
            }
        EXPECT_GT(walkable, nx * nz / 4);
    }
}

}  // namespace

namespace {

// Searches keep their work space between calls: a path found after many others, or after the grid was
// baked again at another size, is the one a first search finds, and the agent tells a goal it cannot
// reach from one it can.
TEST(NavSurface, SearchesLeaveNothingBehindForTheNext) {
    NavScene s;
    auto* nav = s.world.navSurface();
    const eng::Vec3 from{0, 0, -4}, to{0, 0, 4};
    std::vector<eng::Vec3> first = nav->findPath(from, to);
    ASSERT_FALSE(first.empty());
    eng::Random r(7);
    for (int i = 0; i < 200; ++i)
        nav->findPath({r.Range(-9.0f, 9.0f), 0, r.Range(-9.0f, 9.0f)}, {r.Range(-9.0f, 9.0f), 0, r.Range(-9.0f, 9.0f)});
    EXPECT_EQ(nav->findPath(from, to), first);
    nav->cellSize = 0.5f;
    nav->bake();
    std::vector<eng::Vec3> coarse = nav->findPath(from, to);
    ASSERT_FALSE(coarse.empty());
    EXPECT_LT(glm::distance(coarse.back(), to), 0.01f);
    for (const eng::Vec3& p : coarse) EXPECT_FALSE(s.insideWall(p)) << p.x << ", " << p.z;

    s.agent->SetDestination(to);
    EXPECT_TRUE(s.agent->destinationReachable());
    s.agent->SetDestination({0, 0, 0});  // inside the wall
    EXPECT_FALSE(s.agent->destinationReachable());
}

}  // namespace
