#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "support/FreshStart.h"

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

// Loads a scene in a fresh world with a private data folder and steps it at a fixed frame time: a scene
// of the game's own content, or of content a fixture writes. `beforeLoad` runs in the fresh folder first:
// a record it saves into the data folder is the one the scene starts from, content it writes into the
// folder and makes the shared content is where the scene comes from.
class SceneFixture : public FreshStart {
public:
    using BeforeLoad = std::function<void(const std::filesystem::path& folder)>;

    explicit SceneFixture(const std::string& scene, float dt = 1.0f / 60.0f,
                          const BeforeLoad& beforeLoad = {})
        : SceneFixture("test", scene, dt, beforeLoad) {}

    // Ends the scene (its destroy hooks run, and its saves) and keeps the folder.
    void endScene() { scenes_.reset(); }
    eng::World& world() { return scenes_->world(); }
    eng::SceneManager& scenes() { return *scenes_; }
    eng::Object* find(const std::string& path) { return world().find(path); }
    template <class T>
    T* get(const std::string& path) {
        return componentAt<T>(world(), path);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scenes_->frame(dt_);
    }
    // Steps `seconds` of game time (rounded to whole frames).
    void run(float seconds) { step(int(seconds / dt_ + 0.5f)); }
    void joy(float h, float v) { world().input().setJoystick(h, v); }
    float dt() const { return dt_; }
    // Steps until `done` holds (true) or `maxFrames` have passed (false).
    template <class F>
    bool stepUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }

protected:
    SceneFixture(const std::string& prefix, const std::string& scene, float dt, const BeforeLoad& beforeLoad)
        : FreshStart(prefix), dt_(dt) {
        if (beforeLoad) beforeLoad(folder());
        scenes_ = std::make_unique<eng::SceneManager>(eng::Content::shared());
        scenes_->loadScene(scene);
        world().rethrowExceptions = true;
    }

private:
    float dt_;
    std::unique_ptr<eng::SceneManager> scenes_;
};

// Counts whole-line matches only, not lines that merely contain the text.
inline int countLog(const std::string& line) {
    int n = 0;
    for (auto& l : eng::Debug::lines())
        if (l == line) ++n;
    return n;
}

}  // namespace mctest
