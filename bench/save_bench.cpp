// Save and Load of a record, as the game calls them on its thread. Reports the median and the 99th
// percentile of single calls besides the mean, since a save that stalls now and then is what a player
// would notice. Each runs quiet and busy: busy starts threads that burn every core and one that keeps
// creating, writing, fsyncing and renaming files in the save folder, as a shared or loaded machine does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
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
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Load on the machine while it lives. MC_BENCH_BURNERS overrides the number of CPU burners (default:
// one per core).
class BusyMachine {
public:
    explicit BusyMachine(const std::string& dir) {
        unsigned burners = std::max(1u, std::thread::hardware_concurrency());
        if (const char* n = std::getenv("MC_BENCH_BURNERS")) burners = unsigned(std::atoi(n));
        for (unsigned i = 0; i < burners; ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t x = 1;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
            });
        threads_.emplace_back([this, dir] {
            const std::vector<char> block(64 * 1024, 'x');
            const std::string tmp = dir + "/noise.tmp", file = dir + "/noise.dat";
            while (!stop_.load(std::memory_order_relaxed)) {
                const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0) break;
                for (int i = 0; i < 4; ++i)
                    if (::write(fd, block.data(), block.size()) < 0) break;
                ::fsync(fd);
                ::close(fd);
                ::rename(tmp.c_str(), file.c_str());
            }
        });
    }
    ~BusyMachine() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// `call` returns the time to count, or nothing to count all of it.
template <typename F>
void timeEachCall(benchmark::State& state, F call) {
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration took;
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            took = std::chrono::steady_clock::now() - t0;
        } else {
            took = call();
        }
        us.push_back(std::chrono::duration<double, std::micro>(took).count());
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

// Arguments: 0 quiet or 1 busy; the pause between saves in microseconds (0: back to back, each save
// finding the last one still being written; 300: each finding the writer asleep, closer to the game's
// one save per bill, every 30 ms). Each save changes the wallet, as collecting money does.
void BM_Save(benchmark::State& state) {
    TempDataFolder folder;
    std::optional<BusyMachine> busy;
    if (state.range(0)) busy.emplace(folder.dir());
    const auto gap = std::chrono::microseconds(state.range(1));
    std::int32_t money = 0;
    timeEachCall(state, [&] {
        if (gap.count()) std::this_thread::sleep_for(gap);
        const auto t0 = std::chrono::steady_clock::now();
        mc::SaveLoadSystem::instance->TotalMoney = ++money;
        mc::SaveLoadSystem::Save();
        return std::chrono::steady_clock::now() - t0;
    });
    state.SetLabel(state.range(0) ? "busy" : "quiet");
}
BENCHMARK(BM_Save)
    ->ArgsProduct({{0, 1}, {0, 300}})
    ->ArgNames({"busy", "gap_us"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_Load(benchmark::State& state) {
    TempDataFolder folder;
    std::optional<BusyMachine> busy;
    if (state.range(0)) busy.emplace(folder.dir());
    timeEachCall(state, [] {
        mc::SaveLoadSystem::Load();
        benchmark::DoNotOptimize(mc::SaveLoadSystem::instance.get());
    });
    state.SetLabel(state.range(0) ? "busy" : "quiet");
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
