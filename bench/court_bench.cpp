// A busy court: the court demo's table (two seats, its pile and seat paths) and its truck (line, pile,
// station, paths) copied side by side, each copy a cell of its own with its own paths, so that every
// customer walks, eats and pays the same way whatever the court's size. Nobody carries meals: between
// frames, untimed, the benchmark hands every table that needs a meal its meal, as a carrier would; the
// trucks' stations cook on their own. Nobody collects the piles either, so no money image flies and
// nothing saves: the piles grow a layer whenever they fill. The player and the other demo furniture are
// left out. Timed: game logic (SceneManager::frame at 1/60 s) after a warm-up that fills every seat and
// line, at several court sizes, so that the cost per customer per frame can be compared across them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchContent.h"
#include "BenchProfile.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AItruckEat.h"
#include "game/customers/TableManager.h"
#include "game/money/MoneyStackable.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace {

using benchcontent::BenchContent;
using benchcontent::readJson;

namespace fs = std::filesystem;
using eng::json;

constexpr float kDt = 1.0f / 60.0f;
// Cells far enough apart that no table's paths, pile or volume reach into the next cell.
constexpr float kCellSpacing = 30;
constexpr int kCellsPerRow = 8;

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// A copy of `o` with every name and path of the original's prefix renamed (a table's seats, spots, pile
// and paths all start with the table's name).
json renamed(const json& o, const std::vector<std::pair<std::string, std::string>>& names) {
    std::string s = o.dump();
    for (auto& [from, to] : names) replaceAll(s, from, to);
    return json::parse(s);
}

void shift(json& o, float dx, float dz) {
    json p = o.contains("position") ? o["position"] : json::array({0, 0, 0});
    p[0] = p[0].get<float>() + dx;
    p[2] = p[2].get<float>() + dz;
    o["position"] = p;
}

// A path whose waypoints, children of a parent at the origin, are all shifted.
json shiftedPath(json path, float dx, float dz) {
    for (auto& w : path["children"]) shift(w, dx, dz);
    return path;
}

struct CourtSize {
    int tables = 0, trucks = 0;
};

// The court demo with its table and its truck copied into `size` cells.
json courtScene(const fs::path& content, CourtSize size) {
    json demo = readJson(content / "scenes" / "court-demo.json");
    const std::set<std::string> kept = {"Main Camera", "SceneRegistry", "RestaurantUpgrade",
                                        "Entrance",    "Ground",        "CameraSpots",
                                        "UI",          "MoneyCanvas"};
    json objects = json::array(), table, tablePile, truck, truckLine, truckPile, station, paths;
    for (auto& o : demo["objects"]) {
        const std::string name = o.value("name", "");
        if (kept.count(name)) objects.push_back(o);
        if (name == "Table1") table = o;
        if (name == "Table1Pile") tablePile = o;
        if (name == "Truck") truck = o;
        if (name == "TruckLine") truckLine = o;
        if (name == "TruckPile") truckPile = o;
        if (name == "BurgerStation") station = o;
        if (name == "Paths") paths = o;
    }
    for (const json* j : {&table, &tablePile, &truck, &truckLine, &truckPile, &station, &paths})
        if (j->is_null()) throw std::runtime_error("the court demo lacks an object the benchmark copies");
    std::vector<json> tablePaths, truckPaths;
    for (auto& p : paths["children"]) {
        const std::string name = p.value("name", "");
        if (name.rfind("Table1S", 0) == 0) tablePaths.push_back(p);
        if (name.rfind("Truck", 0) == 0) truckPaths.push_back(p);
    }
    json outPaths = {{"name", "Paths"}, {"children", json::array()}};
    int cell = 0;
    auto nextCell = [&](float& dx, float& dz) {
        dx = kCellSpacing * float(cell % kCellsPerRow);
        dz = kCellSpacing * float(cell / kCellsPerRow);
        ++cell;
    };
    for (int k = 0; k < size.tables; ++k) {
        float dx, dz;
        nextCell(dx, dz);
        const std::vector<std::pair<std::string, std::string>> names = {{"Table1", "T" + std::to_string(k)}};
        json t = renamed(table, names);
        t["active"] = true;
        for (auto& c : t["components"])
            if (c["type"] == "TableManager") c["TableID"] = k;
        shift(t, dx, dz);
        objects.push_back(t);
        json pile = renamed(tablePile, names);
        shift(pile, dx, dz);
        objects.push_back(pile);
        for (auto& p : tablePaths) outPaths["children"].push_back(shiftedPath(renamed(p, names), dx, dz));
    }
    for (int k = 0; k < size.trucks; ++k) {
        float dx, dz;
        nextCell(dx, dz);
        const std::string n = "K" + std::to_string(k);
        const std::vector<std::pair<std::string, std::string>> names = {{"Truck", n},
                                                                        {"BurgerStation", n + "Station"}};
        for (const json* part : {&truck, &truckLine, &truckPile, &station}) {
            json o = renamed(*part, names);
            shift(o, dx, dz);
            objects.push_back(o);
        }
        for (auto& p : truckPaths) outPaths["children"].push_back(shiftedPath(renamed(p, names), dx, dz));
    }
    objects.push_back(outPaths);
    demo["objects"] = objects;
    return demo;
}

// What a carrier would do for every table at once: the meal for the first seat that ordered.
void serveTables(eng::World& w) {
    w.each<mc::TableManager>([](mc::TableManager& t) {
        if (t.gameObject()->activeInHierarchy() && t.isMealNeed()) t.MealGiven();
    });
}

struct Census {
    double customers = 0, queued = 0, leaving = 0, seatsEating = 0, bills = 0, billsFlying = 0;
    void add(eng::World& w) {
        w.each<mc::AIcontroller>([&](mc::AIcontroller& c) {
            customers += 1;
            if (c.leaving())
                leaving += 1;
            else if (c.truckEat())
                queued += 1;
        });
        w.each<mc::TableManager>([&](mc::TableManager& t) {
            for (int s : t.conditions()) seatsEating += s == mc::TableManager::kEating;
        });
        w.each<mc::MoneyStackable>([&](mc::MoneyStackable& b) {
            bills += 1;
            billsFlying += b.flying();
        });
    }
};

double quantile(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// The argument is the nominal number of customers: a table per five, a truck per twenty-five (at least
// one), which the census then counts as they really are: about 0.7 of it are there at a time, as seats
// wait for their next customer to walk in, so 280 makes the court of some 200 customers.
void BM_Court(benchmark::State& state) {
    const int nominal = int(state.range(0));
    const CourtSize size{std::max(1, int(std::lround(nominal / 5.0))),
                         std::max(1, int(std::lround(nominal / 25.0)))};
    BenchContent bench(courtScene(MC_DEFAULT_CONTENT_DIR, size));
    eng::SceneManager& scenes = bench.scenes();
    eng::World& world = scenes.world();
    // Long enough for every seat to have had a customer walk in and start eating, and every line to fill.
    for (int i = 0; i < 30 * 60; ++i) {
        scenes.frame(kDt);
        serveTables(world);
    }
    Census warm;
    warm.add(world);
    if (warm.customers < 2.0 * size.tables + 3.0 * size.trucks) {
        state.SkipWithError("the warm-up did not fill the court's seats and lines");
        return;
    }
    mc::AIcreator* spawner = mc::AIcreator::instance.get();
    if (!spawner) {
        state.SkipWithError("the scene has no spawner");
        return;
    }
    world.profileTotals().reset();
    // Frames that build a customer from its template are told apart: they make the tail.
    std::vector<double> us, spawnUs, quietUs;
    int created = spawner->created();
    Census sum;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scenes.frame(kDt);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        (spawner->created() != created ? spawnUs : quietUs).push_back(s * 1e6);
        created = spawner->created();
        serveTables(world);
        sum.add(world);
    }
    if (us.empty()) return;
    const double frames = double(us.size());
    const double customers = sum.customers / frames;
    double mean = 0;
    for (double u : us) mean += u;
    mean /= frames;
    state.counters["tables"] = size.tables;
    state.counters["trucks"] = size.trucks;
    state.counters["customers"] = customers;
    state.counters["queued"] = sum.queued / frames;
    state.counters["leaving"] = sum.leaving / frames;
    state.counters["seats_eating"] = sum.seatsEating / frames;
    state.counters["bills_resting"] = (sum.bills - sum.billsFlying) / frames;
    state.counters["bills_flying"] = sum.billsFlying / frames;
    state.counters["objects"] = double(world.objectCount());
    const double median = quantile(us, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = quantile(us, 0.99);
    state.counters["spawn_frames"] = double(spawnUs.size()) / frames;
    if (!spawnUs.empty()) state.counters["median_spawn_frame_us"] = quantile(spawnUs, 0.5);
    if (!quietUs.empty()) state.counters["median_quiet_frame_us"] = quantile(quietUs, 0.5);
    state.counters["ns_per_customer"] = median * 1e3 / customers;
    state.counters["mean_ns_per_customer"] = mean * 1e3 / customers;
    reportPhases(state, world);
}
// The same 30 s of play at every size, so that the piles have grown as much relative to the court.
BENCHMARK(BM_Court)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(280)
    ->Iterations(30 * 60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
