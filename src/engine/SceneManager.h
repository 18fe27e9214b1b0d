#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/SceneBuild.h"
#include "engine/World.h"

namespace eng {

class Content;

// A scene change in progress, as the game polls it.
struct AsyncOperation {
    // Rises with the build's work, below 1 until the new scene has replaced the old one.
    float progress = 0;
    // The new scene is current, or the change failed (then `error` says why).
    bool isDone = false;
    int buildIndex = -1;
    std::string error;
};

// The scene host: owns the current world and changes scenes between frames.
class SceneManager {
public:
    explicit SceneManager(Content& content);
    ~SceneManager();
    static SceneManager* instance();

    World& world() { return *world_; }
    Content& content() { return content_; }
    bool hasWorld() const { return world_ != nullptr; }
    // Loads now (start-up, tests). Throws ContentError.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    // The game's asynchronous change: the new scene is built a slice per frame, between frames, while the
    // current one keeps running; it replaces the current one between frames after the build is done, and
    // its start hooks run with its first frame. A call while a change is under way starts nothing and
    // returns that change.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Whether a change is under way.
    bool loading() const { return pending_ != nullptr; }
    int sceneCountInBuildSettings();
    int activeSceneBuildIndex() const { return world_ ? world_->buildIndex : -1; }

    // One frame of the current world, then the next slice of a scene change, or its swap once the build is
    // done. Seeds, screen size and the time scale carry over.
    void frame(float dt);
    // How much of a change's build each frame does.
    BuildSlice slice;
    // Called with each new world before its scene is built (front-ends set screen size and seed).
    std::function<void(World&)> onNewWorld;
    // Called with the current world just before a new scene replaces it (runners keep its profile totals).
    std::function<void(World&)> onWorldEnd;
    // Called with the new world each time a scene has become the current one: after loadScene, and after a
    // change's swap once its scene is alive (front-ends remember the player's level). Not for a failed
    // change.
    std::function<void(World&)> onSceneStarted;

private:
    Content& content_;
    std::unique_ptr<World> world_;
    // What a new world takes from the running one: its screen, the global time scale and a seed drawn from
    // its random numbers (the defaults when none runs).
    struct Carried {
        int width = 1280, height = 720;
        float timeScale = 1;
    };
    Carried carryOver();
    // A new world of its own with what was carried over, then onNewWorld.
    std::unique_ptr<World> makeWorld(const Carried& c);
    void startChange();
    void swapInNext();
    void failChange(const std::string& error);
    std::shared_ptr<AsyncOperation> pending_;
    std::unique_ptr<World> next_;  // the world being built for pending_
    std::unique_ptr<SceneBuild> build_;
    std::uint64_t seed_ = 1;
    SceneManager* previous_ = nullptr;  // the manager this one interrupted (a scratch replay inside the game)
};

}  // namespace eng
