#include "ui/SaveTransfer.h"

#include <memory>

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedPiles.h"

namespace mc::platform {

std::vector<std::uint8_t> exportSave() {
    SaveLoadSystem::waitForWrites();
    try {
        return savefile::readAll(SaveLoadSystem::path(), SaveLoadSystem::kMaxFileBytes);
    } catch (const std::exception& e) {
        eng::Debug::Log(std::string("Export save: ") + e.what());
        return {};
    }
}

bool importSave(eng::SceneManager& scenes, const std::vector<std::uint8_t>& bytes, std::string* message) {
    auto refuse = [&](const std::string& why) {
        if (message) *message = "Not a Mealcourt save (" + why + "): nothing was changed";
        return false;
    };
    if (bytes.empty()) return refuse("the file is empty");
    if (bytes.size() > SaveLoadSystem::kMaxFileBytes) return refuse("the file is too large");
    std::unique_ptr<SaveLoadSystem> record;
    try {
        record = SaveLoadSystem::decode(bytes);
    } catch (const std::exception&) {
        return refuse("the file is damaged or of another kind");
    }
    if (!record) return refuse("the file holds no record");
    // The player chose this file: a value the game cannot use is theirs to hear of, not to have changed
    // behind their back (a Load clamps instead, so that a player's own file is never refused).
    const std::vector<std::string> bad = record->outOfBounds();
    if (!bad.empty()) {
        // One line on the card: the first value; the log has each with its rule.
        if (message)
            *message = "Save not imported (" + bad.front().substr(0, bad.front().find(':')) +
                       "): nothing was changed";
        for (const std::string& b : bad) eng::Debug::Log("Import save: " + b);
        return false;
    }
    // Short arrays are completed with what a fresh record holds there, as a Load would.
    record->clampToBounds();
    if (!scenes.hasWorld()) return refuse("the game has not started yet");
    const std::string scene = scenes.world().sceneName;
    // The running scene ends first, handing what it still holds to the old record; the imported record is
    // then saved, and a fresh scene reads it (a scene that never ran has nothing to add at its end).
    try {
        scenes.loadScene(scene);
        SaveLoadSystem::instance = std::move(record);
        // The bills on piles were the old record's to collect, not the imported one's.
        SavedPiles::clear();
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        scenes.loadScene(scene);
    } catch (const std::exception& e) {
        if (message) *message = std::string("The save could not be taken in: ") + e.what();
        return false;
    }
    if (message) *message = "Save imported";
    return true;
}

}  // namespace mc::platform
