/*
 * Keeps the preferences as a small JSON file in the data folder. Loading starts from the defaults
 * and lays over them what the file holds in usable form, so one bad member costs only itself,
 * while text that is no JSON object costs the whole file. Saving writes the text in one atomic
 * replacement and then announces the write.
 */
#include "ui/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "game/save/SaveFile.h"

namespace mc::platform {

std::string Settings::path() { return eng::Application::persistentDataPath() + "/" + kFileName; }

std::string Settings::toJson() const {
    nlohmann::ordered_json j;
    j["music"] = music;
    j["sound"] = sound;
    j["vibration"] = vibration;
    // Written only once true, as is the window only once known; a missing member reads back as its
    // default.
    if (moveHintDone) j["moveHintDone"] = true;
    if (window.known)
        j["window"] = {{"x", window.x},
                       {"y", window.y},
                       {"width", window.width},
                       {"height", window.height},
                       {"fullScreen", window.fullScreen}};
    return j.dump(1) + "\n";
}

bool Settings::fromJson(const std::string& text, Settings& out, std::string* problem) {
    out = Settings{};
    // With exceptions switched off, bad text comes back as a discarded value, which is tested
    // below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (problem) *problem = j.is_discarded() ? "it is not JSON" : "it is not a JSON object";
        return false;
    }
    auto flag = [&](const char* key, bool& into) {
        if (auto it = j.find(key); it != j.end() && it->is_boolean()) into = it->get<bool>();
    };
    flag("music", out.music);
    flag("sound", out.sound);
    flag("vibration", out.vibration);
    flag("moveHintDone", out.moveHintDone);
    if (auto w = j.find("window"); w != j.end() && w->is_object()) {
        WindowPlace p;
        // Takes only a whole number from lo to hi and otherwise reports false, leaving the target
        // as it was.
        auto whole = [&](const char* key, int& into, int lo, int hi) {
            auto it = w->find(key);
            if (it == w->end() || !it->is_number_integer()) return false;
            std::int64_t v = it->get<std::int64_t>();
            if (v < lo || v > hi) return false;
            into = int(v);
            return true;
        };
        // A window placed far off every screen, or of no size, is one to forget.
        p.known = whole("x", p.x, -100000, 100000) && whole("y", p.y, -100000, 100000) &&
                  whole("width", p.width, 160, 16384) && whole("height", p.height, 120, 16384);
        if (auto f = w->find("fullScreen"); f != w->end() && f->is_boolean()) p.fullScreen = f->get<bool>();
        // The place is taken whole or not at all: a width of 100 fails its range, so a good x and
        // y are dropped with it and the default window stays.
        if (p.known) out.window = p;
    }
    return true;
}

Settings Settings::load(std::string* problem) {
    const std::string file = path();
    Settings s;
    std::string why;
    try {
        auto bytes = savefile::readAll(file, kMaxBytes);
        if (!fromJson(std::string(bytes.begin(), bytes.end()), s, &why)) s = Settings{};
    } catch (const savefile::TooLargeError&) {
        why = "it is larger than " + std::to_string(kMaxBytes) + " bytes";
    } catch (const std::system_error& e) {
        // A first start has no file yet, which is no damage: the defaults go back without a log
        // line or a problem.
        if (e.code() == std::errc::no_such_file_or_directory) return s;
        why = e.what();
    }
    if (!why.empty()) {
        eng::Debug::Log("Settings file " + file + " is damaged (" + why + "); the defaults are used");
        if (problem) *problem = why;
    }
    return s;
}

bool Settings::save() const {
    const std::string file = path(), text = toJson();
    try {
        savefile::replaceAtomically(
            file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const std::exception& e) {
        eng::Debug::Log(std::string("Settings were not saved: ") + e.what());
        return false;
    }
    // Not a save of the game: the storage sync hears of it, the save counts do not.
    eng::Application::notifyFileWritten(file, 0);
    return true;
}

}  // namespace mc::platform
