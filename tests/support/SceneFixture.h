#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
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

// Loads a scene of the game's content in a fresh world with a private data folder and steps it at a
// fixed frame time. `beforeLoad` runs in the fresh folder first: a record it writes there is the one the
// scene starts from (what it logs is not the scene's).
class SceneFixture : public FreshStart {
public:
    explicit SceneFixture(const std::string& scene, float dt = 1.0f / 60.0f,
                          const std::function<void()>& beforeLoad = {})
        : FreshStart("test"), dt_(dt), scenes_(std::make_unique<eng::SceneManager>(eng::Content::shared())) {
        if (beforeLoad) {
            beforeLoad();
            eng::Debug::clear();
        }
        scenes_->loadScene(scene);
        world().rethrowExceptions = true;
    }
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
    void run(float seconds) { step(int(seconds / dt_ + 0.5f)); }
    void joy(float h, float v) { world().input().setJoystick(h, v); }
    float dt() const { return dt_; }

private:
    float dt_;
    std::unique_ptr<eng::SceneManager> scenes_;
};

inline int countLog(const std::string& line) {
    int n = 0;
    for (auto& l : eng::Debug::lines())
        if (l == line) ++n;
    return n;
}

}  // namespace mctest
