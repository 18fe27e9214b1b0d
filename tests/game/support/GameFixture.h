#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "support/SceneFixture.h"

namespace gametest {

using eng::json;

// A scene written by the test into its own content folder (with the game's templates copied in, and any
// extra ones), loaded with a private data folder and stepped at a fixed frame time. While it lives, it is
// the shared content, so that templates instantiated at run time come from the same folder.
class GameFixture : public mctest::SceneFixture {
public:
    // `laterScenes` (name: scene) follow "test" in the build's scene list, in name order.
    GameFixture(const json& scene, float dt, const json& extraTemplates = json::object(),
                const json& laterScenes = json::object()) try
        : SceneFixture("game", "test", dt, [&](const std::filesystem::path& root) {
              writeContent(root, scene, extraTemplates, laterScenes);
              eng::Content::setShared(std::make_unique<eng::Content>(root.string()));
          }) {
    } catch (...) {
        // A scene the loader refuses: this destructor does not run, and the folder is gone.
        eng::Content::setShared(nullptr);
    }
    ~GameFixture() {
        endScene();
        eng::Content::setShared(nullptr);  // the next user gets the game's own folder again
    }

    // Ends the scene and loads `scene` in its place, with the same data folder: the next level, or the
    // same one after a restart.
    void loadAgain(const json& scene) {
        writeScene("test", scene);
        scenes().loadScene("test");
        world().rethrowExceptions = true;
    }

    // Rewrites a scene of the build in place: what the next load of it reads.
    void writeScene(const std::string& name, const json& scene) {
        writeFile(folder(), "scenes/" + name + ".json", scene.dump(1));
    }

    // A component's fields as the dump shows them.
    json fields(const std::string& path, const std::string& type) {
        json d = eng::dumpWorld(world());
        for (auto& o : d["objects"])
            if (o["path"] == path)
                for (auto& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        return nullptr;
    }

private:
    static void writeFile(const std::filesystem::path& root, const std::string& rel,
                          const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    static void writeContent(const std::filesystem::path& root, const json& scene, const json& extraTemplates,
                             const json& laterScenes) {
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "templates");
        std::filesystem::path game = std::filesystem::path(MC_SOURCE_DIR) / "content";
        // The game's templates, and its models, which size what is drawn (a pile's slots).
        for (const char* folder : {"templates", "models"}) {
            std::filesystem::create_directories(root / folder);
            if (std::filesystem::exists(game / folder))
                for (auto& e : std::filesystem::directory_iterator(game / folder))
                    std::filesystem::copy_file(e.path(), root / folder / e.path().filename());
        }
        for (auto it = extraTemplates.begin(); it != extraTemplates.end(); ++it)
            writeFile(root, "templates/" + it.key() + ".json", it.value().dump(1));
        writeFile(root, "scenes/test.json", scene.dump(1));
        json build = {{"scenes", {"test"}}, {"layers", {{"Ground", 6}}}};
        for (auto it = laterScenes.begin(); it != laterScenes.end(); ++it) {
            writeFile(root, "scenes/" + it.key() + ".json", it.value().dump(1));
            build["scenes"].push_back(it.key());
        }
        writeFile(root, "build.json", build.dump());
    }
};

// The loader's message for a scene it refuses; empty when the scene loads.
inline std::string refusal(const json& scene, const json& extraTemplates = json::object(),
                           const json& laterScenes = json::object()) {
    try {
        GameFixture g(scene, 1.0f / 60, extraTemplates, laterScenes);
    } catch (const eng::ContentError& e) {
        return e.what();
    }
    return "";
}

using mctest::countLog;

// The named object of a scene description (top level or below), to patch it before loading.
inline json& object(json& scene, const std::string& name) {
    std::function<json*(json&)> walk = [&](json& list) -> json* {
        for (auto& o : list) {
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (json* f = walk(o["children"])) return f;
        }
        return nullptr;
    };
    json* o = walk(scene["objects"]);
    if (!o) throw std::runtime_error("no object " + name + " in the test scene");
    return *o;
}

// A component of the named object, to patch its fields.
inline json& component(json& scene, const std::string& name, const std::string& type) {
    for (auto& c : object(scene, name)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + name + " in the test scene");
}

}  // namespace gametest
