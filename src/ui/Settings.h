#pragma once
// The player's preferences: sound, music and vibration switches and, on the desktop, where the window
// was. Kept in settings.json beside the save in the data folder, never in the save record, so a
// preference never costs progress and an imported save never brings someone else's. A missing, damaged
// or foreign file means the defaults (one log line says why); a write that fails is logged and play goes
// on with the settings in memory.

#include <cstddef>
#include <string>

namespace mc::platform {

struct WindowPlace {
    bool known = false;
    int x = 0, y = 0, width = 1280, height = 720;
    bool fullScreen = false;
    bool operator==(const WindowPlace&) const = default;
};

struct Settings {
    static constexpr const char* kFileName = "settings.json";
    static constexpr std::size_t kMaxBytes = 4096;

    bool music = true;
    bool sound = true;
    bool vibration = true;
    bool moveHintDone = false;  // the player has walked: "Drag to move" is not shown again
    WindowPlace window;

    bool operator==(const Settings&) const = default;

    static std::string path();
    // The file's settings, or the defaults; `problem` (when given) says why the defaults stand in for a
    // file that is there.
    static Settings load(std::string* problem = nullptr);
    // Replaces the file atomically. False when it could not be written (logged).
    bool save() const;
    std::string toJson() const;
    // Parses what toJson wrote; members missing or of another type keep their defaults. False (and the
    // defaults) for text that is not a settings object.
    static bool fromJson(const std::string& text, Settings& out, std::string* problem);
};

}  // namespace mc::platform
