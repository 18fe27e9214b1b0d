/*
 * Keeps a label in step with one upgrade row of the save record. Each frame Update has currentLine
 * choose the wording from the record in memory, using slot to find the row's entry and lineFor to
 * word the plain level, and touches the label only when the line has changed.
 */
#include "game/presentation/UpgradeLevelText.h"

#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"
#include "game/upgrades/UpgradeController.h"

namespace mc {

ENG_REGISTER_COMPONENT(UpgradeLevelText);
// The scene's block of slots comes from its restaurant station.
MC_READS_SCENE_REGISTRY(UpgradeLevelText);

int UpgradeLevelText::slot() const {
    // A shared row is its own slot number whichever scene is open; other rows, and all staff rows,
    // go through sceneSlot.
    if (!staff && UpgradeSlots::sharedRow(row)) return row;
    return UpgradeSlots::sceneSlot(row);
}

std::string UpgradeLevelText::lineFor(int level) const {
    // Hires count from 0 but levels from 1: a stored 2 reads "2/4 hired" on the hire row and "Lv
    // 3" elsewhere.
    if (staff && row == kHireRow) return std::to_string(level) + "/" + std::to_string(kMostBots) + " hired";
    return "Lv " + std::to_string(std::int64_t(level) + 1);  // a damaged record may hold the largest int
}

std::string UpgradeLevelText::currentLine(const SaveLoadSystem& record) const {
    int level = upgradeLevel(staff ? record.upgrades : record.upgrades2, slot());
    if (!staff) return lineFor(level);
    int hired = upgradeLevel(record.upgrades, UpgradeSlots::sceneSlot(kHireRow));
    if (row != kHireRow) return hired == 0 && !noBotLine.empty() ? noBotLine : lineFor(level);
    if (!lockedLine.empty()) {
        int table = UpgradeController::hireGateTable(hired);
        // Each scene has its own run of kTablesPerScene entries. An entry past the end of the
        // record counts as locked, just as -1 does. A negative table skips the test, and the count
        // of bots is shown.
        int entry = UpgradeSlots::currentSceneIndex() * UpgradeController::kTablesPerScene + table;
        if (table >= 0 &&
            (size_t(entry) >= record.TableUnlock.size() || record.TableUnlock[size_t(entry)] == -1))
            return lockedLine + std::to_string(table + 1);
    }
    return lineFor(level);
}

void UpgradeLevelText::Update() {
    // Per frame, so the file is never touched here; before the first load there is nothing to show.
    const SaveLoadSystem* record = SaveLoadSystem::instance.get();
    eng::Text* text = label.get();
    if (!record || !text) {
        showing_ = false;  // whatever comes next is written afresh
        return;
    }
    std::string line = currentLine(*record);
    if (showing_ && line == shown_) return;
    showing_ = true;
    shown_ = line;
    text->text = std::move(line);
}

void UpgradeLevelText::validate(std::vector<std::string>& problems) const {
    if (staff && row >= kStaffRows)
        problems.push_back("row " + std::to_string(row) + " is past the staff station's " +
                           std::to_string(kStaffRows) + " rows (0 hire, 1 capacity, 2 speed)");
    if (!label) problems.push_back("label names no Text: the level would show nowhere");
}

void UpgradeLevelText::reflect(eng::FieldIO& io) {
    io("label", label)("staff", staff)("row", row, {0, 9})("noBotLine", noBotLine)("lockedLine", lockedLine);
}

}  // namespace mc
