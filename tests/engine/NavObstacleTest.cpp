// Obstacles carved into the walkable grid, and the grid following what shows and hides after its bake.
#include <gtest/gtest.h>

#include "engine/Nav.h"
#include "engine/Random.h"
#include "engine/Recorder.h"

using enginetest::TestWorld;

namespace {

eng::NavMeshObstacle* obstacleAt(TestWorld& t, const std::string& name, eng::Vec3 at, eng::Vec3 size) {
    eng::Object* o = t.make(name);
    o->setLocalPosition(at);
    auto* ob = o->AddComponent<eng::NavMeshObstacle>();
    ob->size = size;
    return ob;
}

// Every cell of both layers of `a` as in `b`.
void sameGrid(const eng::NavSurface& a, const eng::NavSurface& b, int nx, int nz) {
    for (std::uint8_t layer : {eng::NavSurface::kAroundObstacles, eng::NavSurface::kGroundOnly})
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x)
                ASSERT_EQ(a.walkable(x, z, layer), b.walkable(x, z, layer))
                    << "cell " << x << ", " << z << ", layer " << int(layer);
}

// Shown and hidden in any order, obstacles and (when followed) colliders leave the grid as a bake from
// scratch would give it, on both layers: the bots' around the obstacles, the cook's through them.
TEST(NavSurface, ShowingAndHidingAfterTheBakeLeavesTheGridAFreshBakeWouldGive) {
    for (bool follow : {true, false}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (follow ? ", following colliders" : ""));
            TestWorld t(0.05f);
            eng::Random rng;
            rng.setSeed(seed);
            t.box("Ground", {0, -0.5f, 0}, false, {30, 1, 30})->gameObject()->layer = 6;
            std::vector<eng::Object*> things;
            for (int i = 0; i < 24; ++i) {
                eng::Vec3 at(rng.Range(-13.0f, 13.0f), 0.5f, rng.Range(-13.0f, 13.0f));
                eng::Vec3 size(rng.Range(0.3f, 3.0f), 1, rng.Range(0.3f, 3.0f));
                eng::Object* o = i % 2 ? obstacleAt(t, "O" + std::to_string(i), at, size)->gameObject()
                                       : t.box("B" + std::to_string(i), at, false, size)->gameObject();
                o->setEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
                o->layer = i % 4 == 0 ? 6 : 8;
                if (i % 3 == 0) o->SetActive(false);
                things.push_back(o);
            }
            auto* nav = t.make("Nav")->AddComponent<eng::NavSurface>();
            nav->min = {-15, -14};
            nav->max = {14.3f, 15};
            nav->cellSize = 0.2f;
            nav->agentRadius = 0.3f * float(seed);
            nav->followChanges = follow;
            t.step();
            ASSERT_TRUE(nav->baked());
            const int nx = int(std::ceil((nav->max.x - nav->min.x) / nav->cellSize));
            const int nz = int(std::ceil((nav->max.y - nav->min.y) / nav->cellSize));
            // A second surface, baked from scratch after each change.
            auto* fresh = t.make("Fresh")->AddComponent<eng::NavSurface>();
            fresh->min = nav->min;
            fresh->max = nav->max;
            fresh->cellSize = nav->cellSize;
            fresh->agentRadius = nav->agentRadius;
            std::vector<bool> shownAtBake;
            for (eng::Object* o : things) shownAtBake.push_back(o->activeSelf());
            auto isObstacle = [](eng::Object* o) {
                return o->GetComponent<eng::NavMeshObstacle>() != nullptr;
            };
            for (int round = 0; round < 12; ++round) {
                eng::Object* o = things[size_t(rng.Range(0, int(things.size())))];
                std::uint32_t before = nav->version();
                o->SetActive(!o->activeSelf());
                EXPECT_EQ(nav->version() != before, isObstacle(o) || follow) << "after " << o->name;
                // Not followed, a collider counts as it was at the bake: so it is for the fresh bake, too.
                std::vector<bool> shown;
                for (eng::Object* k : things) shown.push_back(k->activeSelf());
                if (!follow)
                    for (size_t k = 0; k < things.size(); ++k)
                        if (!isObstacle(things[k])) things[k]->SetActive(shownAtBake[k]);
                fresh->bake();
                if (!follow)
                    for (size_t k = 0; k < things.size(); ++k) things[k]->SetActive(shown[k]);
                sameGrid(*nav, *fresh, nx, nz);
            }
        }
    }
}

// An open floor with a table-sized obstacle between the agent and its goal, hidden at first.
struct ObstacleFloor : TestWorld {
    eng::NavSurface* nav;
    eng::NavMeshAgent* agent;
    eng::NavMeshObstacle* table;
    ObstacleFloor() : TestWorld(0.05f) {
        box("Ground", {0, -0.5f, 0}, false, {20, 1, 20})->gameObject()->layer = 6;
        table = obstacleAt(*this, "Table", {0, 0, 0}, {2.5f, 1, 1.5f});
        table->gameObject()->SetActive(false);
        nav = make("Nav")->AddComponent<eng::NavSurface>();
        nav->min = {-10, -10};
        nav->max = {10, 10};
        nav->cellSize = 0.15f;
        nav->agentRadius = 0.2f;
        eng::Object* walker = make("Walker");
        walker->setLocalPosition({0, 0, -4});
        agent = walker->AddComponent<eng::NavMeshAgent>();
        agent->speed = 3;
        step();
    }
    bool onTable(const eng::Vec3& p) const { return std::abs(p.x) < 1.25f && std::abs(p.z) < 0.75f; }
};

// A table shown across an agent's way turns it aside at once, and hidden again lets the next plan through;
// a walker planning through obstacles (as the cook does) goes straight on.
TEST(NavMeshAgent, PlansAgainAroundAnObstacleShownAcrossItsWay) {
    ObstacleFloor s;
    const eng::Vec3 goal{0, 0, 4};
    s.agent->SetDestination(goal);
    s.step(10);  // on its straight way, half a unit on
    ASSERT_EQ(s.nav->findPath(s.agent->gameObject()->position(), goal).size(), 1u);
    s.table->gameObject()->SetActive(true);
    for (int i = 0; i < 200; ++i) {
        s.step();
        eng::Vec3 p = s.agent->gameObject()->position();
        ASSERT_FALSE(s.onTable(p)) << "frame " << i << " at " << p.x << ", " << p.z;
    }
    EXPECT_LT(glm::distance(s.agent->gameObject()->position(), goal), 0.1f);
    EXPECT_EQ(s.nav->findPath({0, 0, -4}, goal, false).size(), 1u) << "straight through for the cook";
    EXPECT_GT(s.nav->findPath({0, 0, -4}, goal).size(), 1u);
    s.table->gameObject()->SetActive(false);
    EXPECT_EQ(s.nav->findPath({0, 0, -4}, goal).size(), 1u);
}

}  // namespace
