#include "game/presentation/SceneLoad.h"

#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/presentation/LoadingScreen.h"

namespace mc {

ENG_REGISTER_COMPONENT(SceneLoad);

void SceneLoad::OnTriggerEnter(eng::Collider* other) {
    if (SceneLoadAlready || !other || other->gameObject()->tag != kExitTag) return;
    eng::Object* exit = other->gameObject();
    eng::Debug::Log("OtherScene" + exit->name);
    world()->Destroy(exit);
    NextScene();
    SceneLoadAlready = true;
}

void SceneLoad::NextScene() {
    eng::SceneManager* scenes = eng::SceneManager::instance();
    int count = scenes ? scenes->sceneCountInBuildSettings() : 0;
    if (count < 1) {
        eng::Debug::Log("No scene to change to: the build lists no scenes");
        return;
    }
    // A scene opened by name outside the build list counts as standing before the first.
    int next = (std::max(-1, scenes->activeSceneBuildIndex()) + 1) % count;
    StartCoroutine(LoadYourAsyncScene(next));
    if (LoadingScreen* overlay = LoadingScreen::instance.get()) overlay->gameObject()->SetActive(true);
}

eng::Routine SceneLoad::LoadYourAsyncScene(int sceneIndex) {
    std::shared_ptr<eng::AsyncOperation> op = eng::SceneManager::instance()->LoadSceneAsync(sceneIndex);
    while (!op->isDone) co_await eng::NextFrame{};
    // Still here once the load is over: it failed and this scene stays. Uncover it so play goes on.
    if (LoadingScreen* overlay = LoadingScreen::instance.get()) overlay->gameObject()->SetActive(false);
}

bool SceneLoad::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "NextScene") return false;
    NextScene();
    return true;
}

void SceneLoad::reflect(eng::FieldIO& io) {
    if (!io.reading()) io("SceneLoadAlready", SceneLoadAlready);
}

}  // namespace mc
