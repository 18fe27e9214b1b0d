#pragma once
// What the court holds beyond the save record: its renovations, and what it earns while the player is
// away. Kept in a small file beside the save, court.json in the data folder, which goes with the record
// the way piles.json does (savefile::Companion): two parts, each naming the record it goes with by a hash
// of its bytes, written just before the record in the same job.
//
//   {"now":    {"record": "<16 hex digits>", "court": {"renovations": 1, "scene": "level-2",
//               "rate": 1.25, "leftAt": 1798876800.5, "owed": 0, "owedSeconds": 0}},
//    "before": {"record": "<16 hex digits>", "court": {...}}}
//
// So a change that must go with a change of the record (money credited for an absence, a renovation) is
// made here in memory first and reaches the disk with the next Save: a kill at any instant leaves both
// old or both new. A change of its own (the court's heartbeat, an absence counted) is written alone.
//
// A missing file, a damaged or hostile one (wrong types, values out of bounds, a folder or a pipe in its
// place), or one that goes with no record the data folder holds, means a court never renovated that
// earns nothing away; the record loses nothing. A file that is there but not used is kept aside as
// "court.json.ignored-N" before anything is written over it. Reading never throws.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "game/save/SaveFile.h"

namespace mc {

struct Court {
    // Times the player has started the court again from level 1.
    int renovations = 0;
    // The level the away rate was measured in.
    std::string scene;
    // Dollars a second (before the renovation multiplier) the court earned without the player, lately.
    double rate = 0;
    // The wall clock (Application::wallClock) when the game was last seen running here; 0: never.
    double leftAt = 0;
    // Dollars counted for absences and shown on the welcome card, not yet collected; and the seconds of
    // absence they pay for.
    std::int64_t owed = 0;
    double owedSeconds = 0;

    bool operator==(const Court&) const = default;
};

class SavedCourt {
public:
    static constexpr const char* kFileName = "court.json";
    static constexpr std::size_t kMaxBytes = 16 * 1024;
    // Bounds a file's values must keep to, or the file is not used.
    static constexpr int kMaxRenovations = 1000;
    // Dollars a second: some hundred times what a court bought to its last table earns alone.
    static constexpr double kMaxRate = 10000;
    static constexpr double kMaxClock = 1e11;  // the year 5138
    static constexpr std::int64_t kMaxOwed = 2000000000;
    static constexpr double kMaxOwedSeconds = 1e7;
    // Each renovation adds this to the income multiplier.
    static constexpr double kRenovationBonus = 0.5;

    static std::string path();

    // The court as this process knows it; the file is read the first time for each data folder.
    static const Court& get();
    // 1 + kRenovationBonus per renovation: what every payment and every away earning is multiplied by.
    static double multiplier();
    // Changes the court in memory only: the next Save writes it with the record, in the same job.
    static void change(const std::function<void(Court&)>& edit);
    // Changes the court and writes it alone, going with the record handed over last (or on disk).
    static void update(const std::function<void(Court&)>& edit);
    // The companion of a save of `record`: what Save hands to the writer with the record's bytes.
    static savefile::Companion companionFor(std::span<const std::uint8_t> record);

    // The court a file's text holds for the record whose hash is `recordHash`; false (and `why` says
    // what is wrong) when it holds none that is usable. For imports, which refuse a bad file whole.
    static bool parse(std::span<const std::uint8_t> file, std::uint64_t recordHash, Court& out,
                      std::string* why = nullptr);
    // The file's text for `court` going with `recordHash` alone.
    static std::vector<std::uint8_t> text(const Court& court, std::uint64_t recordHash);

    // From now on the court is `court` (an imported one), written with the next Save.
    static void replace(const Court& court);
    // Forgets what this process knows, so the next use reads the file as a new process would.
    static void forget();
};

}  // namespace mc
