#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

class SaveLoadSystem;

// The level line of one upgrade row ("Lv 2", or "1/4 hired" on the hire row), so a purchase shows what it
// bought next to the price the station writes. It only reads the record in memory: the stations load it.
class UpgradeLevelText : public eng::Component {
    ENG_COMPONENT(UpgradeLevelText)
public:
    static constexpr int kHireRow = UpgradeSlots::kHireRow;
    static constexpr int kMostBots = 4;
    static constexpr int kStaffRows = 3;

    eng::Ref<eng::Text> label;
    bool staff = false;  // a row of the staff station (the record's `upgrades`), else of `upgrades2`
    int row = 0;
    // Staff capacity and speed rows: what the line reads while no bot is hired (empty: the level, as ever).
    std::string noBotLine;
    // The hire row while its next hire waits for a table: this text and the table's number as the player
    // counts them, from 1 ("Open table " → "Open table 6"); empty: the count of bots, as ever.
    std::string lockedLine;

    // What the line reads at `level`.
    std::string lineFor(int level) const;

    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    int slot() const;
    // The line as the record in memory stands.
    std::string currentLine(const SaveLoadSystem& record) const;
    std::string shown_;
    bool showing_ = false;
};

}  // namespace mc
