// Waiter bots at work, and what their walking costs.
//
// The shift: one or two wings of twenty tables (two to four seats each, a solid top in the middle that the
// walkable grid keeps clear of), each wing with its hot-dog station (a solid counter behind it) and four
// bots, one per row of tables, with a serving point in front of every table of the court. The spawner
// fills the seats, the walkable grid is laid and the bots are hired (as the staff station hires them) after
// the first frame, and from then on nothing is helped along: the bots fetch, wait for orders and serve on
// their own. Timed: game logic (SceneManager::frame at 1/60 s) after a warm-up of a minute, in which every
// bot has had time to fetch and serve.
//
// The queries: NavSurface::findPath between random pairs of walkable points, and
// NavMeshAgent::SetDestination to a new goal (one re-plan each), per call. Scene 0 is a court of the court
// demo's size (its floor, walls, truck and street as the demo has them, with solid tops on its two tables
// and four more, and counters behind its two stations), since no staff demo scene is in the content yet;
// scene 1 is the two-wing shift court.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BenchContent.h"
#include "BenchProfile.h"
#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/TableManager.h"
#include "game/money/MoneyStackable.h"
#include "game/player/CharacterStackManager.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/support/CourtScene.h"
#include "game/support/KitchenScene.h"
#include "game/support/StaffScene.h"

namespace {

using benchcontent::BenchContent;
using benchcontent::readJson;
using eng::json;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTablesPerWing = 20, kColumns = 5, kBotsPerWing = 4;
constexpr float kTableSpacing = 4;

json solidBox(const std::string& name, eng::Vec3 at, eng::Vec3 size) {
    return {
        {"name", name},
        {"position", {at.x, at.y, at.z}},
        {"components",
         {{{"type", "BoxCollider"}, {"center", {0, size.y / 2, 0}}, {"size", {size.x, size.y, size.z}}}}}};
}

float wingCentre(int wing) { return wing == 0 ? -11.0f : 11.0f; }

eng::Vec3 tableAt(int wing, int i) {
    return {wingCentre(wing) + kTableSpacing * float(i % kColumns - 2), 0,
            -4 + kTableSpacing * float(i / kColumns)};
}

// In the table's volume (x ±1.7, z ±1.3) on its entrance side, clear of its top and the grid's margin.
eng::Vec3 servingPoint(eng::Vec3 table) { return table + eng::Vec3(0, 0, -1.2f); }

json shiftScene(int wings) {
    json scene = gametest::courtScene();
    // The walkable grid over both wings; its Start bakes it, looking through the bots.
    scene["objects"].push_back(
        {{"name", "Nav"}, {"components", {{{"type", "NavSurface"}, {"min", {-26, -16}}, {"max", {26, 20}}}}}});
    // Floor for both wings, their stations and the entrance.
    json& ground = gametest::object(scene, "Ground");
    ground["position"] = {0, -0.5, 2};
    ground["components"][0]["size"] = {52, 1, 36};
    json& data = gametest::component(scene, "Registry", "SceneData");
    data["stuffMaxStack"] = {3};
    data["stuffMoveSpeed"] = {3};
    std::vector<eng::Vec3> serving;
    for (int w = 0; w < wings; ++w)
        for (int i = 0; i < kTablesPerWing; ++i) {
            const int id = w * kTablesPerWing + i;
            const std::string name = "W" + std::to_string(w) + "T" + std::to_string(i);
            const eng::Vec3 at = tableAt(w, i);
            gametest::addTable(scene, name, at.x, at.z, 2 + i % 3);
            json& table = gametest::object(scene, name);
            json& manager = gametest::component(scene, name, "TableManager");
            manager["TableID"] = id;
            manager["botIndex"] = w * kBotsPerWing + i / kColumns;  // a bot per row
            table["children"].push_back(solidBox("Top", {0, 0, 0}, {1, 0.8f, 1}));
            serving.push_back(servingPoint(at));
        }
    json bots = json::array();
    for (int w = 0; w < wings; ++w) {
        const float cx = wingCentre(w);
        json station =
            gametest::stationObject("W" + std::to_string(w) + "Station", {cx, 0, 15}, "Hotdog", "hotdog", 3);
        station["children"].push_back(solidBox("Counter", {0, 0, 1.2f}, {3, 1, 0.8f}));
        scene["objects"].push_back(station);
        for (int b = 0; b < kBotsPerWing; ++b) {
            const std::string name = "W" + std::to_string(w) + "Bot" + std::to_string(b);
            gametest::BotPoints points{.middle = {cx, 0, 11.5f},
                                       .station = {cx, 0, 14},
                                       .hold = {cx - 3 + 2.0f * float(b), 0, 11},
                                       .tables = serving};
            gametest::addBot(scene, name, w * kBotsPerWing + b, points);
            bots.push_back(name);
        }
    }
    gametest::component(scene, "Registry", "PlayerAIdatabase")["AllPlayerAIlist"] = bots;
    return scene;
}

struct ShiftCensus {
    double customers = 0, seatsEating = 0, seatsOrdered = 0, billsResting = 0;
    void add(eng::World& w) {
        customers += double(w.count<mc::AIcontroller>());
        w.each<mc::TableManager>([&](mc::TableManager& t) {
            for (int s : t.conditions()) {
                seatsEating += s == mc::TableManager::kEating;
                seatsOrdered += s == mc::TableManager::kOrdered;
            }
        });
        w.each<mc::MoneyStackable>([&](mc::MoneyStackable& b) { billsResting += !b.flying(); });
    }
};

// Meals the bots handed over: their stacks only shrink by serving.
struct Deliveries {
    std::vector<int> last;
    std::vector<long> byBot;
    long served = 0;
    void observe(const std::vector<mc::CharacterStackManager*>& stacks) {
        last.resize(stacks.size(), 0);
        byBot.resize(stacks.size(), 0);
        for (size_t i = 0; i < stacks.size(); ++i) {
            const int now = stacks[i]->currentStack;
            if (now < last[i]) {
                served += last[i] - now;
                byBot[i] += last[i] - now;
            }
            last[i] = now;
        }
    }
    int botsServing() const {
        return int(std::count_if(byBot.begin(), byBot.end(), [](long n) { return n > 0; }));
    }
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

std::vector<mc::CharacterStackManager*> botStacks(eng::World& world) {
    std::vector<mc::CharacterStackManager*> stacks;
    world.each<mc::PlayerAIMove>([&](mc::PlayerAIMove& bot) {
        stacks.push_back(bot.gameObject()->GetComponent<mc::CharacterStackManager>());
    });
    return stacks;
}

// The argument is the number of wings: twenty tables and four bots each.
void BM_StaffShift(benchmark::State& state) {
    const int wings = int(state.range(0));
    BenchContent bench(shiftScene(wings));
    eng::SceneManager& scenes = bench.scenes();
    eng::World& world = scenes.world();
    scenes.frame(kDt);
    int hired = 0;
    if (mc::PlayerAIdatabase* db = mc::PlayerAIdatabase::instance.get())
        for (auto& bot : db->AllPlayerAIlist)
            if (mc::PlayerAIMove* b = bot.get()) {
                b->EnableAI();
                ++hired;
            }
    if (hired != wings * kBotsPerWing) {
        state.SkipWithError("the staff registry does not list every bot");
        return;
    }
    const std::vector<mc::CharacterStackManager*> stacks = botStacks(world);
    Deliveries warmDeliveries;
    // Four bots share a station cooking one item per two seconds: a minute for each to have fetched a full
    // stack and taken it to its tables.
    for (int i = 0; i < 60 * 60; ++i) {
        scenes.frame(kDt);
        warmDeliveries.observe(stacks);
    }
    if (warmDeliveries.served == 0) {
        state.SkipWithError("no bot served a meal during the warm-up");
        return;
    }
    world.profileTotals().reset();
    eng::Debug::clear();
    Deliveries deliveries;
    deliveries.last = warmDeliveries.last;
    ShiftCensus sum;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scenes.frame(kDt);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        deliveries.observe(stacks);
        sum.add(world);
    }
    if (us.empty()) return;
    if (deliveries.served == 0 || sum.seatsEating == 0) {
        state.SkipWithError("the bots served nothing in the timed frames");
        return;
    }
    const double frames = double(us.size());
    state.counters["tables"] = wings * kTablesPerWing;
    state.counters["bots"] = hired;
    state.counters["customers"] = sum.customers / frames;
    state.counters["seats_eating"] = sum.seatsEating / frames;
    state.counters["seats_ordered"] = sum.seatsOrdered / frames;
    state.counters["bills_resting"] = sum.billsResting / frames;
    state.counters["meals_served_per_s"] = double(deliveries.served) / (frames * kDt);
    state.counters["bots_serving"] = deliveries.botsServing();
    // Walks a bot gave up on as unreachable (the log keeps the latest lines only; enough for a sign).
    double unreachable = 0;
    for (const std::string& line : eng::Debug::lines())
        unreachable += line.find("no way to") != std::string::npos;
    state.counters["walks_given_up"] = unreachable;
    if (eng::Debug::dropped() > 0) state.counters["log_lines_dropped"] = double(eng::Debug::dropped());
    state.counters["median_us"] = quantile(us, 0.5);
    state.counters["p99_us"] = quantile(us, 0.99);
    reportPhases(state, world);
}
// A minute of play: a bot's round (station, tables, back) takes some twenty seconds.
BENCHMARK(BM_StaffShift)->Arg(1)->Arg(2)->Iterations(60 * 60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The court demo's floor, walls, street and truck, with solid tables and station counters where a staffed
// court of that size has them.
json demoSizedCourt() {
    json demo = readJson(std::filesystem::path(MC_DEFAULT_CONTENT_DIR) / "scenes" / "court-demo.json");
    const std::set<std::string> kept = {"Ground",    "Street",        "BackWall",       "LeftWall",
                                        "RightWall", "FrontWallLeft", "FrontWallRight", "Truck"};
    json objects = json::array();
    for (auto& o : demo["objects"])
        if (kept.count(o.value("name", ""))) {
            json bare = {{"name", o["name"]}, {"layer", o.value("layer", 0)}, {"components", json::array()}};
            for (const char* k : {"position", "rotation", "scale"})
                if (o.contains(k)) bare[k] = o[k];
            for (auto& c : o["components"])
                if (c["type"] == "BoxCollider") bare["components"].push_back(c);
            objects.push_back(bare);
        }
    // The demo's two tables, and four more in the free half of the floor.
    const eng::Vec3 tables[] = {{-2.3f, 0, 1.6f}, {-2.3f, 0, -2.6f}, {-5, 0, -6},
                                {-1, 0, -6},      {4, 0, -2.5f},     {4, 0, 1.5f}};
    int n = 0;
    for (const eng::Vec3& t : tables)
        objects.push_back(solidBox("Table" + std::to_string(n++), t, {1, 0.8f, 1}));
    // Behind the demo's hot-dog and burger stations.
    objects.push_back(solidBox("HotDogCounter", {-3.3f, 0, 7}, {1.9f, 1, 0.8f}));
    objects.push_back(solidBox("BurgerCounter", {-0.8f, 0, 7}, {1.9f, 1, 0.8f}));
    objects.push_back(
        {{"name", "Nav"}, {"components", {{{"type", "NavSurface"}, {"min", {-8, -10}}, {"max", {9, 9}}}}}});
    return {{"objects", objects}};
}

json navScene(int which) {
    json scene = which == 0 ? demoSizedCourt() : shiftScene(2);
    scene["objects"].push_back(
        {{"name", "Walker"}, {"components", {{{"type", "NavMeshAgent"}, {"speed", 3}}}}});
    return scene;
}

// Random start and goal pairs among the walkable cells' centres (with a jitter inside the cell), each goal
// far enough from the last one that the agent re-plans for it.
std::vector<std::pair<eng::Vec3, eng::Vec3>> walkablePairs(const eng::NavSurface& nav, int count,
                                                           int& cells) {
    std::vector<eng::Vec3> points;
    const int nx = int(std::ceil((nav.max.x - nav.min.x) / nav.cellSize));
    const int nz = int(std::ceil((nav.max.y - nav.min.y) / nav.cellSize));
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x)
            if (nav.walkable(x, z)) points.push_back(nav.cellCenter(x, z, 0));
    cells = int(points.size());
    std::vector<std::pair<eng::Vec3, eng::Vec3>> pairs;
    if (points.size() < 2) return pairs;
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    std::uniform_real_distribution<float> jitter(-0.4f * nav.cellSize, 0.4f * nav.cellSize);
    eng::Vec3 lastGoal(1e9f);
    while (int(pairs.size()) < count) {
        eng::Vec3 a = points[pick(rng)], b = points[pick(rng)];
        b += eng::Vec3(jitter(rng), 0, jitter(rng));
        if (glm::length(b - lastGoal) <= 0.5f) continue;
        pairs.emplace_back(a, b);
        lastGoal = b;
    }
    return pairs;
}

struct NavBench {
    BenchContent bench;
    eng::NavSurface* nav = nullptr;
    eng::NavMeshAgent* agent = nullptr;
    std::vector<std::pair<eng::Vec3, eng::Vec3>> pairs;
    int cells = 0;
    explicit NavBench(int which) : bench(navScene(which)) {
        bench.scenes().frame(kDt);  // the demo-sized court's grid bakes in its Start, as in play
        nav = bench.scenes().world().navSurface();
        if (eng::Object* w = bench.scenes().world().find("Walker"))
            agent = w->GetComponent<eng::NavMeshAgent>();
        if (nav) pairs = walkablePairs(*nav, 4096, cells);
    }
    bool ready(benchmark::State& state) {
        if (!nav || !nav->baked() || !agent || pairs.empty()) {
            state.SkipWithError("the court has no baked walkable grid, walker or walkable cells");
            return false;
        }
        return true;
    }
};

void BM_StaffNavFindPath(benchmark::State& state) {
    NavBench b(int(state.range(0)));
    if (!b.ready(state)) return;
    size_t i = 0;
    double corners = 0;
    for (auto _ : state) {
        const auto& [from, to] = b.pairs[i];
        std::vector<eng::Vec3> path = b.nav->findPath(from, to);
        corners += double(path.size());
        benchmark::DoNotOptimize(path.data());
        i = (i + 1) % b.pairs.size();
    }
    state.counters["walkable_cells"] = b.cells;
    state.counters["corners_per_path"] = corners / double(state.iterations());
}
BENCHMARK(BM_StaffNavFindPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StaffNavSetDestination(benchmark::State& state) {
    NavBench b(int(state.range(0)));
    if (!b.ready(state)) return;
    eng::Object* walker = b.agent->gameObject();
    size_t i = 0;
    double reachable = 0;
    for (auto _ : state) {
        const auto& [from, to] = b.pairs[i];
        // Placing the walker is timed too: pausing the clock would cost more than it does.
        walker->setPosition(from);
        b.agent->SetDestination(to);
        reachable += b.agent->destinationReachable();
        i = (i + 1) % b.pairs.size();
    }
    state.counters["walkable_cells"] = b.cells;
    state.counters["reachable"] = reachable / double(state.iterations());
}
BENCHMARK(BM_StaffNavSetDestination)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A table's footprint shown or hidden in the grid (an obstacle's own area baked again), against the whole
// grid baked from scratch: what a table bought in play costs the frame it opens.
void BM_StaffNavTableShown(benchmark::State& state) {
    NavBench b(int(state.range(0)));
    if (!b.ready(state)) return;
    eng::Object* table = b.bench.scenes().world().createObject("ShownTable");
    table->setLocalPosition(b.pairs[0].second);
    table->AddComponent<eng::NavMeshObstacle>()->size = {2.5f, 1, 1.5f};
    for (auto _ : state) table->SetActive(!table->activeSelf());
}
BENCHMARK(BM_StaffNavTableShown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StaffNavBake(benchmark::State& state) {
    NavBench b(int(state.range(0)));
    if (!b.ready(state)) return;
    for (auto _ : state) b.nav->bake();
}
BENCHMARK(BM_StaffNavBake)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
