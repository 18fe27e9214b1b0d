// One Save and one Load of a fresh record, as the game does them on its thread. Reports the median and
// the 99th percentile of single calls besides the mean, since a save that stalls now and then is what
// a player would notice.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/Application.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace {

namespace fs = std::filesystem;

class TempDataFolder {
public:
    TempDataFolder() {
        std::string tmpl = (fs::temp_directory_path() / "mc-save-bench-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data()) ? tmpl : throw std::runtime_error("mkdtemp failed");
        eng::Application::setPersistentDataPath(dir_);
        mc::SaveLoadSystem::instance.reset();
        mc::SaveLoadSystem::Load();
    }
    ~TempDataFolder() {
        mc::savefile::waitForDurability();
        mc::SaveLoadSystem::instance.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

template <typename F>
void timeEachCall(benchmark::State& state, F call) {
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(us.size()))) - 1;
        return us[std::min(i, us.size() - 1)];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}

void BM_SaveFreshRecord(benchmark::State& state) {
    TempDataFolder folder;
    timeEachCall(state, [] { mc::SaveLoadSystem::Save(); });
}
BENCHMARK(BM_SaveFreshRecord)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_LoadFreshRecord(benchmark::State& state) {
    TempDataFolder folder;
    timeEachCall(state, [] {
        mc::SaveLoadSystem::Load();
        benchmark::DoNotOptimize(mc::SaveLoadSystem::instance.get());
    });
}
BENCHMARK(BM_LoadFreshRecord)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
