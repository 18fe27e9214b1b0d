#pragma once
// The player's progress leaving and coming back to a device: one bundle file (game/save/SaveBundle.h)
// carrying the save file's bytes as they are on disk with the side files that go with it, and a file
// taken back in only when every part of it is good. A plain save file is taken in as it always was.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/SceneManager.h"

namespace mc::platform {

// The bundle of the data folder once every save so far is written; empty when there is no save.
std::vector<std::uint8_t> exportSave();

// Takes `bytes` (a bundle, or a plain save file) as the player's progress in the scene running in
// `scenes`: unless the record decodes with all its values within the game's bounds
// (SaveLoadSystem::outOfBounds), and every side file of a bundle is good, nothing changes and `message`
// says why, naming the part or the member. Otherwise the file is replaced with the record, the court and
// piles of a bundle go with it (a plain file brings no bills on piles and leaves the court as it is), and
// the scene starts again from the imported record: the bundle's level, if it names one.
bool importSave(eng::SceneManager& scenes, const std::vector<std::uint8_t>& bytes, std::string* message);

}  // namespace mc::platform
