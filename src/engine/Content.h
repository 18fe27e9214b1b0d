#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Prefab.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

// The content folder: scene files (scenes/NAME.json), templates (templates/NAME.json) and the build's
// scene list (build.json). Everything is validated as it loads; errors name file, object and field.
class Content {
public:
    explicit Content(std::string dir);
    // The folder from MC_CONTENT_DIR, else next to the executable's source tree.
    static Content& shared();
    static void setShared(std::unique_ptr<Content> c);

    const std::string& dir() const { return dir_; }
    const std::vector<std::string>& buildScenes();
    int buildIndexOf(const std::string& scene);
    // The layer number build.json names (`"layers": {"Ground": 6}`), or -1.
    int layerNamed(const std::string& name);
    // The shared content's layer, as components ask for it.
    static int NameToLayer(const std::string& name) { return shared().layerNamed(name); }

    Prefab loadTemplate(const std::string& name);
    // Builds the scene into an empty world and runs creation and enable hooks. Throws ContentError.
    void loadScene(World& world, const std::string& name);
    // Builds a template instance; hooks run inside the call.
    Object* instantiate(World& world, const Prefab& prefab, Object* parent, const Vec3* position,
                        const Quat* rotation);
    // Loads every scene of the folder and every template in a scratch world; returns the problems found.
    // Advice the scenes' checks give (SceneChecks::addAdvice) goes to `warnings`, when given.
    std::vector<std::string> check(std::vector<std::string>* warnings = nullptr);

private:
    json readJson(const std::string& file, std::size_t maxBytes, const char* kind);
    // Loads a scene; with `problems`, the components' and the scene checks' problems are gathered there
    // instead of the first one being thrown (errors that stop the build still throw).
    void buildScene(World& world, const std::string& name, std::vector<std::string>* problems);
    // The build list's scenes that have no file, as one message naming build.json; empty when all are there.
    std::string missingBuildScenes() const;
    std::string dir_;
    int templateReads_ = 0;
    std::vector<std::string> build_;
    std::map<std::string, int> layers_;
    bool buildLoaded_ = false;
    std::map<std::string, Prefab> templates_;
};

// How much of a staged scene build one slice does. Counted in content (objects, components), never in
// time: a change then takes the same number of frames on every machine, and replays hash the same.
// The sizes keep a slice of the staff demo near 0.4 ms natively (bench/scene_change_bench.cpp), and its
// change to a dozen frames. Reading the file and the scene checks are a slice each, whatever the scene.
struct BuildSlice {
    // Objects built per slice. Slices fall between root objects, so a root larger than this is built whole.
    std::size_t objects = 128;
    // Components whose fields are read, or whose fields are checked, per slice.
    std::size_t fieldJobs = 256;
    // Everything in one slice: start-up, tests and the folder check.
    static BuildSlice whole() { return {std::size_t(-1), std::size_t(-1)}; }
};

// A scene built a slice at a time into a world of its own, which is current only inside step(): the world
// that was current before is current again after each slice, so another world can keep running between
// them. The world is `building` (no hooks run, nothing is live) until the build is done and activated.
class SceneBuild {
public:
    // With `problems`, as Content::check wants them: the components' and the scene checks' problems are
    // gathered there instead of the first one being thrown.
    SceneBuild(Content& content, World& world, std::string name,
               std::vector<std::string>* problems = nullptr);
    // A build dropped before activate() takes its half-built objects with it, without hooks.
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Does the next slice of work; true once the scene is built and checked. Throws ContentError, after
    // which the half-built objects are gone and the build is over.
    bool step(const BuildSlice& slice = {});
    bool done() const;
    // The share of the work done, rising with each slice; 1 once done.
    float progress() const;
    // Creation and enable hooks of the root objects, in file order: the scene comes alive. Once, when done.
    void activate();
    World& world();

private:
    struct State;
    std::unique_ptr<State> s_;
};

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
    // change's swap once its scene is alive (front-ends remember the player's level). Not for a failed change.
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
