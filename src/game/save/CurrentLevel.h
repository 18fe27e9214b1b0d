#pragma once
// The level the player is on, kept in its own small file beside the save: level.json in the data folder,
// `{"scene": "level-2"}`. By name rather than build index, so a reordered build list still resumes the
// right level. The save record knows nothing of it and stays as it is.
//
// A missing or damaged file, or one naming a scene the build no longer lists, means level 1: the first
// scene of the build. Reading never throws; a write that fails is logged and play goes on.

#include <cstddef>
#include <string>

#include "engine/Content.h"
#include "engine/SceneManager.h"

namespace mc {

class CurrentLevel {
public:
    static constexpr const char* kFileName = "level.json";
    // A scene name and a little JSON; anything larger is not a level file of ours.
    static constexpr std::size_t kMaxBytes = 4096;

    // level.json in the application's data folder.
    static std::string path();
    // The scene to resume: the file's, when it names a scene of the build, else the build's first. Empty
    // only when the build lists no scenes (or its list cannot be read).
    static std::string read(eng::Content& content);
    // Remembers `scene` unless the file holds it already. False when the write failed; each distinct
    // failure is logged once.
    static bool write(const std::string& scene);
    // From now on each scene of the build that becomes current in `scenes` is remembered. Scenes opened
    // outside the build list (demos by name) are not levels and leave the file alone.
    static void follow(eng::SceneManager& scenes);
    // Loads `scene`, or with none asked for, the player's level. Throws eng::ContentError as loadScene
    // does, and when the build lists no scenes.
    static void start(eng::SceneManager& scenes, const std::string& scene);
};

}  // namespace mc
