#include "game/save/CurrentLevel.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Limits.h"
#include "game/save/SaveFile.h"

namespace mc {
namespace {

using eng::json;

// The name the file holds, in the build or not; std::nullopt when it holds none. `problem` says why a
// file that is there cannot be used, and stays empty for a missing one (a new player).
std::optional<std::string> storedScene(const std::string& file, std::string* problem) {
    // A new player has none: nothing to open. (The save's read count, which tests pin, stays the save's.)
    if (!savefile::stampOf(file) && errno == ENOENT) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = savefile::readAll(file, CurrentLevel::kMaxBytes);
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::no_such_file_or_directory && problem) *problem = e.what();
        return std::nullopt;
    } catch (const std::exception& e) {
        if (problem) *problem = e.what();
        return std::nullopt;
    }
    const json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object()) {
        if (problem) *problem = file + " is not a JSON object";
        return std::nullopt;
    }
    auto it = j.find("scene");
    if (it == j.end() || !it->is_string()) {
        if (problem) *problem = file + " has no scene name";
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

std::string CurrentLevel::path() { return eng::Application::persistentDataPath() + "/" + kFileName; }

std::string CurrentLevel::read(eng::Content& content) {
    const std::vector<std::string>* build = nullptr;
    try {
        build = &content.buildScenes();
    } catch (const std::exception&) {
        return {};
    }
    if (build->empty()) return {};
    const std::string file = path();
    std::string problem;
    if (auto scene = storedScene(file, &problem)) {
        for (const std::string& s : *build)
            if (s == *scene) return s;
        problem = file + " names \"" + scene->substr(0, eng::limits::kMaxNameBytes) +
                  "\", not a scene of the build";
    }
    if (!problem.empty()) eng::Debug::Log("Level file ignored, starting at the first level: " + problem);
    return build->front();
}

bool CurrentLevel::write(const std::string& scene) {
    // The same failure at every scene start would say nothing new.
    static std::string lastFailure;
    const std::string file = path();
    if (storedScene(file, nullptr) == scene) return true;
    try {
        const std::string text = json{{"scene", scene}}.dump() + "\n";
        const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
        // Made durable here rather than by the save's flusher, which keeps one path waiting and would let
        // this file's flush stand in for a save's. A level changes rarely, behind the loading overlay.
        savefile::replaceAtomically(file, {p, text.size()}, savefile::Durability::Now);
    } catch (const std::exception& e) {
        if (lastFailure != e.what()) {
            lastFailure = e.what();
            eng::Debug::Log("Level not remembered: " + lastFailure);
        }
        return false;
    }
    lastFailure.clear();
    // Not a save: the dump's save count stays the record's.
    eng::Application::notifyFileWritten(file, 0);
    return true;
}

void CurrentLevel::follow(eng::SceneManager& scenes) {
    scenes.onSceneStarted = [](eng::World& w) {
        if (w.buildIndex >= 0) write(w.sceneName);
    };
}

void CurrentLevel::start(eng::SceneManager& scenes, const std::string& scene) {
    if (!scene.empty()) return scenes.loadScene(scene);
    if (scenes.content().buildScenes().empty()) throw eng::ContentError("the build's scene list is empty");
    scenes.loadScene(read(scenes.content()));
}

}  // namespace mc
