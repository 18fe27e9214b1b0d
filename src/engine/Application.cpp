/*
 * Keeps the process-wide services in one AppState, which the static Application and Haptics calls
 * read and change. A finished write or a haptic pulse first raises its counter, then calls the
 * platform's hook if one is set. Ownership of the data folder comes from an answer set beforehand,
 * or else from a file lock kept in a static of its own. ScratchServices moves the whole AppState
 * out, along with the log, save status and notices, and puts them back when destroyed.
 */
#include "engine/Application.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/SaveStatus.h"

namespace eng {
namespace {
struct AppState {
    std::string dataPath;
    std::function<void(const std::string&)> fileHook;
    std::uint64_t files = 0;
    std::function<void()> hapticHook;
    std::uint64_t pulses = 0;
    std::function<double()> clock;
    std::optional<bool> owns;
};
// The lock file of the data folder this process holds, if any: kept open (and so locked) for the process.
struct FolderLock {
    std::string dir;
    int fd = -1;
    bool held = false;
};
FolderLock& folderLock() {
    static FolderLock l;
    return l;
}
AppState& state() {
    static AppState s;
    return s;
}
std::string defaultDataPath() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/mealcourt";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/mealcourt";
    return "./mealcourt-data";
}
}  // namespace

const std::string& Application::persistentDataPath() {
    auto& s = state();
    // An empty path means none was chosen yet, so the default is settled at the first ask; a
    // failed folder creation is ignored here and does not throw.
    if (s.dataPath.empty()) {
        s.dataPath = defaultDataPath();
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
    }
    return s.dataPath;
}
// "/data//" becomes "/data", while "/" alone stays as it is.
void Application::setPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    state().dataPath = std::move(path);
}
void Application::setFileWrittenHook(std::function<void(const std::string&)> hook) {
    state().fileHook = std::move(hook);
}
void Application::notifyFileWritten(const std::string& path, std::uint64_t saves) {
    // Three saves merged into one write add 3 here, yet the hook runs once.
    state().files += saves;
    if (state().fileHook) state().fileHook(path);
}
std::uint64_t Application::filesWritten() { return state().files; }
void Application::resetCounters() {
    state().files = 0;
    state().pulses = 0;
}

double Application::wallClock() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
void Application::setWallClock(std::function<double()> clock) { state().clock = std::move(clock); }

bool Application::ownsDataFolder() {
    if (state().owns) return *state().owns;
    FolderLock& l = folderLock();
    const std::string& dir = persistentDataPath();
    // While the file stays open the first answer stands, a refusal included; with no open file
    // each call tries again.
    if (l.dir == dir && l.fd >= 0) return l.held;
    // The data folder has changed: closing the descriptor gives up the old folder's lock.
    if (l.fd >= 0) ::close(l.fd);
    l = FolderLock{dir};
    // Never through a link: a planted one would have us create or lock a file elsewhere.
    l.fd = ::open((dir + "/court.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat st {};
    // O_NONBLOCK keeps the open from hanging on a FIFO; anything but a regular file is then
    // refused here.
    if (l.fd >= 0 && (::fstat(l.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(l.fd);
        l.fd = -1;
    }
    // A folder we cannot lock in is owned by no one: nothing is paid twice for want of a lock.
    l.held = l.fd >= 0 && ::flock(l.fd, LOCK_EX | LOCK_NB) == 0;
    return l.held;
}
void Application::setOwnsDataFolder(std::optional<bool> owns) { state().owns = owns; }

void Haptics::MediumImpact() {
    ++state().pulses;
    if (state().hapticHook) state().hapticHook();
}
std::uint64_t Haptics::pulses() { return state().pulses; }
void Haptics::setHook(std::function<void()> hook) { state().hapticHook = std::move(hook); }
void Haptics::reset() { state().pulses = 0; }

struct ScratchServices::Saved {
    AppState app;
    Debug::State log;
    std::function<void(const std::string&)> sink;
    SaveStatus::State saves;
    Notices::State notices;
};

ScratchServices::ScratchServices(const std::string& dataDir) : saved_(std::make_unique<Saved>()) {
    saved_->app = std::move(state());
    // A moved-from state has unspecified contents, so a fresh one is assigned before the data
    // folder is set in it.
    state() = AppState{};
    Application::setPersistentDataPath(dataDir);
    saved_->log = Debug::exchangeState({});
    saved_->sink = Debug::exchangeSink(nullptr);
    saved_->saves = SaveStatus::exchangeState({});
    saved_->notices = Notices::exchangeState({});
}

ScratchServices::~ScratchServices() {
    // Counts made meanwhile are dropped with the scratch state. Nested instances must end in
    // reverse order, since each restores what it found.
    state() = std::move(saved_->app);
    Debug::exchangeState(std::move(saved_->log));
    Debug::exchangeSink(std::move(saved_->sink));
    SaveStatus::exchangeState(std::move(saved_->saves));
    Notices::exchangeState(std::move(saved_->notices));
}

}  // namespace eng
