#pragma once
// File operations of the save record: whole-file reads, atomic replacement, and durability off the game
// thread.
//
// A save writes "<file>.tmp" in the same folder and renames it over the file, so a process killed at any
// instant leaves exactly the old or exactly the new file (a killed save may leave the .tmp behind; the
// next save reuses it). The rename is not fsynced on the game thread: an fsync costs milliseconds and
// the game saves up to ~33 times a second. Instead a background flusher fsyncs the file and its folder
// after each save, coalescing requests (one in flight, at most one pending).
//
// What a power cut can cost: a save is on disk at most two flushes after it returned (the flush in flight,
// then the pending one that includes it), one flush being an fsync of the file and one of the folder. At
// 28 ms per fsync that is ~110 ms of progress, about four saves while collecting money; older saves are
// never lost. This relies on the filesystem committing a rename over an existing file after that file's
// data (ext4 with data=ordered and auto_da_alloc, f2fs, btrfs); on one that does not, a file caught in
// that window can come back empty, and Load then keeps it aside and starts afresh.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace mc::savefile {

// A file longer than the caller allows; nothing past the limit was read.
class TooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws std::system_error naming the path, or TooLargeError when the file holds more than `maxBytes`.
std::vector<std::uint8_t> readAll(const std::string& path,
                                  std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

enum class Durability {
    Deferred,  // fsync later on the flusher thread (the game's saves)
    Now,       // fsync the data before the rename and the folder after it (tools)
};

// Replaces `path` with `bytes` atomically. On failure the old file is untouched, the temporary file is
// removed and std::system_error is thrown.
void replaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                       Durability durability = Durability::Deferred);

// Renames `path` to "<path>.<tag>-N" with the first N from 1 at which no file exists; never overwrites.
// Returns the new path.
std::string moveAside(const std::string& path, const std::string& tag);

// Blocks until every flush requested so far has finished. Lets tests and shutdown be deterministic.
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
// Files opened by readAll since the process started, failed ones included.
std::uint64_t readsForTesting();
// Replaces the flusher's fsync of a path (the file, then its folder). Empty restores the real one.
void setSyncForTesting(std::function<void(const std::string& path)> sync);

}  // namespace mc::savefile
