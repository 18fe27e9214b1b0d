/*
 * Checks trigger events, ray casts and rigid bodies by building a small world for each case,
 * changing it, stepping it and comparing the outcome. Trigger tests mostly put a Recorder on the
 * objects; it writes its events to a log shared by the whole process, and takeLog() hands that log
 * over and empties it. Changes to colliders show up as events only after the next step(), and a
 * test must drain the log before the part it wants to judge. Ray casts need no step after a change
 * and are compared with distances worked out by hand. Rigid bodies are compared with the exact
 * motion.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Recorder.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TestWorld;
using Log = std::vector<std::string>;

namespace {

// A trigger volume "Zone" at the origin and a solid "Mover" that starts outside it.
struct TriggerScene : TestWorld {
    eng::BoxCollider* zone;
    eng::BoxCollider* mover;
    // The mover's default box is a unit cube, so at x = 5 it is well clear of the zone, which ends
    // at x = 1. The step lets both objects start, and takeLog() throws away what they logged, so a
    // test begins with an empty log and no overlap.
    TriggerScene() {
        zone = box("Zone", {0, 0, 0}, true, {2, 2, 2});
        zone->gameObject()->AddComponent<Recorder>();
        mover = box("Mover", {5, 0, 0}, false);
        mover->gameObject()->AddComponent<Recorder>();
        step();
        takeLog();
    }
    // Sets the world position, so it still means the same place once a test has hung the mover
    // under a parent.
    void moveTo(float x) { mover->gameObject()->setPosition({x, 0, 0}); }
    // Keeps the enter and exit lines in the order they were logged. The other lines are lost, as
    // takeLog() has emptied the log by then, and a second call without a step in between returns
    // nothing.
    std::vector<std::string> triggerLog() {
        std::vector<std::string> out;
        for (auto& l : takeLog())
            if (l.find("Enter(") != std::string::npos || l.find("Exit(") != std::string::npos)
                out.push_back(l);
        return out;
    }
};

TEST(Trigger, EnterAndExitReachBothObjectsOnceEach) {
    TriggerScene s;
    s.moveTo(1.4f);  // touching counts: box half sizes 1 + 0.5
    s.step();
    EXPECT_EQ(s.triggerLog(), (Log{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
    // Moving on inside the zone for three frames must not enter again: an event marks a change of
    // the overlap, not the overlap itself.
    s.moveTo(0);
    s.step(3);
    EXPECT_TRUE(s.triggerLog().empty());
    s.moveTo(-3);
    s.step();
    EXPECT_EQ(s.triggerLog(), (Log{"Zone.Exit(Mover)", "Mover.Exit(Zone)"}));
}

TEST(Trigger, TwoSolidsDoNotTrigger) {
    TriggerScene s;
    // Cleared while the two are still apart, so no overlap with a trigger ever begins.
    s.zone->isTrigger = false;
    s.moveTo(0);
    s.step(2);
    EXPECT_TRUE(s.triggerLog().empty());
}

TEST(Trigger, LeavingByDisableOrDestroyEndsTheOverlapForTheSideThatRemains) {
    // A hidden or destroyed object hears nothing more; one whose collider was switched off is still there
    // and hears its own exit too.
    struct Case {
        const char* how;
        const char* gone;  // the object that went away
        bool comesBack;    // re-enabling enters again
    } cases[] = {
        {"hide mover", "Mover", true},           {"disable mover collider", "Mover", true},
        {"destroy mover", "Mover", false},       {"hide zone", "Zone", true},
        {"disable zone collider", "Zone", true}, {"destroy zone", "Zone", false},
        {"hide mover parent", "Mover", true},
    };
    // Each case starts from an overlap whose enter events are already drained, takes one side
    // away, and expects the exits in the very next frame and silence after that. Where the object
    // can return, its overlap must begin again like a new one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TriggerScene s;
        eng::Object* holder = s.make("Holder");
        // Done for all cases, so that hiding the parent differs from the others only in what is
        // switched. moveTo() comes after it and places the mover in world space.
        s.mover->gameObject()->setParent(holder);
        s.moveTo(0);
        s.step();
        s.triggerLog();
        std::string how = c.how;
        eng::BoxCollider* target = std::string(c.gone) == "Mover" ? s.mover : s.zone;
        eng::Object* o = target->gameObject();
        // rfind(text, 0) == 0 asks whether the string starts with text, so "hide mover" and "hide
        // mover parent" both land here.
        if (how.rfind("hide", 0) == 0)
            (how == "hide mover parent" ? holder : o)->SetActive(false);
        else if (how.rfind("disable", 0) == 0)
            target->setEnabled(false);
        else
            s.world.Destroy(o);
        s.step();
        std::string stays = std::string(c.gone) == "Mover" ? "Zone" : "Mover";
        // With only the collider off, both objects still listen and both log the exit. Otherwise
        // just the one that stays does: "destroy zone" gives "Mover.Exit(Zone)".
        if (how.rfind("disable", 0) == 0)
            EXPECT_EQ(s.triggerLog(), (Log{"Zone.Exit(Mover)", "Mover.Exit(Zone)"}));
        else
            EXPECT_EQ(s.triggerLog(), (Log{stays + ".Exit(" + c.gone + ")"}));
        s.step(2);
        EXPECT_TRUE(s.triggerLog().empty());
        // A destroyed object cannot be switched on again, so its case ends before o and target are
        // used once more.
        if (!c.comesBack) continue;
        if (how.rfind("hide", 0) == 0)
            (how == "hide mover parent" ? holder : o)->SetActive(true);
        else
            target->setEnabled(true);
        s.step();
        EXPECT_EQ(s.triggerLog(), (Log{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
    }
}

TEST(Trigger, InactiveObjectsGetNoTriggerEvents) {
    TriggerScene s;
    // The ghost sits at the origin, in the middle of the zone, so only its being inactive keeps
    // the two from an enter event. It is hidden before its components are added, so they are at no
    // time active.
    eng::Object* ghost = s.make("Ghost");
    ghost->SetActive(false);
    ghost->AddComponent<eng::BoxCollider>();
    ghost->AddComponent<Recorder>();
    s.step(2);
    EXPECT_TRUE(s.triggerLog().empty());
    // A disabled listener on an active object hears nothing either, the other components still do.
    Recorder* second = s.zone->gameObject()->AddComponent<Recorder>();
    second->label = "Muted";
    // The zone now has two recorders. An event reaching this one would add a line and fail the
    // exact comparison below.
    second->setEnabled(false);
    s.moveTo(0);
    s.step();
    EXPECT_EQ(s.triggerLog(), (Log{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
}

TEST(Trigger, ManyMoversSpreadOverCellsAreAllSeen) {
    // Movers in a line through one long trigger and through small triggers far apart; each overlap once.
    TestWorld t;
    t.box("Long", {0, 0, 0}, true, {100, 1, 1})->gameObject()->AddComponent<Recorder>();
    for (int i = 0; i < 20; ++i) {
        // The centres run from -47.5 to 47.5 in steps of 5, all inside the long box, which ends at
        // 50 on either side.
        auto* m = t.box("M" + std::to_string(i), {-47.5f + 5.0f * float(i), 0, 0}, false, {0.5f, 0.5f, 0.5f});
        m->gameObject()->AddComponent<Recorder>();
    }
    // Lies on M0 and inside Long at once. Both are triggers, so Long may log it as well; the count
    // below takes only names that start with M.
    t.box("Far", {-47.5f, 0, 0}, true, {0.2f, 0.2f, 0.2f});
    t.step();
    int enters = 0;
    for (auto& l : takeLog())
        if (l.rfind("Long.Enter(M", 0) == 0) ++enters;
    EXPECT_EQ(enters, 20);
}

// Counts the trigger events of its object, to watch a crowd without a log line per event.
class TriggerCounter : public eng::Component {
    ENG_COMPONENT(TriggerCounter)
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(eng::Collider*) override { ++enters; }
    void OnTriggerExit(eng::Collider*) override { ++exits; }
};

// Thousands of small triggers crowded into one cell, all moving every frame: each frame looks at a bounded
// number of cell entries, the rest wait a frame or a few with their overlaps held, so every overlap is still
// seen once, none flickers, and a collider that leaves while waiting is simply gone.
TEST(Trigger, ACrowdInOneCellIsWorkedThroughOverFramesWithoutFlicker) {
    TestWorld t(1.0f / 60);
    // The debug log is static, so a budget line left by an earlier test would otherwise satisfy
    // the check at the end.
    eng::Debug::clear();
    auto* floor = t.box("Floor", {2, 0, 2}, false, {4, 0.2f, 4});
    auto* floorCount = floor->gameObject()->AddComponent<TriggerCounter>();
    std::vector<eng::BoxCollider*> crowd;
    std::vector<TriggerCounter*> counts;
    for (int i = 0; i < 2000; ++i) {
        // 40 columns by 50 rows, from 0.1 to about 3.8 on a floor that spans 0 to 4. The spacing
        // of 0.095 and 0.075 is wider than the 0.02 boxes, so they do not touch each other and the
        // floor is the one overlap each of them has.
        auto* c =
            t.box("C" + std::to_string(i), {0.1f + float(i % 40) * 0.095f, 0, 0.1f + float(i / 40) * 0.075f},
                  true, {0.02f, 0.5f, 0.02f});
        crowd.push_back(c);
        counts.push_back(c->gameObject()->AddComponent<TriggerCounter>());
    }
    float wobble = 0;
    for (int frame = 0; frame < 40; ++frame) {
        // The sign alternates, so a box is never more than about 0.001 from where it started.
        wobble = wobble > 0 ? -0.001f : 0.001f;  // every one moves, none leaves the floor
        // Box 1999 is destroyed in frame 1, after this loop has moved it for the last time; from
        // then on its pointer must not be used.
        for (size_t i = 0; i < crowd.size(); ++i)
            if (frame <= 1 || i != 1999) crowd[i]->gameObject()->translate({wobble, 0, 0});
        if (frame == 1) t.world.Destroy(crowd[1999]->gameObject());  // most likely waiting
        t.step();
    }
    bool budgetLogged = false;
    for (auto& l : eng::Debug::lines())
        budgetLogged = budgetLogged || l.find("overlap tests in one frame") != std::string::npos;
    // Without this line in the log the crowd would have fitted into one frame's budget, and the
    // test would say nothing about waiting.
    EXPECT_TRUE(budgetLogged);
    // Stops short of 1999, whose counter went away with its object.
    for (int i = 0; i < 1999; ++i) {
        ASSERT_EQ(counts[size_t(i)]->enters, 1) << i;
        ASSERT_EQ(counts[size_t(i)]->exits, 0) << i;
    }
    // The one that left may have been seen before it went, then its exit too.
    EXPECT_EQ(floorCount->enters - floorCount->exits, 1999);
    EXPECT_LE(floorCount->exits, 1);
}

TEST(Trigger, RotatedVolumesAndSpheresOverlapByTheirTrueShape) {
    // A 6 x 1 x 1 trigger turned 45 degrees about y (its long side now runs along x = -z): its axis-aligned
    // bounds reach 2.5 units further out in the corners than the box does.
    struct Case {
        const char* what;
        eng::Vec3 at;
        bool sphere;
        bool enters;
    } cases[] = {
        {"box in the middle", {0, 0, 0}, false, true},
        {"box along the long axis", {1.8f, 0, -1.8f}, false, true},
        {"box in the bounds' corner", {1.8f, 0, 1.8f}, false, false},
        {"box just off the long face", {1.1f, 0, 0.1f}, false, false},
        {"sphere in the bounds' corner", {2.0f, 0, 2.0f}, true, false},
        {"sphere off the end", {2.12f + 0.6f, 0, -2.12f - 0.6f}, true, false},
        {"sphere over the end", {2.12f + 0.2f, 0, -2.12f - 0.2f}, true, true},
        {"sphere above it", {0, 0.85f, 0}, true, true},
        {"sphere clear above it", {0, 1.2f, 0}, true, false},
    };
    // The zone's long face lies 0.5 from its axis and its ends 3 from the centre, at x = 2.12, z =
    // -2.12. The box at (1.1, 0.1) is 1.2 / sqrt(2) = 0.85 from the axis and reaches 0.21 towards
    // it, so it stays clear. A sphere 0.2 past the end in x and z is 0.28 away, within its radius
    // of 0.4; at 0.6 it is 0.85 away and misses.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld t;
        auto* zone = t.box("Zone", {0, 0, 0}, true, {6, 1, 1});
        zone->gameObject()->setEulerAngles({0, 45, 0});
        zone->gameObject()->AddComponent<Recorder>();
        eng::Object* m = t.make("M");
        m->setLocalPosition(c.at);
        if (c.sphere)
            m->AddComponent<eng::SphereCollider>()->radius = 0.4f;
        else
            m->AddComponent<eng::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
        t.step();
        bool entered = false;
        // Only the zone has a recorder, so this is the one line that reports the pair; other lines
        // are ignored.
        for (auto& l : takeLog()) entered |= l == "Zone.Enter(M)";
        EXPECT_EQ(entered, c.enters);
    }
}

TEST(Trigger, StillOverlapsCarryOverAndChangesInPlaceAreSeen) {
    TestWorld t;
    auto* zone = t.box("Zone", {0, 0, 0}, true, {2, 2, 2});
    zone->gameObject()->AddComponent<Recorder>();
    auto* still = t.box("Still", {0.5f, 0, 0}, false);
    auto* near = t.box("Near", {3, 0, 0}, false, {0.5f, 0.5f, 0.5f});
    // Two movers sharing many cells with the zone, moving together: one enter, no flicker.
    auto* wide = t.box("Wide", {0, 0, 0}, true, {30, 1, 30});
    auto* rider = t.box("Rider", {0, 0, 0}, false, {20, 1, 20});
    // Returns exits as well as enters and empties the log, so each call covers the frames since
    // the one before.
    auto enters = [&] {
        std::vector<std::string> out;
        for (auto& l : takeLog())
            if (l.find("Enter(") != std::string::npos || l.find("Exit(") != std::string::npos)
                out.push_back(l);
        return out;
    };
    wide->gameObject()->AddComponent<Recorder>();
    t.step();
    auto first = enters();
    EXPECT_EQ(std::count(first.begin(), first.end(), "Zone.Enter(Still)"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Wide.Enter(Rider)"), 1);
    // Wide and Rider shift together by one unit in x and z per frame, up to 4. At every stop they
    // still cover the zone and the small boxes, so no pair begins or ends.
    for (int i = 0; i < 5; ++i) {
        wide->gameObject()->setLocalPosition({float(i), 0, float(i)});
        rider->gameObject()->setLocalPosition({float(i), 0, float(i)});
        t.step();
    }
    EXPECT_TRUE(enters().empty()) << "nothing changed for the still pair; the moving pair stayed together";

    // Grown in place, not moved: it now reaches the zone.
    near->size = {4, 1, 1};
    t.step();
    // Near now spans x = 1 to 5 and just touches the zone's face at x = 1, which counts. It was
    // inside Wide all along, so Wide logs nothing.
    EXPECT_EQ(enters(), (Log{"Zone.Enter(Near)"}));
    // Switched off while nothing moved: its overlaps end, and come back with it.
    still->setEnabled(false);
    t.step();
    // Still has no recorder, so only the two triggers it lay in report. Rider overlaps it too, but
    // both are solid.
    EXPECT_EQ(enters(), (Log{"Zone.Exit(Still)", "Wide.Exit(Still)"}));
    still->setEnabled(true);
    t.step();
    EXPECT_EQ(enters(), (Log{"Zone.Enter(Still)", "Wide.Enter(Still)"}));
}

struct RayScene : TestWorld {
    // The walls are unit cubes, so their front faces are at z = 2.5, 5.5 and 8.5. The trigger's
    // face is at z = 1 on the same layer as Near: a cast that counted triggers would stop there
    // first.
    RayScene() {
        // Three walls in front of the origin along +z on layers 1, 2 and 3, and a trigger before them all.
        box("Near", {0, 0, 3}, false)->gameObject()->layer = 1;
        box("Mid", {0, 0, 6}, false)->gameObject()->layer = 2;
        box("Far", {0, 0, 9}, false)->gameObject()->layer = 3;
        box("Volume", {0, 0, 1.5f}, true)->gameObject()->layer = 1;
        step();
    }
};

TEST(Raycast, NearestHitAmongTheLayersOfTheMask) {
    struct Case {
        std::uint32_t mask;
        float maxDistance;
        const char* hit;  // null: no hit
        float distance;
    } cases[] = {
        {0xffffffffu, 100, "Near", 2.5f},
        {(1u << 2) | (1u << 3), 100, "Mid", 5.5f},
        {1u << 3, 100, "Far", 8.5f},
        {1u << 0, 100, nullptr, 0},
        {0, 100, nullptr, 0},
        {0xffffffffu, 2.4f, nullptr, 0},
        {0xffffffffu, 2.5f, "Near", 2.5f},
    };
    RayScene s;
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " max " << c.maxDistance);
        eng::RaycastHit hit;
        // The direction has length 2 on purpose: distances must come out in world units and not in
        // multiples of the vector given.
        bool any = s.world.Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask);
        ASSERT_EQ(any, c.hit != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.object()->name, c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST(Raycast, HiddenAndDestroyedCollidersAreNotHit) {
    RayScene s;
    eng::RaycastHit hit;
    // No step() between the changes and the casts: a hidden or destroyed collider must be out of
    // reach at once.
    s.world.find("Near")->SetActive(false);
    ASSERT_TRUE(s.world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.object()->name, "Mid");
    s.world.Destroy(s.world.find("Mid"));
    ASSERT_TRUE(s.world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.object()->name, "Far");
}

TEST(Raycast, SpheresAreHitOnTheirScaledSurface) {
    struct Case {
        const char* what;
        eng::Vec3 position, scale, origin, dir;
        float radius;
        bool hits;
        float distance;
    } cases[] = {
        {"straight on", {0, 0, 10}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 1, true, 9},
        {"scaled by its largest axis", {0, 0, 10}, {1, 3, 1}, {0, 0, 0}, {0, 0, 1}, 1, true, 7},
        {"grazing past", {1.1f, 0, 10}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 1, false, 0},
        {"behind the ray", {0, 0, -10}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 1, false, 0},
        {"from inside", {0, 0, 0}, {1, 1, 1}, {0, 0.5f, 0}, {0, 1, 0}, 1, true, 0},
    };
    // The radius grows with the largest scale, so 1 x 3 puts the surface at 10 - 3 = 7. At x = 1.1
    // the ray passes a sphere of radius 1, and a ray that starts inside hits at distance 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld t;
        eng::Object* o = t.make("S");
        o->setLocalPosition(c.position);
        o->setLocalScale(c.scale);
        o->AddComponent<eng::SphereCollider>()->radius = c.radius;
        eng::RaycastHit hit;
        ASSERT_EQ(t.world.Raycast(c.origin, c.dir, hit, 100), c.hits);
        if (c.hits) EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
}

TEST(Raycast, DistanceToScaledRotatedAndOffsetBoxes) {
    struct Case {
        const char* what;
        eng::Vec3 position, euler, scale, center, size;
        eng::Vec3 origin, dir;
        float distance;
        eng::Vec3 normal;
    } cases[] = {
        {"plain",
         {0, 0, 10},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {2, 2, 2},
         {0, 0, 0},
         {0, 0, 1},
         9,
         {0, 0, -1}},
        {"scaled along the ray",
         {0, 0, 10},
         {0, 0, 0},
         {1, 1, 4},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         8,
         {0, 0, -1}},
        {"yawed 90 with long x",
         {0, 0, 10},
         {0, 90, 0},
         {4, 1, 1},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         8,
         {0, 0, -1}},
        {"yawed 45, off the edge",
         {0, 0, 10},
         {0, 45, 0},
         {1, 1, 1},
         {0, 0, 0},
         {2, 2, 2},
         {0.2f, 0, 0},
         {0, 0, 1},
         10 - std::sqrt(2.0f) + 0.2f,
         {0.7071f, 0, -0.7071f}},
        {"scaled centre offset",
         {0, 0, 10},
         {0, 0, 0},
         {2, 2, 2},
         {0, 0, 1},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 1},
         11,
         {0, 0, -1}},
        {"from above",
         {3, 0, 0},
         {0, 0, 0},
         {1, 3, 1},
         {0, 0, 0},
         {1, 1, 1},
         {3, 10, 0},
         {0, -1, 0},
         8.5f,
         {0, 1, 0}},
        {"from the side, diagonal",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {2, 2, 2},
         {-4, 0, -4},
         {1, 0, 1},
         3 * std::sqrt(2.0f),
         {-1, 0, 0}},
        {"origin inside",
         {0, 0, 0},
         {0, 30, 0},
         {3, 3, 3},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {1, 0, 0},
         0,
         {-1, 0, 0}},
    };
    // The distances follow from the near face. A size of 1 scaled by 4 reaches 2 towards the ray:
    // 10 - 2 = 8. Turned by 45 degrees, the 2 x 2 box has its edge sqrt(2) in front of the centre,
    // and 0.2 to the side the surface is 0.2 further back. A centre offset is scaled too: 10 + 1 *
    // 2, less the half size 1, is 11. From inside, the distance is 0 and the normal points back
    // against the ray, whatever the box's turn.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld t;
        eng::BoxCollider* b = t.box("Box", c.position, false, c.size);
        b->center = c.center;
        b->gameObject()->setEulerAngles(c.euler);
        b->gameObject()->setLocalScale(c.scale);
        eng::RaycastHit hit;
        ASSERT_TRUE(t.world.Raycast(c.origin, c.dir, hit, 100));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        eng::Vec3 expectedPoint = c.origin + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::length(hit.point - expectedPoint), 0, 1e-4f);
        // The diagonal ray meets the box exactly at the edge at (-1, -1), where two faces join and
        // either normal would do.
        if (std::string(c.what) != "from the side, diagonal")
            EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-3f) << hit.normal.x << " " << hit.normal.z;
        // A limit just short of the surface must miss. For the origin inside the box this limit is
        // -0.01, which must miss as well.
        EXPECT_FALSE(t.world.Raycast(c.origin, c.dir, hit, c.distance - 0.01f));
    }
}

TEST(RigidBody, GravityAndAContinuousForceIntegrateOncePerFrame) {
    struct Case {
        const char* what;
        float mass;
        bool gravity;
        eng::Vec3 force;  // added before every frame
        eng::Vec3 acceleration;
    } cases[] = {
        {"falls", 1, true, {0, 0, 0}, {0, -9.81f, 0}},
        {"falls regardless of mass", 5, true, {0, 0, 0}, {0, -9.81f, 0}},
        {"pushed", 2, false, {4, 0, 0}, {2, 0, 0}},
        {"pushed up against gravity", 1, true, {0, 9.81f, 1}, {0, 0, 1}},
    };
    const float dt = 0.02f;
    const int frames = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld t(dt);
        eng::Object* o = t.make("Body");
        auto* rb = o->AddComponent<eng::RigidBody>();
        rb->mass = c.mass;
        rb->useGravity = c.gravity;
        // The start frame is kept out of the measurement: position and velocity are read after it,
        // and the frames counted begin there.
        t.step();  // its start frame
        eng::Vec3 p0 = o->position(), v0 = rb->velocity;
        for (int i = 0; i < frames; ++i) {
            // A force lasts for one frame only, so a steady push has to be added again each time.
            rb->AddForce(c.force);
            t.step();
        }
        float time = dt * frames;
        EXPECT_NEAR(glm::length(rb->velocity - v0 - c.acceleration * time), 0, 1e-3f);
        // Within one frame's step of the exact path.
        eng::Vec3 exact = p0 + v0 * time + 0.5f * c.acceleration * time * time;
        // Stepping by frames strays from the parabola by half of acceleration * time * dt, about
        // 0.1 for gravity over 1 s; the bound allows twice that.
        EXPECT_LE(glm::length(o->position() - exact), glm::length(c.acceleration) * time * dt + 1e-4f);
    }
}

TEST(RigidBody, ForceLastsOneFrameAndKinematicBodiesStayPut) {
    TestWorld t(0.1f);
    eng::Object* o = t.make("Body");
    auto* rb = o->AddComponent<eng::RigidBody>();
    rb->useGravity = false;
    t.step();
    rb->AddForce({10, 0, 0});
    t.step(3);
    // One frame of force 10 at 0.1 s gives a velocity of 1, and the next two frames add nothing.
    EXPECT_NEAR(rb->velocity.x, 1.0f, 1e-5f);
    // 0.3 is three full frames at speed 1, so the velocity is updated before the position within a
    // frame; the other order would give 0.2.
    EXPECT_NEAR(o->position().x, 0.3f, 1e-5f);
    rb->isKinematic = true;
    // The speed left from the push is cleared, so that only the new force could move the body.
    rb->velocity = eng::Vec3(0);
    rb->AddForce({10, 0, 0});
    t.step(3);
    EXPECT_NEAR(o->position().x, 0.3f, 1e-5f);
    // A hidden body does not move.
    rb->isKinematic = false;
    // With gravity on, a hidden body that was still simulated would visibly fall within the three
    // frames.
    rb->useGravity = true;
    o->SetActive(false);
    t.step(3);
    EXPECT_NEAR(o->position().y, 0, 1e-6f);
}

}  // namespace
