#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace eng {

// Process-wide platform services: the private data folder, haptics, and save observation.
class Application {
public:
    // The application's private data folder, without a trailing slash.
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);
    // Where the platform front-end wants to hear about finished writes (the web build syncs IDBFS).
    static void setFileWrittenHook(std::function<void(const std::string& path)> hook);
    // `saves`: the writes the file now holds, counting those a newer one replaced before they were made.
    static void notifyFileWritten(const std::string& path, std::uint64_t saves = 1);
    // Saves that reached their file, whether or not each was written on its own.
    static std::uint64_t filesWritten();
    static void resetCounters();

    // The wall clock in seconds since 1970, as the device tells it: what the game measures an absence by,
    // and so never trusted further than the game checks it. The runner sets its own (a clock that moves
    // with the run's frames, so an absence can be simulated); empty restores the device's.
    static double wallClock();
    static void setWallClock(std::function<double()> clock);

    // Whether this process is the only running copy of the game on its data folder (another window or
    // browser tab on the same data answers false): what is paid once per absence is paid by the owner
    // only. Natively an advisory lock on "<data folder>/court.lock", held from the first ask while the
    // folder stays the data folder; the web page holds a Web Lock and says so through `setOwnsDataFolder`.
    static bool ownsDataFolder();
    // The page's answer (the web build), or a test's; std::nullopt goes back to the lock file.
    static void setOwnsDataFolder(std::optional<bool> owns);
};

// The haptic feedback service. Counts pulses so tests and the runner can observe them.
class Haptics {
public:
    static void MediumImpact();
    static std::uint64_t pulses();
    static void setHook(std::function<void()> hook);
    static void reset();
};

// Sets the process-wide services aside for a run inside a running program (the pinned replay in the
// browser page, tests): while it lives, the debug log, the haptic and save counts and the save status
// start from nothing, the platform's hooks (vibration and sound, storage sync) and the log's echo are off,
// and the data folder is `dataDir`. At its end all of them are as they were.
class ScratchServices {
public:
    explicit ScratchServices(const std::string& dataDir);
    ~ScratchServices();
    ScratchServices(const ScratchServices&) = delete;
    ScratchServices& operator=(const ScratchServices&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace eng
