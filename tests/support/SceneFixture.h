#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace mctest {

// What the tests ask of a world by an object's path: its component, whether it shows, its text.
template <class T>
T* componentAt(eng::World& w, const std::string& path) {
    eng::Object* o = w.find(path);
    return o ? o->GetComponent<T>() : nullptr;
}
inline bool shownAt(eng::World& w, const std::string& path) {
    eng::Object* o = w.find(path);
    return o && o->activeInHierarchy();
}
inline std::string textAt(eng::World& w, const std::string& path) {
    eng::Text* t = componentAt<eng::Text>(w, path);
    return t ? t->text : "<no text at " + path + ">";
}

// Loads a scene of the game's content in a fresh world with a private data folder and steps it at a
// fixed frame time.
class SceneFixture {
public:
    explicit SceneFixture(const std::string& scene, float dt = 1.0f / 60.0f)
        : dt_(dt), scenes_(eng::Content::shared()) {
        static int counter = 0;
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mc-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dataDir_);
        eng::Application::setPersistentDataPath(dataDir_.string());
        eng::Debug::clear();
        eng::Haptics::reset();
        eng::Application::resetCounters();
        scenes_.loadScene(scene);
        world().rethrowExceptions = true;
    }
    ~SceneFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    eng::World& world() { return scenes_.world(); }
    eng::SceneManager& scenes() { return scenes_; }
    eng::Object* find(const std::string& path) { return world().find(path); }
    template <class T>
    T* get(const std::string& path) {
        return componentAt<T>(world(), path);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scenes_.frame(dt_);
    }
    void run(float seconds) { step(int(seconds / dt_ + 0.5f)); }
    void joy(float h, float v) { world().input().setJoystick(h, v); }
    float dt() const { return dt_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    float dt_;
    eng::SceneManager scenes_;
    std::filesystem::path dataDir_;
};

inline int countLog(const std::string& line) {
    int n = 0;
    for (auto& l : eng::Debug::lines())
        if (l == line) ++n;
    return n;
}

}  // namespace mctest
