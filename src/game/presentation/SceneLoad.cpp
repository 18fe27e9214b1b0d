#include "game/presentation/SceneLoad.h"

#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/Renovation.h"

namespace mc {

ENG_REGISTER_COMPONENT(SceneLoad);

void SceneLoad::OnTriggerEnter(eng::Collider* other) {
    if (SceneLoadAlready || !other || other->gameObject()->tag != kExitTag) return;
    eng::Object* exit = other->gameObject();
    if (exit == retryAfterLeaving_.get()) return;
    eng::Debug::Log("OtherScene" + exit->name);
    // Hidden rather than destroyed: a change that fails must give the player the way on back.
    exit->SetActive(false);
    exit_.reset(exit);
    SceneLoadAlready = true;
    if (const eng::Object* wait = waitFor.get(); wait && wait->activeInHierarchy()) {
        StartCoroutine(AfterWaiting());
        return;
    }
    goOn();
}

eng::Routine SceneLoad::AfterWaiting() {
    for (const eng::Object* wait = waitFor.get(); wait && wait->activeInHierarchy(); wait = waitFor.get())
        co_await eng::NextFrame{};
    goOn();
}

void SceneLoad::goOn() {
    // The last level's exit may offer a renovation first: its card then leads on, either way.
    if (Renovation* renovation = Renovation::instance.get(); renovation && renovation->offer()) return;
    if (!startChange()) changeFailed("the build lists no scenes");
}

void SceneLoad::OnTriggerExit(eng::Collider* other) {
    if (other && other->gameObject() == retryAfterLeaving_.get()) retryAfterLeaving_.reset();
}

void SceneLoad::NextScene() { startChange(); }

bool SceneLoad::startChange() {
    eng::SceneManager* scenes = eng::SceneManager::instance();
    int count = scenes ? scenes->sceneCountInBuildSettings() : 0;
    if (count < 1) {
        eng::Debug::Log("No scene to change to: the build lists no scenes");
        return false;
    }
    // A scene opened by name outside the build list counts as standing before the first.
    int next = (std::max(-1, scenes->activeSceneBuildIndex()) + 1) % count;
    StartCoroutine(LoadYourAsyncScene(next));
    if (LoadingScreen* overlay = LoadingScreen::instance.get()) overlay->gameObject()->SetActive(true);
    return true;
}

eng::Routine SceneLoad::LoadYourAsyncScene(int sceneIndex) {
    std::shared_ptr<eng::AsyncOperation> op = eng::SceneManager::instance()->LoadSceneAsync(sceneIndex);
    while (!op->isDone) co_await eng::NextFrame{};
    // Still here once the load is over: it failed and this scene stays.
    changeFailed(op->error.empty() ? "the scene did not load" : op->error);
}

namespace {
// The player has no use for where the game keeps its files: "level-2.json: ..." rather than the full path.
std::string withoutFolders(const std::string& reason) {
    const size_t end = reason.find(": ");
    const size_t slash = reason.rfind('/', end);
    return slash == std::string::npos ? reason : reason.substr(slash + 1);
}
}  // namespace

void SceneLoad::changeFailed(const std::string& reason) {
    // Uncovered, so play goes on.
    if (LoadingScreen* overlay = LoadingScreen::instance.get()) overlay->gameObject()->SetActive(false);
    eng::Debug::Log(kFailureNotice + reason);
    eng::Notices::post(kFailureNotice + withoutFolders(reason));
    SceneLoadAlready = false;
    if (eng::Object* exit = exit_.get()) {
        exit->SetActive(true);
        // Trying again at once, under the player's feet, would fail the same way every few frames.
        if (touches(exit)) retryAfterLeaving_.reset(exit);
    }
    exit_.reset();
}

bool SceneLoad::touches(eng::Object* exit) const {
    for (eng::Collider* mine : gameObject()->GetComponents<eng::Collider>())
        for (eng::Collider* theirs : exit->GetComponents<eng::Collider>())
            if (mine->enabled() && theirs->enabled() &&
                eng::shapesOverlap(mine->worldShape(), theirs->worldShape()))
                return true;
    return false;
}

bool SceneLoad::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "NextScene") return false;
    NextScene();
    return true;
}

void SceneLoad::reflect(eng::FieldIO& io) {
    io("waitFor", waitFor);
    if (!io.reading()) io("SceneLoadAlready", SceneLoadAlready);
}

}  // namespace mc
