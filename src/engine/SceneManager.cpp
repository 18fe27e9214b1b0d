#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Reflect.h"

namespace eng {
namespace {
SceneManager* g_sceneManager = nullptr;
}  // namespace

// Managers alive now, so that ending a scratch manager (a replay inside the running game) hands
// "instance" back to the one it interrupted, as worlds do with "current".
static std::vector<SceneManager*>& liveSceneManagers() {
    static std::vector<SceneManager*> live;
    return live;
}

SceneManager::SceneManager(Content& content) : content_(content), previous_(g_sceneManager) {
    g_sceneManager = this;
    liveSceneManagers().push_back(this);
}

SceneManager::~SceneManager() {
    // The half-built world goes first, its build before it: nothing of it ever ran.
    build_.reset();
    next_.reset();
    world_.reset();
    auto& live = liveSceneManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (SceneManager* m : live)
        if (m->previous_ == this) m->previous_ = previous_;
    if (g_sceneManager == this) g_sceneManager = previous_;
}
SceneManager* SceneManager::instance() { return g_sceneManager; }

SceneManager::Carried SceneManager::carryOver() {
    Carried c;
    if (world_) {
        c.width = world_->screenWidth();
        c.height = world_->screenHeight();
        c.timeScale = world_->timeScale();  // the time scale is global: it outlives the scene
        seed_ = world_->random().next() | 1;
    }
    return c;
}

std::unique_ptr<World> SceneManager::makeWorld(const Carried& c) {
    auto nw = std::make_unique<World>();
    nw->setScreenSize(c.width, c.height);
    nw->random().setSeed(seed_);
    nw->setTimeScale(c.timeScale);
    if (onNewWorld) onNewWorld(*nw);
    return nw;
}

void SceneManager::loadScene(const std::string& name) {
    if (pending_) {
        build_.reset();
        next_.reset();
        pending_->error = "scene \"" + name + "\" was loaded in its place";
        pending_->isDone = true;
        pending_.reset();
    }
    if (world_ && onWorldEnd) onWorldEnd(*world_);
    // What carries over is taken first, then the old world goes before the new one is made.
    Carried c = carryOver();
    world_.reset();
    world_ = makeWorld(c);
    content_.loadScene(*world_, name);
    if (onSceneStarted) onSceneStarted(*world_);
}

void SceneManager::loadScene(int buildIndex) {
    const auto& b = content_.buildScenes();
    if (buildIndex < 0 || buildIndex >= int(b.size()))
        throw ContentError("build index " + std::to_string(buildIndex) + " is not in the build's scene list");
    loadScene(b[size_t(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    // A second exit touched during the load: the first change goes on.
    if (pending_) return pending_;
    pending_ = std::make_shared<AsyncOperation>();
    pending_->buildIndex = buildIndex;
    return pending_;
}

int SceneManager::sceneCountInBuildSettings() { return int(content_.buildScenes().size()); }

void SceneManager::startChange() {
    const auto& b = content_.buildScenes();
    int index = pending_->buildIndex;
    if (index < 0 || index >= int(b.size()))
        throw ContentError("build index " + std::to_string(index) + " is not in the build's scene list");
    World* before = World::current();
    next_ = makeWorld(carryOver());
    // A new world makes itself current; the running one stays so until the swap.
    if (before) before->makeCurrent();
    build_ = std::make_unique<SceneBuild>(content_, *next_, b[size_t(index)]);
}

void SceneManager::failChange(const std::string& error) {
    auto op = std::move(pending_);
    build_.reset();
    next_.reset();
    op->error = error;
    op->isDone = true;
    Debug::Log("Scene change failed: " + error);
}

void SceneManager::swapInNext() {
    if (world_) {
        // Global, and perhaps set while the new scene was loading (a pause): it carries over as it is now.
        next_->setTimeScale(world_->timeScale());
        // The new scene's first frame runs at once: it sees the thumb as it is now.
        next_->input().setJoystick(world_->input().horizontal(), world_->input().vertical());
        if (onWorldEnd) onWorldEnd(*world_);
    }
    // Its destroy hooks run while it is still current (flying money is credited in them).
    world_.reset();
    world_ = std::move(next_);
    auto build = std::move(build_);
    auto op = std::move(pending_);
    build->activate();
    op->progress = 1;
    op->isDone = true;
    if (onSceneStarted) onSceneStarted(*world_);
}

void SceneManager::frame(float dt) {
    // A finished build takes over before the frame runs: the new scene's first frame, the one drawn after
    // it, is one its start hooks ran in (an overlay that hides itself as it starts is never seen).
    if (pending_ && build_ && build_->done()) swapInNext();
    if (world_) world_->step(dt);
    if (!pending_) return;
    try {
        if (!build_) startChange();
        build_->step(slice);
        // The swap is still to come: the bar stays short of full until the new scene is in.
        pending_->progress = std::max(pending_->progress, 0.95f * build_->progress());
    } catch (const ContentError& e) {
        failChange(e.what());
    } catch (const std::exception& e) {
        failChange(e.what());
        throw;
    }
}

}  // namespace eng
