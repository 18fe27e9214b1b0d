#include "ui/SaveTransfer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveBundle.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"

namespace mc::platform {

std::vector<std::uint8_t> exportSave() {
    const std::optional<SaveBundle> bundle = SaveBundle::ofDataFolder();
    return bundle ? bundle->encode() : std::vector<std::uint8_t>{};
}

bool importSave(eng::SceneManager& scenes, const std::vector<std::uint8_t>& bytes, std::string* message) {
    auto refuse = [&](const std::string& why) {
        if (message) *message = "Not a Mealcourt save (" + why + "): nothing was changed";
        return false;
    };
    // A part of a bundle that is bad refuses the whole of it, naming the part.
    auto refusePart = [&](const std::string& part, const std::string& why) {
        if (message) *message = "Save not imported (" + part + ": " + why + "): nothing was changed";
        return false;
    };
    if (bytes.empty()) return refuse("the file is empty");
    const bool isBundle = SaveBundle::looksLikeOne(bytes);
    SaveBundle bundle;
    if (isBundle) {
        std::string part, why;
        if (!SaveBundle::decode(bytes, bundle, part, why))
            return part.empty() ? refuse(why) : refusePart(part, why);
        if (bundle.level) {
            const std::vector<std::string>* build = nullptr;
            try {
                build = &scenes.content().buildScenes();
            } catch (const std::exception&) {
            }
            if (!build || std::find(build->begin(), build->end(), *bundle.level) == build->end())
                return refusePart("level.json", "\"" + *bundle.level + "\" is not a level of this game");
        }
    } else if (bytes.size() > SaveLoadSystem::kMaxFileBytes) {
        return refuse("the file is too large");
    }
    const std::vector<std::uint8_t>& recordBytes = isBundle ? bundle.record : bytes;
    std::unique_ptr<SaveLoadSystem> record;
    try {
        record = SaveLoadSystem::decode(recordBytes);
    } catch (const std::exception&) {
        return isBundle ? refusePart("save.dat", "the record is damaged or of another kind")
                        : refuse("the file is damaged or of another kind");
    }
    if (!record)
        return isBundle ? refusePart("save.dat", "it holds no record") : refuse("the file holds no record");
    // The player chose this file: a value the game cannot use is theirs to hear of, not to have changed
    // behind their back (a Load clamps instead, so that a player's own file is never refused).
    const std::vector<std::string> bad = record->outOfBounds();
    if (!bad.empty()) {
        // One line on the card: the first value; the log has each with its rule.
        const std::string first = bad.front().substr(0, bad.front().find(':'));
        if (message)
            *message =
                "Save not imported (" + (isBundle ? "save.dat: " + first : first) + "): nothing was changed";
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
        std::string next = scene;
        if (isBundle) {
            // The bundle's court and piles go with its record, in the record's own save. The time the
            // bundle spent on its way is no absence of this court: it is counted from now. What it owes
            // stays owed, for the welcome card to pay.
            Court court = bundle.court.value_or(Court{});
            // A clock the court's file cannot hold would have the whole file refused at the next start.
            const double now = eng::Application::wallClock();
            court.leftAt = std::isfinite(now) ? std::clamp(now, 0.0, SavedCourt::kMaxClock) : 0.0;
            SavedCourt::replace(court);
            SavedPiles::replace(bundle.piles.value_or(SavedPiles::Scenes{}));
            if (bundle.level) next = *bundle.level;
        } else {
            // The bills on piles were the old record's to collect, not the imported one's.
            SavedPiles::clear();
        }
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        // After the record: a kill in between leaves the new progress on the old level, which plays.
        if (next != scene) CurrentLevel::write(next);
        scenes.loadScene(next);
    } catch (const std::exception& e) {
        if (message) *message = std::string("The save could not be taken in: ") + e.what();
        return false;
    }
    if (message) *message = "Save imported";
    return true;
}

}  // namespace mc::platform
