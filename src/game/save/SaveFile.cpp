#include "game/save/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "engine/Hash.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define MC_SAVE_THREADS 1
#include <pthread.h>
#include <sched.h>

#include <thread>
#endif

namespace mc::savefile {
namespace {

[[noreturn]] void throwErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void fsyncPath(const std::string& path, bool directory) {
    // Without waiting: a pipe put in the file's place since its save would hold the open, and with it
    // every later flush and the exit, until something writes into it.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (directory ? O_DIRECTORY : 0));
    // A file removed since its save has nothing left to make durable.
    if (fd < 0 && errno == ENOENT && !directory) return;
    if (fd < 0) throwErrno(errno, "open " + path + " for fsync");
    // Nor has one replaced by something that is not a file of ours.
    struct stat st {};
    if (!directory && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return;
    }
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some filesystems refuse fsync on a folder; the data itself is what matters most.
    if (rc != 0 && !(directory && (err == EINVAL || err == EBADF))) throwErrno(err, "fsync " + path);
}

struct TestSeams {
    std::mutex m;
    std::optional<WriteStage> failNext;
    int failReads = 0;
    std::uint64_t reads = 0;
    std::uint64_t writes = 0;
};
TestSeams& seams() {
    static TestSeams s;
    return s;
}

#ifdef MC_SAVE_THREADS
// A background thread woken by the game thread must not take the game thread's core from it on a busy
// machine, which is what the scheduler does to a waker for a thread that slept: run "batch", with the
// same share of the CPU but no preemption on wake-up.
void yieldToTheGameThread() {
#ifdef SCHED_BATCH
    sched_param p{};
    p.sched_priority = 0;
    (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &p);
#endif
}
#endif

bool shouldFail(WriteStage stage) {
    std::lock_guard lock(seams().m);
    if (seams().failNext == stage) {
        seams().failNext.reset();
        return true;
    }
    return false;
}

// One background thread that makes renamed saves durable. Requests name the file; a request for a path
// already waiting is folded into it, since fsyncing the path flushes whatever the path holds by then.
class Flusher {
public:
    ~Flusher() {
#ifdef MC_SAVE_THREADS
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The pending flush, if any, still runs: exit must not cost the last save.
        if (thread_.joinable()) thread_.join();
#endif
    }

    void request(const std::string& path) {
#ifdef MC_SAVE_THREADS
        {
            std::lock_guard lock(m_);
            if (std::find(pending_.begin(), pending_.end(), path) == pending_.end()) pending_.push_back(path);
            if (!thread_.joinable())
                thread_ = std::thread([this] {
                    yieldToTheGameThread();
                    run();
                });
        }
        wake_.notify_all();
#else
        // Without threads the platform's write hook persists the storage (IDBFS on the web).
        (void)path;
#endif
    }

    void waitIdle() {
        std::unique_lock lock(m_);
        idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
    }

    std::optional<std::string> takeError() {
        std::lock_guard lock(errorMutex_);
        auto e = std::move(error_);
        error_.reset();
        return e;
    }

    std::uint64_t completed() {
        std::lock_guard lock(m_);
        return completed_;
    }

    void setSync(std::function<void(const std::string&)> sync) {
        std::lock_guard lock(m_);
        sync_ = std::move(sync);
    }

private:
    void run() {
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return !pending_.empty() || stopping_; });
            if (pending_.empty()) break;
            const std::vector<std::string> paths = std::exchange(pending_, {});
            busy_ = true;
            auto sync = sync_;
            lock.unlock();
            // In the order written (a companion before its record), each file, then its folder.
            for (const std::string& path : paths) {
                try {
                    if (sync) {
                        sync(path);
                        sync(folderOf(path));
                    } else {
                        fsyncPath(path, false);
                        fsyncPath(folderOf(path), true);
                    }
                } catch (const std::exception& e) {
                    // The save itself succeeded; the game thread hears of the late durability at its next
                    // save.
                    std::lock_guard errLock(errorMutex_);
                    error_ = e.what();
                }
            }
            lock.lock();
            busy_ = false;
            ++completed_;
            idle_.notify_all();
        }
        idle_.notify_all();
    }

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::vector<std::string> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::uint64_t completed_ = 0;
    std::mutex errorMutex_;
    std::optional<std::string> error_;
    std::function<void(const std::string&)> sync_;
#ifdef MC_SAVE_THREADS
    std::thread thread_;  // last member: started and joined while the others live
#endif
};

Flusher& flusher() {
    static Flusher f;
    return f;
}

FileStamp stampFrom(const struct stat& st) {
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Without threads, each write costs the game thread its time (a real disk's rename under node takes a
// fifth of a millisecond, three files a save, up to ~33 saves a game second). After a write the next one
// is held for kHoldPerWrite times as long as that write took, at most kMaxHold: what arrives meanwhile
// waits as one job, as it would behind the writer thread, and writing takes about 1% of the game thread
// at most (until writes take longer than a millisecond). On the page's memory-backed storage a write
// takes microseconds, so every frame's poll still writes what the frame saved.
constexpr double kHoldPerWrite = 100;
constexpr double kMaxHold = 0.1;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The thread that writes the game's saves. A record handed over while another waits replaces it: the
// file only ever needs the newest. Its companion files ride in the same job and are written first.
class Writer {
public:
    Writer() {
        // Built before the writer, so they outlive the last write at exit.
        (void)seams();
        (void)flusher();
    }
    ~Writer() {
        // The waiting record, if any, is still written: exit must not cost the last save.
        if (onCallersThread_) writeWaitingHere(true);
#ifdef MC_SAVE_THREADS
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The waiting record, if any, is still written: exit must not cost the last save.
        if (thread_.joinable()) thread_.join();
#endif
    }

    std::uint64_t submit(const std::string& path, std::vector<std::uint8_t> bytes,
                         std::vector<Companion> companions) {
        std::unique_lock lock(m_);
        const std::uint64_t ticket = ++tickets_;
        if (!pending_) pending_ = Job{};
        pending_->record = Record{path, std::move(bytes), ticket};
        for (Companion& c : companions) pending_->takeCompanion(std::move(c));
        return hand(lock);
    }

    void submitCompanion(Companion companion) {
        std::unique_lock lock(m_);
        if (!pending_) pending_ = Job{};
        pending_->takeCompanion(std::move(companion));
        (void)hand(lock);
    }

    void setWritten(const std::string& path, std::optional<CompanionPart> part) {
        std::lock_guard lock(m_);
        if (part)
            written_[path] = std::move(*part);
        else
            written_.erase(path);
        failedCompanions_.erase(path);
    }

    bool unwritten(const std::string& path) {
        std::lock_guard lock(m_);
        if (pending_ && pending_->companionOf(path)) return true;
        if (busy_ && busyCompanions_.count(path)) return true;
        return failedCompanions_.count(path) > 0;
    }

    std::vector<WriteResult> take() {
        if (onCallersThread_) writeWaitingHere(false);
        std::lock_guard lock(m_);
        return std::exchange(results_, {});
    }

    std::uint64_t lastTicket() {
        std::lock_guard lock(m_);
        return tickets_;
    }

    void waitIdle() {
        if (onCallersThread_) writeWaitingHere(true);
        std::unique_lock lock(m_);
        idle_.wait(lock, [&] { return !pending_ && !busy_; });
    }

    // Only while nothing is waiting or being written (a test's seam; without threads it stays on).
    void setOnCallersThread(bool here) {
#ifdef MC_SAVE_THREADS
        waitIdle();
        std::lock_guard lock(m_);
        onCallersThread_ = here;
        heldUntil_ = 0;
#else
        (void)here;
#endif
    }

    void setClock(std::function<double()> clock) {
        std::lock_guard lock(m_);
        clock_ = clock ? std::move(clock) : steadySeconds;
    }

    void pause(bool paused) {
        {
            std::lock_guard lock(m_);
            paused_ = paused;
        }
        wake_.notify_all();
    }

    void setStep(std::function<void(int)> step) {
        std::lock_guard lock(m_);
        step_ = std::move(step);
    }

private:
    struct Record {
        std::string path;
        std::vector<std::uint8_t> bytes;
        std::uint64_t ticket = 0;
    };
    struct Job {
        std::optional<Record> record;
        // At most one per file, in the order they first joined.
        std::vector<Companion> companions;
        Companion* companionOf(const std::string& path) {
            for (Companion& c : companions)
                if (c.path == path) return &c;
            return nullptr;
        }
        // A newer companion of the same file replaces the waiting one.
        void takeCompanion(Companion c) {
            if (Companion* same = companionOf(c.path))
                *same = std::move(c);
            else
                companions.push_back(std::move(c));
        }
    };

    // Starts the job waiting (on the writer thread, or here without threads unless held). Returns the
    // newest ticket.
    std::uint64_t hand(std::unique_lock<std::mutex>& lock) {
        const std::uint64_t ticket = tickets_;
        if (onCallersThread_) {
            // The platform persists the storage after each write.
            lock.unlock();
            writeWaitingHere(false);
            return ticket;
        }
#ifdef MC_SAVE_THREADS
        if (!thread_.joinable())
            thread_ = std::thread([this] {
                yieldToTheGameThread();
                run();
            });
        lock.unlock();
        wake_.notify_one();
#endif
        return ticket;
    }

    // Without threads: writes the waiting job now if the hold since the last write has passed (or
    // `now`, for waitForWrites and exit).
    void writeWaitingHere(bool now) {
        std::unique_lock lock(m_);
        // busy_: a write under way further up this thread's stack (a step seam that saves).
        if (!pending_ || busy_) return;
        const double start = clock_();
        if (!now && (paused_ || start < heldUntil_)) return;
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        for (const Companion& c : job.companions) busyCompanions_.insert(c.path);
        const auto clock = clock_;
        lock.unlock();
        work(job);
        const double end = clock();
        lock.lock();
        heldUntil_ = end + std::min(kHoldPerWrite * std::max(end - start, 0.0), kMaxHold);
    }

    static WriteResult write(const std::string& path, std::span<const std::uint8_t> bytes,
                             std::uint64_t ticket) {
        WriteResult r;
        r.path = path;
        r.ticket = ticket;
        try {
            r.stamp = replaceAtomically(path, bytes, Durability::Deferred);
        } catch (const std::system_error& e) {
            r.error = e.code().value() ? e.code().value() : EIO;
            r.what = e.what();
        }
        return r;
    }

    // Writes one job: its companions, then the record. Called without the lock; takes it to report.
    void work(Job& job) {
        std::function<void(int)> step;
        // By companion, the part that goes with the record on disk, if any.
        std::vector<std::optional<CompanionPart>> written;
        {
            std::lock_guard lock(m_);
            step = step_;
            for (const Companion& c : job.companions) {
                auto it = written_.find(c.path);
                written.push_back(it != written_.end() ? std::optional(it->second) : std::nullopt);
            }
        }
        if (step) step(0);
        // Nothing to keep and no file that kept anything: a missing file says as much.
        for (std::size_t i = job.companions.size(); i-- > 0;) {
            if (job.companions[i].empty && !written[i]) {
                job.companions.erase(job.companions.begin() + std::ptrdiff_t(i));
                written.erase(written.begin() + std::ptrdiff_t(i));
            }
        }
        std::vector<bool> landed(job.companions.size(), false);
        std::optional<WriteResult> last;
        for (std::size_t i = 0; i < job.companions.size(); ++i) {
            Companion& c = job.companions[i];
            const std::vector<std::uint8_t> bytes = c.compose(c.fresh, written[i] ? &*written[i] : nullptr);
            WriteResult r = write(c.path, bytes, 0);
            if (r.error) {
                // The record waits for its companions: alone it would leave what they keep unaccounted.
                // Those written already name it as fresh and the record on disk as before, which holds.
                if (job.record) {
                    r.path = job.record->path;
                    r.ticket = job.record->ticket;
                }
                landed.assign(landed.size(), false);
                finish(job, std::move(r), landed, true);
                return;
            }
            if (step) step(1);
            // Standing alone, the fresh part is the written one only if it goes with the record on disk.
            landed[i] = !written[i] || written[i]->recordHash == c.fresh.recordHash;
            last = std::move(r);
        }
        if (!job.record) {
            finish(job, std::move(last), landed, false);
            return;
        }
        WriteResult r = write(job.record->path, job.record->bytes, job.record->ticket);
        const bool recordLanded = !r.error;
        if (step && recordLanded) step(2);
        landed.assign(landed.size(), recordLanded);
        finish(job, std::move(r), landed, !recordLanded);
    }

    // `landed`: by companion, whether its fresh part now goes with the record on disk. `failed`: the
    // job's companions are not all where the game thread believes them.
    void finish(Job& job, std::optional<WriteResult> r, const std::vector<bool>& landed, bool failed) {
        std::lock_guard lock(m_);
        for (std::size_t i = 0; i < job.companions.size(); ++i) {
            const std::string& path = job.companions[i].path;
            if (landed[i]) {
                written_[path] = std::move(job.companions[i].fresh);
                failedCompanions_.erase(path);
            } else if (failed) {
                failedCompanions_.insert(path);
            }
        }
        if (r) results_.push_back(std::move(*r));
        busy_ = false;
        busyCompanions_.clear();
        idle_.notify_all();
    }

#ifdef MC_SAVE_THREADS
    void run() {
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return (pending_ && !paused_ && !onCallersThread_) || stopping_; });
            // Stopping: the waiting record is written here, unless the caller's thread writes them.
            if (!pending_ || onCallersThread_) break;
            Job job = std::move(*pending_);
            pending_.reset();
            busy_ = true;
            for (const Companion& c : job.companions) busyCompanions_.insert(c.path);
            lock.unlock();
            work(job);
            // The bytes are freed here, not on the game thread.
            job = Job{};
            lock.lock();
        }
        idle_.notify_all();
    }
#endif

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::optional<Job> pending_;
    bool busy_ = false;
    std::set<std::string> busyCompanions_;
    bool stopping_ = false;
    bool paused_ = false;
    std::uint64_t tickets_ = 0;
    std::vector<WriteResult> results_;
    // By companion path: the part that goes with the record on disk.
    std::map<std::string, CompanionPart> written_;
    std::set<std::string> failedCompanions_;
    std::function<void(int)> step_;
#ifdef MC_SAVE_THREADS
    std::atomic<bool> onCallersThread_ = false;
#else
    static constexpr bool onCallersThread_ = true;
#endif
    // Without threads: the next write waits for this (clock_'s seconds).
    double heldUntil_ = 0;
    std::function<double()> clock_ = steadySeconds;
#ifdef MC_SAVE_THREADS
    std::thread thread_;  // last member: started and joined while the others live
#endif
};

Writer& writer() {
    static Writer w;
    return w;
}

void writeAll(int fd, const std::uint8_t* p, std::size_t n, const std::string& tmp) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno, "write " + tmp);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// What a file that is neither regular nor a folder is, in a few words.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

// Creates `tmp` for writing, never through a link and never into a file another writer has open:
// whatever is under the name is removed first (which takes a link away, not what it points to).
int createTemp(const std::string& tmp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) throwErrno(errno, "create " + tmp);
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
            const int err = errno;
            if (err == EISDIR) throwErrno(EEXIST, "create " + tmp + " (a folder is in its place)");
            throwErrno(err, "remove the old " + tmp);
        }
    }
    throwErrno(EEXIST, "create " + tmp + " (something keeps taking its place)");
}

}  // namespace

NotAFileError::NotAFileError(const std::string& path, const std::string& kind)
    : std::system_error(EINVAL, std::generic_category(), path),
      message_(path + " is " + kind + ", not a regular file") {}

std::vector<std::uint8_t> readAll(const std::string& path, std::size_t maxBytes) {
    int failReads = 0;
    {
        std::lock_guard lock(seams().m);
        ++seams().reads;
        failReads = seams().failReads;
    }
    // Without waiting: a pipe under the name is found out below instead of blocking the open.
    const int fd = failReads ? (errno = failReads, -1)
                             : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // A socket is refused by the open itself.
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            throw NotAFileError(path, kindOf(st.st_mode));
        throwErrno(err, "open " + path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throwErrno(err, "stat " + path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throwErrno(EISDIR, "read " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotAFileError(path, kindOf(st.st_mode));
    }
    // A regular file's reads wait for the disk as usual.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto tooLarge = [&](const std::string& size) {
        ::close(fd);
        throw TooLargeError(path + " holds " + size + ", more than the " + std::to_string(maxBytes) +
                            " bytes allowed");
    };
    std::vector<std::uint8_t> out;
    if (st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
            tooLarge(std::to_string(st.st_size) + " bytes");
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    std::uint8_t buf[16384];
    for (;;) {
        // A file growing while read, or one whose size fstat does not know, stops at the limit too.
        if (out.size() > maxBytes) tooLarge("more bytes");
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throwErrno(err, "read " + path);
        }
        if (r == 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    ::close(fd);
    return out;
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampFrom(st);
}

FileStamp replaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                            Durability durability) {
    const std::string tmp = path + ".tmp";
    {
        std::lock_guard lock(seams().m);
        ++seams().writes;
    }
    if (shouldFail(WriteStage::OpenTemp)) throwErrno(EACCES, "create " + tmp);
    const int fd = createTemp(tmp);
    FileStamp stamp;
    try {
        if (shouldFail(WriteStage::Write)) {
            writeAll(fd, bytes.data(), bytes.size() / 2, tmp);
            throwErrno(ENOSPC, "write " + tmp);
        }
        writeAll(fd, bytes.data(), bytes.size(), tmp);
        if (durability == Durability::Now && ::fsync(fd) != 0) throwErrno(errno, "fsync " + tmp);
        // The file's own stamp, not the path's after the rename: another writer may replace it by then.
        struct stat st {};
        if (::fstat(fd, &st) != 0) throwErrno(errno, "stat " + tmp);
        stamp = stampFrom(st);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // close() is where some filesystems (NFS, quota) report a failed write.
    int err = ::close(fd) != 0 ? errno : 0;
    if (!err && shouldFail(WriteStage::CloseTemp)) err = EIO;
    if (err) {
        ::unlink(tmp.c_str());
        throwErrno(err, "close " + tmp);
    }
    // Another writer of the same path (a second game on this folder) may have taken the name over since:
    // its unfinished file must not be renamed into place, nor removed.
    struct stat now {};
    if (::lstat(tmp.c_str(), &now) != 0 || std::uint64_t(now.st_dev) != stamp.dev ||
        std::uint64_t(now.st_ino) != stamp.ino)
        throwErrno(EBUSY, "rename " + tmp + " to " + path + " (another writer replaced " + tmp + ")");
    if (shouldFail(WriteStage::Rename))
        err = EXDEV;
    else if (::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        throwErrno(err, "rename " + tmp + " to " + path);
    }
    if (durability == Durability::Now)
        fsyncPath(folderOf(path), true);
    else
        flusher().request(path);
    return stamp;
}

std::optional<std::vector<std::uint8_t>> readIfPlain(const std::string& path, std::size_t maxBytes,
                                                     bool* unusable) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(path, ec);
    if (ec || st.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (st.type() != std::filesystem::file_type::regular) {
        *unusable = true;
        return std::nullopt;
    }
    try {
        return readAll(path, maxBytes);
    } catch (const std::exception&) {
        *unusable = true;
        return std::nullopt;
    }
}

std::uint64_t replaceInBackground(const std::string& path, std::vector<std::uint8_t> bytes) {
    return writer().submit(path, std::move(bytes), {});
}

std::uint64_t replaceInBackground(const std::string& path, std::vector<std::uint8_t> bytes,
                                  std::vector<Companion> companions) {
    return writer().submit(path, std::move(bytes), std::move(companions));
}

void replaceCompanionInBackground(Companion companion) { writer().submitCompanion(std::move(companion)); }

void setWrittenCompanion(const std::string& path, std::optional<CompanionPart> written) {
    writer().setWritten(path, std::move(written));
}

bool companionUnwritten(const std::string& path) { return writer().unwritten(path); }

std::uint64_t recordHash(std::span<const std::uint8_t> bytes) {
    return eng::fnv1a64({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<WriteResult> takeWriteResults() { return writer().take(); }

std::uint64_t lastTicket() { return writer().lastTicket(); }

void waitForWrites() { writer().waitIdle(); }

std::string moveAside(const std::string& path, const std::string& tag) {
    for (int n = 1; n < 100000; ++n) {
        const std::string target = path + "." + tag + "-" + std::to_string(n);
        // link() fails when the target exists, so nothing is ever overwritten, even by a racing process.
        if (::link(path.c_str(), target.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) throwErrno(errno, "remove " + path);
            return target;
        }
        if (errno == EEXIST) continue;
        // Filesystems without hard links: check, then rename.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) != 0)
            throwErrno(errno, "rename " + path + " to " + target);
        return target;
    }
    throwErrno(EEXIST, "no free name to keep " + path + " aside");
}

void waitForDurability() {
    // A write still to come requests a flush of its own.
    writer().waitIdle();
    flusher().waitIdle();
}

std::uint64_t completedFlushes() { return flusher().completed(); }

std::optional<std::string> takeFlushError() { return flusher().takeError(); }

void failNextWriteForTesting(std::optional<WriteStage> stage) {
    std::lock_guard lock(seams().m);
    seams().failNext = stage;
}

void failReadsForTesting(int err) {
    std::lock_guard lock(seams().m);
    seams().failReads = err;
}

void pauseWritesForTesting(bool paused) { writer().pause(paused); }

void setWriterStepForTesting(std::function<void(int file)> step) { writer().setStep(std::move(step)); }

void writeOnCallersThreadForTesting(bool here) { writer().setOnCallersThread(here); }

void setWriterClockForTesting(std::function<double()> clock) { writer().setClock(std::move(clock)); }

std::uint64_t writesForTesting() {
    std::lock_guard lock(seams().m);
    return seams().writes;
}

std::uint64_t readsForTesting() {
    std::lock_guard lock(seams().m);
    return seams().reads;
}

void setSyncForTesting(std::function<void(const std::string& path)> sync) {
    flusher().setSync(std::move(sync));
}

}  // namespace mc::savefile
