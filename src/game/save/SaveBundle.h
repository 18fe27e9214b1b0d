#pragma once
// The player's whole progress in one file, to take off a device and back: the save record with the side
// files that go with it. JSON, so that a person who opens it sees what it is and what it holds (the level,
// the renovations, what the court owes), and an editor or a mail program does not mangle it; the record
// itself is binary (MS-NRBF, carried exactly as the game wrote it) and rides in base64. Each side file
// rides as its own JSON, holding only the part that goes with the record:
//
//   {"mealcourt": "save bundle", "version": 1,
//    "save.dat": "AAEAAAD/////AQAAAAAAAAAMAgAAAE...",
//    "court.json": {"now": {"record": "<16 hex digits>", "court": {"renovations": 1, ...}}},
//    "piles.json": {"now": {"record": "<16 hex digits>", "scenes": {"level-1": {"Court/PileL0": 12}}}},
//    "level.json": {"scene": "level-2"}}
//
// A side file left out is one the data folder did not have (a court never renovated that owes nothing,
// no bills on piles, the level unchanged).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"

namespace mc {

struct SaveBundle {
    static constexpr const char* kKind = "save bundle";
    static constexpr int kVersion = 1;
    // Room for the largest record and side files in base64 and JSON; anything larger is not a bundle.
    static constexpr std::size_t kMaxBytes = 2 * 1024 * 1024;

    std::vector<std::uint8_t> record;  // save.dat's bytes
    std::optional<Court> court;
    std::optional<SavedPiles::Scenes> piles;
    std::optional<std::string> level;  // the scene level.json names

    // Whether `bytes` are meant as a bundle (a JSON object), not a save record (which never starts so).
    static bool looksLikeOne(std::span<const std::uint8_t> bytes);
    // The data folder's files once every save so far is written; std::nullopt when there is no record.
    // A side file that does not go with the record, or cannot be read, is left out.
    static std::optional<SaveBundle> ofDataFolder();

    std::vector<std::uint8_t> encode() const;
    // The bundle `bytes` hold. False when any part is bad: `part` names it ("save.dat", "court.json",
    // "piles.json", "level.json"; empty for the bundle as a whole) and `why` says what is wrong. The record
    // is checked for its size and encoding only: whether it decodes is the importer's to find out.
    static bool decode(std::span<const std::uint8_t> bytes, SaveBundle& out, std::string& part,
                       std::string& why);
};

}  // namespace mc
