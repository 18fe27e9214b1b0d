// The real levels under the built-in player, with the waiter bots hired and working: no bot and no customer
// ever has its centre inside an open table's footprint (the table top and its chairs) other than the one it
// sits at, nor inside a counter, truck or wall (a solid collider on the layers the bots' grid keeps clear
// of).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/Session.h"
#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/Physics.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/SeatData.h"
#include "game/customers/TableManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAISendTable.h"
#include "runner/InputScript.h"
#include "runner/Sim.h"
#include "support/TempDir.h"

namespace {

// The table model's top and the chair model's seat, about their objects' origins.
constexpr float kTableTopRadius = 0.74f;
constexpr float kChairHalf = 0.25f;

struct Footprint {
    std::string what;
    float x0, x1, z0, z1;
    const eng::Object* table = nullptr;  // the table it belongs to; none for a counter
    bool holds(const eng::Vec3& p) const { return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1; }
};

std::vector<Footprint> footprintsOf(eng::World& w) {
    std::vector<Footprint> out;
    w.each<mc::TableManager>([&](mc::TableManager& t) {
        eng::Object* o = t.gameObject();
        if (!o->activeInHierarchy()) return;
        eng::Vec3 c = o->position();
        Footprint f{o->path(),
                    c.x - kTableTopRadius,
                    c.x + kTableTopRadius,
                    c.z - kTableTopRadius,
                    c.z + kTableTopRadius,
                    o};
        for (const eng::ObjRef& s : t.Seats)
            if (eng::Object* seat = s.get()) {
                eng::Vec3 p = seat->position();
                f.x0 = std::min(f.x0, p.x - kChairHalf);
                f.x1 = std::max(f.x1, p.x + kChairHalf);
                f.z0 = std::min(f.z0, p.z - kChairHalf);
                f.z1 = std::max(f.z1, p.z + kChairHalf);
            }
        out.push_back(f);
    });
    eng::NavSurface* nav = w.navSurface();
    const std::uint32_t solid = nav ? nav->obstacleMask : 0;
    for (eng::Collider* c : w.colliders()) {
        eng::Object* o = c->gameObject();
        if (c->isTrigger || !c->isActiveAndEnabled() || o->layer < 0 || o->layer > 31 ||
            !((solid >> o->layer) & 1u))
            continue;
        if (o->GetComponent<eng::NavMeshAgent>() || o->GetComponent<mc::AIcontroller>()) continue;
        eng::Aabb b = c->worldBounds();
        out.push_back({o->path(), b.min.x, b.max.x, b.min.z, b.max.z, nullptr});
    }
    return out;
}

// The table a customer sits at (or walks to or from): its seat's parent.
const eng::Object* tableOf(const mc::AIcontroller& c) {
    auto* seat = dynamic_cast<mc::SeatData*>(c.source());
    return seat && seat->gameObject()->parent() ? seat->gameObject()->parent() : nullptr;
}

struct Crossing {
    double t;
    std::string who, where;
    eng::Vec3 at;
};

struct WalkRun {
    testsupport::TempDir tmp{"walk-around"};
    struct Drain {
        ~Drain() { mc::SaveLoadSystem::waitForWrites(); }
    } drain;
    eng::SceneManager scenes{eng::Content::shared()};
    mc::autoplay::Session session{eng::Content::shared().buildScenes()};
    std::vector<Crossing> crossings;
    std::map<std::string, int> counts;  // by kind of walker and of footprint
    int hiredFrames = 0;
    double firstHire = -1;
    // Arrivals of a bot at one of its tables' serving points: the grid still leads there.
    int servingVisits = 0;
    std::map<const eng::Object*, bool> atTable;

    void run(const std::string& scene, double seconds, double dt) {
        mc::RunOptions o;
        o.scene = scene;
        o.seconds = seconds;
        o.dt = dt;
        o.dataDir = (tmp.path / "data").string();
        mc::RunHooks hooks;
        hooks.beforeFrame = [&](eng::World& w, double t) { session.beforeFrame(w, t, dt); };
        hooks.afterFrame = [&](eng::World& w, double t) {
            session.afterFrame(w, t);
            check(w, t);
        };
        eng::SaveStatus::reset();
        eng::Debug::clear();
        mc::runSim(o, scenes, {}, nullptr, &hooks);
        session.finish();
    }

    void note(double t, const eng::Object* who, const char* kind, const Footprint& f) {
        ++counts[std::string(kind) + (f.table ? " in a table" : " in " + f.what)];
        if (crossings.size() < 12) crossings.push_back({t, who->path(), f.what, who->position()});
    }

    void check(eng::World& w, double t) {
        std::vector<Footprint> prints = footprintsOf(w);
        bool anyHired = false;
        w.each<mc::PlayerAIMove>([&](mc::PlayerAIMove& b) {
            if (!b.hired()) return;
            anyHired = true;
            eng::Vec3 p = b.gameObject()->position();
            for (const Footprint& f : prints)
                if (f.holds(p)) note(t, b.gameObject(), "bot", f);
            bool there = false;
            if (auto* leg = b.gameObject()->GetComponent<mc::PlayerAISendTable>())
                for (size_t i = 1; i < leg->MovePaths.size(); ++i)
                    if (eng::Object* point = leg->MovePaths[i].get();
                        point && glm::distance(point->position(), p) < 0.1f)
                        there = true;
            bool& was = atTable[b.gameObject()];
            servingVisits += there && !was;
            was = there;
        });
        hiredFrames += anyHired;
        if (anyHired && firstHire < 0) firstHire = t;
        w.each<mc::AIcontroller>([&](mc::AIcontroller& c) {
            if (!c.gameObject()->activeInHierarchy()) return;
            const eng::Object* own = tableOf(c);
            for (const Footprint& f : prints)
                if (f.table != own && f.holds(c.gameObject()->position()))
                    note(t, c.gameObject(), "customer", f);
        });
    }

    std::string report() const {
        std::ostringstream s;
        for (auto& [k, n] : counts) s << "  " << k << ": " << n << " frames\n";
        for (const Crossing& c : crossings)
            s << "  " << c.t << " s: " << c.who << " at (" << c.at.x << ", " << c.at.z << ") in " << c.where
              << "\n";
        return s.str();
    }
};

// MC_WALK_SECONDS runs each level for that long instead, to measure a longer stretch of play.
double secondsOr(double fallback) {
    const char* s = std::getenv("MC_WALK_SECONDS");
    return s ? std::atof(s) : fallback;
}

// Long enough for the built-in player to hire the level's first waiter (about 8 minutes into the first level
// from a fresh save, 14 into the second) and for the waiter to work a few minutes among the open tables,
// walking past the ones it does not serve. A test for each level, so that the two can run side by side.
void walkAroundTablesExpectKeptOut(const char* level, double seconds) {
    WalkRun r;
    r.run(level, secondsOr(seconds), 1.0 / 30);
    EXPECT_GT(r.hiredFrames, 30 * 60)
        << "a waiter worked for at least a minute (hired at " << r.firstHire << " s)";
    EXPECT_GE(r.servingVisits, 10) << "and walked up to its tables";
    EXPECT_TRUE(r.counts.empty()) << "walked into footprints:\n" << r.report();
}

TEST(WalkAroundTables, BotsAndCustomersKeepOutOfTablesAndCountersInTheFirstLevel) {
    walkAroundTablesExpectKeptOut("level-1", 900);
}

TEST(WalkAroundTables, BotsAndCustomersKeepOutOfTablesAndCountersInTheSecondLevel) {
    walkAroundTablesExpectKeptOut("level-2", 1200);
}

}  // namespace
