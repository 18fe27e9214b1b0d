#pragma once
// File operations of the save record: whole-file reads, atomic replacement, and writing and durability
// off the game thread.
//
// A save writes "<file>.tmp" in the same folder and renames it over the file, so a process killed at any
// instant leaves exactly the old or exactly the new file (a killed save may leave the .tmp behind, which
// the next save replaces). Even creating and renaming a file can take milliseconds on a busy machine, and
// the game saves up to ~33 times a second, so the game's saves are handed to a background writer thread
// (replaceInBackground): one write in flight, at most one record waiting, a newer record replacing the
// waiting one. The writer's outcomes are collected by the caller (takeWriteResults), on its own thread.
// A second thread, the flusher, fsyncs the file and its folder after each write, coalescing the same way,
// so a slow fsync never holds back the next rename.
//
// What a kill can cost: the record waiting and the one being written, a fraction of a millisecond of play
// on a quiet machine. What a power cut can cost: a save is on disk at most two flushes after it was
// written (the flush in flight, then the pending one that includes it), one flush being an fsync of the
// file and one of the folder. At 28 ms per fsync that is ~110 ms of progress, about four saves while
// collecting money; older saves are never lost. This relies on the filesystem committing a rename over an
// existing file after that file's data (ext4 with data=ordered and auto_da_alloc, f2fs, btrfs); on one that
// does not, a file caught in that window can come back empty, and Load then keeps it aside and starts afresh.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace mc::savefile {

// A file longer than the caller allows; nothing past the limit was read.
class TooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Something other than a regular file or a folder where a file was expected: a pipe, a socket or a
// device, which a read could wait on forever or never finish. Nothing was read from it.
class NotAFileError : public std::system_error {
public:
    NotAFileError(const std::string& path, const std::string& kind);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Reads a regular file whole. Throws std::system_error naming the path (EISDIR for a folder),
// NotAFileError for a pipe, socket or device (without waiting on it), or TooLargeError when the file
// holds more than `maxBytes`, before allocating for it.
std::vector<std::uint8_t> readAll(const std::string& path,
                                  std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// A side file's bytes if a regular file within `maxBytes` is there; std::nullopt for a missing one, and for
// anything else, which sets `unusable` (a folder, a link, a pipe, a device, too large, unreadable). Never
// follows a link and never waits on a pipe. For the small files beside the record.
std::optional<std::vector<std::uint8_t>> readIfPlain(const std::string& path, std::size_t maxBytes,
                                                     bool* unusable);

enum class Durability {
    Deferred,  // fsync later on the flusher thread (the game's saves)
    Now,       // fsync the data before the rename and the folder after it (tools)
};

// One version of a file, as stat tells it apart without reading it. Every writer of ours renames a new
// file into place, so a new version always has a new inode.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = 0, mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// std::nullopt when `path` cannot be stat'ed; errno then says why.
std::optional<FileStamp> stampOf(const std::string& path);

// Replaces `path` with `bytes` atomically and returns the stamp of the file written. On failure the old
// file is untouched, the temporary file is removed and std::system_error is thrown. The temporary file
// "<path>.tmp" is created afresh, never opened through a link: whatever is found under that name (a
// killed save's leftover, or a link planted to have the save write elsewhere) is removed first. Every
// writer of the data folder goes through here.
FileStamp replaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                            Durability durability = Durability::Deferred);

// What became of one write handed to the writer.
struct WriteResult {
    std::string path;
    // The ticket of the record written; records replaced before their turn have no result of their own,
    // this one stands for them.
    std::uint64_t ticket = 0;
    int error = 0;     // the errno of the failure; 0 once the file is in place
    std::string what;  // on failure: the operation, the path and the system's message
    FileStamp stamp;   // on success: the file as written
};

// Hands `bytes` to the writer thread, which replaces `path` with them as replaceAtomically does (with
// Durability::Deferred). Returns the record's ticket; tickets only grow. Without threads (the web build)
// the game thread writes it: at once, unless a write finished moments ago, when it waits (as it would for
// the writer thread) for the next hand-over or takeWriteResults past a hold that keeps writing to a small
// share of the game thread's time; waitForWrites writes it whatever the hold.
std::uint64_t replaceInBackground(const std::string& path, std::vector<std::uint8_t> bytes);

// A small file kept beside a record that must agree with it: the bills lying on piles, say, which are in the
// record once collected and in this file until then. Two files cannot be renamed together, so the file
// holds two parts: the fresh one, going with the record about to be written, and the one that went with
// the record on disk when it was written. The writer puts the companion in place before the record: a kill
// before the companion's rename leaves the old pair; between the renames, the old part matches the record
// still on disk; after, the fresh part matches the new record. A reader keeps the part whose record hash
// is the record's it finds.
struct CompanionPart {
    std::vector<std::uint8_t> payload;
    std::uint64_t recordHash = 0;  // recordHash() of the record the payload goes with
};
struct Companion {
    std::string path;
    CompanionPart fresh;
    // The fresh part says nothing (no bills anywhere): while no companion file is there, none is made.
    bool empty = false;
    // The file's bytes, from the fresh part and the one written with the record on disk (none known yet).
    std::vector<std::uint8_t> (*compose)(const CompanionPart& fresh, const CompanionPart* written) = nullptr;
};
// The hash companions name a record by: 64-bit FNV-1a of its bytes.
std::uint64_t recordHash(std::span<const std::uint8_t> bytes);

// As replaceInBackground, with `companions` (one per file) written first, in the same job, in their order.
// A companion written alone (replaceCompanionInBackground) joins a record waiting to be written; a record
// with its companions replaces the record and those of the same files. If a companion cannot be written,
// neither is the record (the files on disk still go with the record on disk: those written already keep
// its part as their "before"), and the record's result carries the companion's failure. The writer's step
// seam is told 1 after each companion.
std::uint64_t replaceInBackground(const std::string& path, std::vector<std::uint8_t> bytes,
                                  std::vector<Companion> companions);
// The companion alone, when only it changed; its fresh part names the record it goes with. A newer one
// replaces one still waiting. Its outcome comes back with ticket 0.
void replaceCompanionInBackground(Companion companion);
// What the companion on disk holds for the record on disk, as read at start (std::nullopt: there is no
// companion file): the writer's "written" part until it writes one itself.
void setWrittenCompanion(const std::string& path, std::optional<CompanionPart> written);
// Whether a companion handed over for `path` has not reached the file (waiting, being written or failed).
bool companionUnwritten(const std::string& path);

// Results of the writes finished since the last call, oldest first.
std::vector<WriteResult> takeWriteResults();
// The newest ticket handed out.
std::uint64_t lastTicket();
// Blocks until every record handed over so far is written or has failed.
void waitForWrites();

// Renames `path` to "<path>.<tag>-N" with the first N from 1 at which no file exists; never overwrites.
// Returns the new path.
std::string moveAside(const std::string& path, const std::string& tag);

// Blocks until every record handed over so far is written and every flush requested so far has finished.
// Lets tests and shutdown be deterministic.
void waitForDurability();

// Flushes that have run to completion (coalesced requests count once).
std::uint64_t completedFlushes();

// The latest failure of a background flush since the last call, if any.
std::optional<std::string> takeFlushError();

// Test seams.
enum class WriteStage { OpenTemp, Write, CloseTemp, Rename };
// Makes the next replacement fail at `stage` (after writing half the bytes, for Write), as a full disk
// or a vanished folder would. std::nullopt clears it.
void failNextWriteForTesting(std::optional<WriteStage> stage);
// Makes every read fail with `err` (an unreadable file, which root can otherwise always read) until
// cleared with 0.
void failReadsForTesting(int err);
// Holds the writer before its next write (records handed over meanwhile wait, the newest replacing the
// rest) until called with false. waitForWrites() blocks while held.
void pauseWritesForTesting(bool paused);
// Called by the writer thread around a job's files: before the companion, between the companion and the
// record, and after the record (`file` 0, 1, 2). A test can end the process there. Empty removes it.
void setWriterStepForTesting(std::function<void(int file)> step);
// Writes on the caller's thread, as the builds without threads always do: a write is done in the call that
// hands it over, or, within the hold after the last write, left waiting (a newer record replacing it) for
// the next hand-over, takeWriteResults or waitForWrites past the hold. Only while nothing is on the way.
void writeOnCallersThreadForTesting(bool here);
// Replaces the clock (seconds) that times the hold of writes on the caller's thread. Empty restores it.
void setWriterClockForTesting(std::function<double()> clock);
// Replacements started since the process began (replaceAtomically's, the writer's included).
std::uint64_t writesForTesting();
// Files opened by readAll since the process started, failed ones included.
std::uint64_t readsForTesting();
// Replaces the flusher's fsync of a path (the file, then its folder). Empty restores the real one.
void setSyncForTesting(std::function<void(const std::string& path)> sync);

}  // namespace mc::savefile
