// The busiest money moment: the player stands where five money piles meet while a thrower keeps each
// pile fed, so bills keep flying in, every pile hands a bill over every few frames and money images
// stream to the wallet, each one saving the record as it lands. The world is the money demo scene with
// its payers and its two piles replaced by the five piles and their throwers, loaded from a content
// folder of its own with a private data folder. Reports the median and the 99th percentile of single
// frames besides the mean, since the frames an image lands in (and saves) cost far more than the rest,
// and the median of the frames where none landed.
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
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/MoneyStackable.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace {

using benchcontent::BenchContent;
using benchcontent::readJson;

namespace fs = std::filesystem;
using eng::json;

constexpr int kPiles = 5;
constexpr float kDt = 1.0f / 60.0f;

// The money demo with kPiles piles around the player, the trigger volume of each one over the player's
// feet, and a thrower per pile a few metres out.
json busyMoneyScene(const fs::path& content, float throwInterval, int billsPerThrow) {
    json demo = readJson(content / "scenes" / "money-demo.json");
    const std::set<std::string> payers = {"Pile",      "PileLabel", "Thrower",   "Table",
                                          "TablePile", "Diner",     "DinerExit", "CoinThrower"};
    json pile, thrower, kept = json::array();
    for (auto& o : demo["objects"]) {
        const std::string name = o.value("name", "");
        if (name == "Pile") pile = o;
        if (name == "Thrower") thrower = o;
        if (!payers.count(name)) kept.push_back(o);
    }
    if (pile.is_null() || thrower.is_null())
        throw std::runtime_error("the money demo has no Pile or Thrower");
    // The pile's volume is centred off its origin; the piles ring that centre round the player at the origin.
    const json& c = pile["components"][0]["center"];
    const float cx = c[0].get<float>(), cz = c[2].get<float>();
    for (int i = 0; i < kPiles; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / float(kPiles);
        const float px = std::cos(a) - cx, pz = std::sin(a) - cz;
        json p = pile;
        p["name"] = "Pile" + std::to_string(i);
        p["position"] = {px, 0, pz};
        kept.push_back(p);
        json t = thrower;
        t["name"] = "Thrower" + std::to_string(i);
        t["position"] = {4 * std::cos(a), 0, 4 * std::sin(a)};
        t["rotation"] = {0, 0, 0};
        for (auto& comp : t["components"])
            if (comp["type"] == "MoneyThrower") {
                comp["_moneyCollectPlaces"] = p["name"];
                comp["MoneyDropTimer"] = throwInterval;
                comp["MoneyAmount"] = billsPerThrow;
            }
        kept.push_back(t);
    }
    demo["objects"] = kept;
    return demo;
}

struct InFlight {
    double bills = 0, resting = 0, images = 0;
};

void countInFlight(eng::World& w, InFlight& sum) {
    w.each<mc::MoneyStackable>([&](mc::MoneyStackable& b) { (b.flying() ? sum.bills : sum.resting) += 1; });
    w.each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen&) { sum.images += 1; });
}

double quantile(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// Each pile hands over one bill every third frame (its 0.03 s interval at 1/60 s), 20 a second. A
// thrower sends a bill every 0.05 s while a throw lasts; ten bills every 0.5 s keeps that up, a little
// under the hand-over rate with the frames the thrower waits, so the piles never build up a backlog that
// would grow for as long as the benchmark runs.
void BM_MoneyHandOver(benchmark::State& state) {
    BenchContent bench(busyMoneyScene(MC_DEFAULT_CONTENT_DIR, 0.5f, 10));
    eng::SceneManager& scenes = bench.scenes();
    eng::World& world = scenes.world();
    for (int i = 0; i < 10 * 60; ++i) scenes.frame(kDt);  // past the first throws and the first images

    mc::PlayerMoneyData* wallet = mc::PlayerMoneyData::instance.get();
    if (!wallet) {
        state.SkipWithError("the scene has no wallet");
        return;
    }
    const std::int64_t money0 = wallet->TotalMoney();
    const std::uint64_t files0 = eng::Application::filesWritten();
    world.profileTotals().reset();
    std::vector<double> us, quietUs;
    InFlight sum;
    std::int64_t money = money0, mostLandings = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scenes.frame(kDt);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        countInFlight(world, sum);
        // Frames where no image landed show what the money costs apart from saving.
        const std::int64_t landed = (wallet->TotalMoney() - money) / mc::PlayerMoneyData::kImageValue;
        money = wallet->TotalMoney();
        mostLandings = std::max(mostLandings, landed);
        if (landed == 0) quietUs.push_back(s * 1e6);
    }
    if (us.empty()) return;
    const double frames = double(us.size()), seconds = frames * kDt;
    // Every image that lands credits one image's worth and saves once.
    const double saves = double(wallet->TotalMoney() - money0) / mc::PlayerMoneyData::kImageValue;
    state.counters["median_us"] = quantile(us, 0.5);
    state.counters["p99_us"] = quantile(us, 0.99);
    if (!quietUs.empty()) state.counters["median_no_landing_us"] = quantile(quietUs, 0.5);
    state.counters["most_landings"] = double(mostLandings);
    state.counters["saves_per_s"] = saves / seconds;
    state.counters["files_per_s"] = double(eng::Application::filesWritten() - files0) / seconds;
    state.counters["bills_flying"] = sum.bills / frames;
    state.counters["bills_resting"] = sum.resting / frames;
    state.counters["images_flying"] = sum.images / frames;
    reportPhases(state, world);
}
BENCHMARK(BM_MoneyHandOver)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
