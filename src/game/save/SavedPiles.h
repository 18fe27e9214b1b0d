#pragma once
// The bills lying on money piles, kept in a small file beside the save: piles.json in the data folder. A
// bill's money is in the save record once it reaches the wallet, and in this file from the moment it is
// sent to a pile until then (on its way to the wallet included); never in both, never in neither. The
// record stays the source of truth for the wallet and keeps its format: the file names the record it goes
// with by a hash of its bytes, and holds two parts, so that the writer can put it in place just before
// the record (savefile::Companion says why that order survives a kill at any instant):
//
//   {"now":    {"record": "<16 hex digits>", "scenes": {"level-1": {"Court/PileL0": 12, ...}, ...}},
//    "before": {"record": "<16 hex digits>", "scenes": {...}}}
//
// Piles are kept by scene name and by their object's path in the scene. A missing or damaged file, or one
// that goes with no record the data folder holds (a new save, an imported one), means empty piles.
// Reading never throws.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "game/save/SaveFile.h"

namespace mc {

class SavedPiles {
public:
    static constexpr const char* kFileName = "piles.json";
    // Room for thousands of piles; anything larger is not a file of ours.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    // Bills one pile may hold in the file: more than a year of play could pile up.
    static constexpr std::int64_t kMaxBills = 1000000000;

    // Bills by pile (its object's path) by scene.
    using Scenes = std::map<std::string, std::map<std::string, std::int64_t>>;

    static std::string path();

    // The bills kept for `pile` of `scene`, as its scene starts. The first pile of a world to ask takes the
    // file in again (after the writer is done), unless what this process handed over has not reached it.
    static std::int64_t restore(std::uint64_t worldSerial, const std::string& scene, const std::string& pile);
    // Bills sent to a pile (or, negative, gone from it without reaching the wallet): written at once.
    static void add(const std::string& scene, const std::string& pile, std::int64_t bills);
    // One bill's money is on its way into the wallet: the save that credits it writes this change with
    // it, so the file is not written here.
    static void collected(const std::string& scene, const std::string& pile);
    // The companion of a save of `record`: what Save hands to the writer with the record's bytes.
    static savefile::Companion companionFor(std::span<const std::uint8_t> record);

    // The piles a file's text holds for the record whose hash is `recordHash`; false (and `why` says what
    // is wrong) when it holds none, or any entry that is not a count of bills. For imports, which refuse a
    // bad file whole, where a load leaves out what it cannot use.
    static bool parse(std::span<const std::uint8_t> file, std::uint64_t recordHash, Scenes& out,
                      std::string* why = nullptr);
    // The file's text for `scenes` going with `recordHash` alone.
    static std::vector<std::uint8_t> text(const Scenes& scenes, std::uint64_t recordHash);

    // No bills on any pile from now on: an imported save brings none.
    static void clear();
    // From now on the piles are `scenes` (an imported bundle's), written with the next Save.
    static void replace(Scenes scenes);
    // Forgets what this process knows, so the next use reads the file as a new process would.
    static void forget();
    // Bills kept for every pile of every scene.
    static std::int64_t total();
};

}  // namespace mc
