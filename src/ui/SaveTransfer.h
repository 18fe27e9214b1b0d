#pragma once
// The player's progress leaving and coming back to a device: the save file's bytes as they are on disk,
// and a file taken back in only when it decodes as a save record.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SceneManager.h"

namespace mc::platform {

// The save file once every save so far is written; empty when there is none.
std::vector<std::uint8_t> exportSave();

// Takes `bytes` as the player's progress in the scene running in `scenes`: unless they decode as a
// record whose values are all within the game's bounds (SaveLoadSystem::outOfBounds), nothing changes and
// `message` says why, naming the member. Otherwise the file is replaced and the scene starts again from
// the imported record.
bool importSave(eng::SceneManager& scenes, const std::vector<std::uint8_t>& bytes, std::string* message);

}  // namespace mc::platform
