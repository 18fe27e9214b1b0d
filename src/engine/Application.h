#pragma once
#include <cstdint>
#include <functional>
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
    static void notifyFileWritten(const std::string& path);
    static std::uint64_t filesWritten();
    static void resetCounters();
};

// The haptic feedback service. Counts pulses so tests and the runner can observe them.
class Haptics {
public:
    static void MediumImpact();
    static std::uint64_t pulses();
    static void setHook(std::function<void()> hook);
    static void reset();
};

}  // namespace eng
