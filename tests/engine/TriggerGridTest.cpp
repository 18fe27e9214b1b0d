#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "engine/Recorder.h"
#include "engine/TriggerGrid.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TestWorld;

namespace {

// Cell lists as the grid kept them when it took an entry out by searching for it and moving the last one
// into its place: the order the trigger step walks them in.
struct SearchAndSwapCells {
    std::map<std::pair<int, int>, std::vector<std::uint32_t>> triggers, solids;
    void insert(const eng::TriggerGrid::Proxy& x, std::uint32_t p) {
        for (int cx = x.x0; cx <= x.x1; ++cx)
            for (int cz = x.z0; cz <= x.z1; ++cz) (x.trigger ? triggers : solids)[{cx, cz}].push_back(p);
    }
    void remove(const eng::TriggerGrid::Proxy& x, std::uint32_t p) {
        for (int cx = x.x0; cx <= x.x1; ++cx)
            for (int cz = x.z0; cz <= x.z1; ++cz) {
                auto& list = (x.trigger ? triggers : solids)[{cx, cz}];
                auto it = std::find(list.begin(), list.end(), p);
                ASSERT_NE(it, list.end());
                *it = list.back();
                list.pop_back();
            }
    }
};

std::vector<std::uint32_t> gridList(const eng::TriggerGrid& g, int cx, int cz, bool trigger) {
    std::vector<std::uint32_t> out;
    int c = g.findCell(cx, cz);
    if (c < 0) return out;
    for (const auto& e : trigger ? g.cells[size_t(c)].triggers : g.cells[size_t(c)].solids)
        out.push_back(e.proxy);
    return out;
}

TEST(TriggerGrid, TakingProxiesOutOfSharedCellsLeavesEachListAsASearchAndSwapWould) {
    // Proxies of one to nine cells piled over a few cells, taken out and put back in a shuffled order (and
    // moved to other cells on the way back), with enough going and coming to grow the cell table and to
    // rebuild it while taking out: every cell's lists stay in the order the old search-and-swap removal left.
    TestWorld t;
    eng::TriggerGrid g;
    SearchAndSwapCells ref;
    std::vector<eng::BoxCollider*> owners;
    std::vector<eng::WorldShape> shapes(300);
    std::mt19937 rng(5);
    auto place = [&](std::uint32_t p, float x, float z, float half, bool trigger) {
        shapes[p].bounds = {{x - half, 0, z - half}, {x + half, 1, z + half}};
        g.proxies[p].shape = &shapes[p];
        g.proxies[p].bounds = shapes[p].bounds;
        g.proxies[p].trigger = trigger;
        g.insert(p);
        ref.insert(g.proxies[p], p);
    };
    std::uniform_real_distribution<float> at(0, 12), size(0.1f, 5);
    for (std::uint32_t i = 0; i < 300; ++i) {
        owners.push_back(t.box("B" + std::to_string(i), {0, 0, 0}, false));
        std::uint32_t p = g.addProxy(owners.back());
        ASSERT_EQ(p, i);
        place(p, at(rng), at(rng), size(rng), i % 3 == 0);
    }
    auto expectSame = [&] {
        size_t inRef = 0, inGrid = 0;
        for (auto* lists : {&ref.triggers, &ref.solids})
            for (const auto& [cell, list] : *lists) {
                ASSERT_EQ(gridList(g, cell.first, cell.second, lists == &ref.triggers), list)
                    << cell.first << "," << cell.second;
                inRef += list.size();
            }
        for (const auto& cell : g.cells) inGrid += cell.triggers.size() + cell.solids.size();
        ASSERT_EQ(inGrid, inRef);
    };
    expectSame();
    for (int round = 0; round < 6; ++round) {
        std::vector<std::uint32_t> order(300);
        for (std::uint32_t i = 0; i < 300; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        order.resize(round % 2 ? 300 : 120);
        for (std::uint32_t p : order) {
            ref.remove(g.proxies[p], p);
            g.remove(p);
        }
        expectSame();
        // One round spread far apart, so that taking them out again empties enough cells to rebuild the
        // table.
        float spread = round == 3 ? 400 : 0;
        for (std::uint32_t p : order)
            place(p, at(rng) * (1 + spread / 12) + float(round) * 3, at(rng) * (1 + spread / 12), size(rng),
                  p % 2 == 0);
        expectSame();
    }
}

// Counts its object's trigger events.
class GridTestCounter : public eng::Component {
    ENG_COMPONENT(GridTestCounter)
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(eng::Collider*) override { ++enters; }
    void OnTriggerExit(eng::Collider*) override { ++exits; }
};

TEST(Trigger, CollidersLeavingCrowdedCellsInAnyOrderEndOnlyTheirOwnOverlaps) {
    // Sixty solids in four crowded cells, all inside one trigger; some switched off each frame in a shuffled
    // order, some back on, all of them wobbling: each hears an exit exactly when it went and an enter when
    // it came back, and the zone's count of those inside stays right.
    TestWorld t(1.0f / 60);
    auto* zone = t.box("Zone", {4, 0, 4}, true, {7.5f, 2, 7.5f});
    auto* zoneCount = zone->gameObject()->AddComponent<GridTestCounter>();
    std::vector<eng::BoxCollider*> crowd;
    std::vector<GridTestCounter*> counts;
    for (int i = 0; i < 60; ++i) {
        crowd.push_back(t.box("S" + std::to_string(i),
                              {1 + float(i % 8) * 0.85f, 0, 1 + float(i / 8) * 0.85f}, false,
                              {0.3f, 0.3f, 0.3f}));
        counts.push_back(crowd.back()->gameObject()->AddComponent<GridTestCounter>());
    }
    t.step();
    std::mt19937 rng(11);
    std::vector<int> wentAway(60, 0), cameBack(60, 0);
    std::vector<bool> on(60, true);
    for (int frame = 0; frame < 30; ++frame) {
        std::vector<int> order(60);
        for (int i = 0; i < 60; ++i) order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (int k = 0; k < 7; ++k) {
            int i = order[size_t(k)];
            on[size_t(i)] = !on[size_t(i)];
            crowd[size_t(i)]->setEnabled(on[size_t(i)]);
            ++(on[size_t(i)] ? cameBack : wentAway)[size_t(i)];
        }
        float wobble = frame % 2 ? 0.01f : -0.01f;
        for (auto* c : crowd) c->gameObject()->translate({wobble, 0, 0});
        t.step();
        int inside = int(std::count(on.begin(), on.end(), true));
        ASSERT_EQ(zoneCount->enters - zoneCount->exits, inside) << "frame " << frame;
    }
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(counts[size_t(i)]->exits, wentAway[size_t(i)]) << i;
        EXPECT_EQ(counts[size_t(i)]->enters, 1 + cameBack[size_t(i)]) << i;
    }
}

TEST(Trigger, ABoxThatOnlyMovedThenTurnsOrGrowsIsTestedByItsNewShape) {
    // A thin bar keeps its turn and size while it only moves; turned or grown in place afterwards, its new
    // shape meets the zone it missed before.
    TestWorld t;
    auto* zone = t.box("Zone", {0, 0, 3}, true, {1, 1, 1});
    zone->gameObject()->AddComponent<Recorder>();
    auto* bar = t.box("Bar", {-6, 0, 0}, false, {5, 0.2f, 0.2f});
    auto entered = [] {
        bool any = false;
        for (auto& l : takeLog()) any |= l == "Zone.Enter(Bar)";
        return any;
    };
    for (int x = -5; x <= 0; ++x) {
        bar->gameObject()->setLocalPosition({float(x), 0, 0});
        t.step();
    }
    EXPECT_FALSE(entered()) << "along x at the origin it ends 3 short of the zone";
    bar->gameObject()->setEulerAngles({0, 90, 0});  // now along z: reaches z = 2.5, the zone starts at 2.5
    t.step();
    EXPECT_TRUE(entered());
    bar->gameObject()->setEulerAngles({0, 0, 0});
    t.step();
    takeLog();
    bar->size = {0.2f, 0.2f, 5.5f};  // grown along z instead
    t.step();
    EXPECT_TRUE(entered());
    bar->size = {0.2f, 0.2f, 1};
    t.step();
    takeLog();
    bar->gameObject()->setLocalScale({1, 1, 5.5f});  // or scaled
    t.step();
    EXPECT_TRUE(entered());
}

TEST(Transform, ARootThatOnlyMovedTakesItsWholePoseWhenItTurnsScalesOrLeavesAParent) {
    // The pose of a root that only moved is reused: compared bit for bit with a fresh object's pose after
    // each kind of change.
    TestWorld t;
    eng::Object* o = t.make("O");
    eng::Object* parent = t.make("P");
    parent->setLocalPosition({1, 2, 3});
    parent->setEulerAngles({0, 30, 0});
    parent->setLocalScale({2, 2, 2});
    int fresh = 0;
    auto expectFreshPose = [&](const char* what) {
        eng::Object* f = t.make("F" + std::to_string(fresh++));
        f->setLocalPosition(o->localPosition());
        f->setLocalRotation(o->localRotation());
        f->setLocalScale(o->localScale());
        if (o->parent()) f->setParent(o->parent(), false);
        EXPECT_EQ(std::memcmp(&o->localToWorld(), &f->localToWorld(), sizeof(eng::Mat4)), 0) << what;
        EXPECT_EQ(std::memcmp(&o->worldToLocal(), &f->worldToLocal(), sizeof(eng::Mat4)), 0) << what;
    };
    for (int i = 0; i < 3; ++i) {
        o->setLocalPosition({float(i), 0.5f, -float(i)});
        expectFreshPose("moved");
    }
    o->setEulerAngles({10, 45, 0});
    expectFreshPose("turned");
    o->setLocalPosition({4, 0, 0});
    expectFreshPose("moved after the turn");
    o->setLocalScale({1, 3, 1});
    expectFreshPose("scaled");
    o->setParent(parent, false);
    expectFreshPose("under a parent");
    o->setLocalPosition({0, 1, 0});
    expectFreshPose("moved under the parent");
    o->setParent(nullptr, false);
    expectFreshPose("a root again, same local pose");
    o->setLocalPosition({7, 0, 0});
    expectFreshPose("moved as a root again");
}

TEST(ColliderShape, AMovedColliderKeepsItsAxesAndRadiusOnlyWhileItsObjectKeepsItsTurnAndScale) {
    // A box that only moved keeps its axes, a sphere its radius: after each kind of change, both shapes are
    // compared bit for bit with those of fresh colliders on a fresh object of the same pose.
    TestWorld t;
    eng::Object* parent = t.make("P");
    parent->setLocalPosition({1, 2, 3});
    eng::Object* o = t.make("O");
    auto* box = o->AddComponent<eng::BoxCollider>();
    box->size = {2, 1, 1.5f};
    auto* sphere = o->AddComponent<eng::SphereCollider>();
    sphere->radius = 0.4f;
    int fresh = 0;
    auto expectFreshShapes = [&](const char* what) {
        eng::Object* f = t.make("F" + std::to_string(fresh++));
        f->setLocalPosition(o->localPosition());
        f->setLocalRotation(o->localRotation());
        f->setLocalScale(o->localScale());
        if (o->parent()) f->setParent(o->parent(), false);
        auto* fbox = f->AddComponent<eng::BoxCollider>();
        fbox->size = box->size;
        fbox->center = box->center;
        auto* fsphere = f->AddComponent<eng::SphereCollider>();
        fsphere->radius = sphere->radius;
        fsphere->center = sphere->center;
        EXPECT_EQ(std::memcmp(&box->worldShape(), &fbox->worldShape(), sizeof(eng::WorldShape)), 0) << what;
        EXPECT_EQ(std::memcmp(&sphere->worldShape(), &fsphere->worldShape(), sizeof(eng::WorldShape)), 0)
            << what;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved",
         [&] {
             o->setLocalPosition({3, 0, -2});
         }},
        {"moved again",
         [&] {
             o->setLocalPosition({3.5f, 0, -2.25f});
         }},
        {"turned",
         [&] {
             o->setEulerAngles({0, 35, 0});
         }},
        {"moved after the turn",
         [&] {
             o->setLocalPosition({-1, 0, 4});
         }},
        {"scaled",
         [&] {
             o->setLocalScale({1, 2, 3});
         }},
        {"moved after the scale",
         [&] {
             o->setLocalPosition({-1, 0.5f, 4});
         }},
        {"the box's size changed",
         [&] {
             box->size = {1, 1, 1};
         }},
        {"the sphere's radius changed", [&] { sphere->radius = 0.75f; }},
        {"offset",
         [&] {
             box->center = sphere->center = {0, 0.5f, 0};
         }},
        {"under a parent", [&] { o->setParent(parent, false); }},
        {"the parent scaled",
         [&] {
             parent->setLocalScale({2, 2, 2});
         }},
        {"the parent turned",
         [&] {
             parent->setEulerAngles({0, 0, 20});
         }},
        {"the parent moved",
         [&] {
             parent->setLocalPosition({0, 0, 0});
         }},
        {"a root again", [&] { o->setParent(nullptr, false); }},
        {"moved as a root again",
         [&] {
             o->setLocalPosition({9, 0, 9});
         }},
    };
    expectFreshShapes("made");
    for (const Change& c : changes) {
        c.apply();
        expectFreshShapes(c.what);
    }
}

}  // namespace
