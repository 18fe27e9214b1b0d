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
#include "engine/World.h"
#include "support/FreshStart.h"

namespace gametest {

using eng::json;

// A scene written by the test into its own content folder (with the game's templates copied in, and any
// extra ones), loaded with a private data folder and stepped at a fixed frame time. While it lives, it is
// the shared content, so that templates instantiated at run time come from the same folder.
class GameFixture : public mctest::FreshStart {
public:
    // `laterScenes` (name: scene) follow "test" in the build's scene list, in name order.
    GameFixture(const json& scene, float dt, const json& extraTemplates = json::object(),
                const json& laterScenes = json::object())
        : FreshStart("game"), dt_(dt) {
        const std::filesystem::path& root = folder();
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
            write("templates/" + it.key() + ".json", it.value().dump(1));
        write("scenes/test.json", scene.dump(1));
        json build = {{"scenes", {"test"}}, {"layers", {{"Ground", 6}}}};
        for (auto it = laterScenes.begin(); it != laterScenes.end(); ++it) {
            write("scenes/" + it.key() + ".json", it.value().dump(1));
            build["scenes"].push_back(it.key());
        }
        write("build.json", build.dump());
        auto content = std::make_unique<eng::Content>(root.string());
        content_ = content.get();
        eng::Content::setShared(std::move(content));
        scenes_ = std::make_unique<eng::SceneManager>(*content_);
        try {
            scenes_->loadScene("test");
        } catch (...) {
            // A scene the loader refuses: this destructor does not run, the folder's does.
            scenes_.reset();
            eng::Content::setShared(nullptr);
            throw;
        }
        world().rethrowExceptions = true;
    }
    ~GameFixture() {
        scenes_.reset();
        eng::Content::setShared(nullptr);  // the next user gets the game's own folder again
    }

    // Ends the scene (its destroy hooks run) and keeps the folder, to look at what it left behind.
    void endScene() { scenes_.reset(); }
    // Ends the scene and loads `scene` in its place, with the same data folder: the next level, or the
    // same one after a restart.
    void loadAgain(const json& scene) {
        write("scenes/test.json", scene.dump(1));
        scenes_->loadScene("test");
        world().rethrowExceptions = true;
    }

    // Rewrites a scene of the build in place: what the next load of it reads.
    void writeScene(const std::string& name, const json& scene) { write("scenes/" + name + ".json", scene.dump(1)); }

    eng::World& world() { return scenes_->world(); }
    eng::SceneManager& scenes() { return *scenes_; }
    eng::Object* find(const std::string& path) { return world().find(path); }
    template <class T>
    T* get(const std::string& path) {
        eng::Object* o = find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scenes_->frame(dt_);
    }
    // Steps `seconds` of game time (rounded to whole frames).
    void run(float seconds) { step(int(seconds / dt_ + 0.5f)); }
    // Steps until `done` holds (true) or `maxFrames` have passed (false).
    template <class F>
    bool stepUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }
    void joy(float h, float v) { world().input().setJoystick(h, v); }
    float dt() const { return dt_; }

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
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(folder() / rel, std::ios::binary) << text;
    }

    float dt_;
    eng::Content* content_ = nullptr;
    std::unique_ptr<eng::SceneManager> scenes_;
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

inline int countLog(const std::string& line) {
    int n = 0;
    for (auto& l : eng::Debug::lines())
        if (l == line) ++n;
    return n;
}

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
