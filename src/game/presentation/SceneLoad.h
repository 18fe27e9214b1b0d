#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// On the player's character: walking into the scene's exit (a trigger tagged "Scene") loads the next scene
// of the build, the first after the last, behind the loading overlay. Once per scene.
class SceneLoad : public eng::Component {
    ENG_COMPONENT(SceneLoad)
public:
    static constexpr const char* kExitTag = "Scene";

    void NextScene();
    bool started() const { return SceneLoadAlready; }

    void OnTriggerEnter(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine LoadYourAsyncScene(int sceneIndex);

    bool SceneLoadAlready = false;
};

}  // namespace mc
