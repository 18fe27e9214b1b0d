#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

// On the player's character: walking into the scene's exit (a trigger tagged "Scene") loads the next scene
// of the build, the first after the last, behind the loading overlay. Once per scene, unless the change
// fails: then the exit comes back, the player is told why, and stepping off and on again tries once more.
// In the build's last level the exit first offers a renovation (Renovation), whose card leads on.
class SceneLoad : public eng::Component {
    ENG_COMPONENT(SceneLoad)
public:
    static constexpr const char* kExitTag = "Scene";

    // While this object is shown (the level's closing card), a change the exit starts waits for it to go,
    // so the player reads it before the overlay covers the screen. None: the change starts at once.
    eng::ObjRef waitFor;

    void NextScene();
    bool started() const { return SceneLoadAlready; }

    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

    static constexpr const char* kFailureNotice = "Could not open the next level: ";

private:
    eng::Routine LoadYourAsyncScene(int sceneIndex);
    eng::Routine AfterWaiting();
    void goOn();
    bool startChange();
    void changeFailed(const std::string& reason);
    bool touches(eng::Object* exit) const;

    bool SceneLoadAlready = false;
    // The exit taken: hidden while the next scene loads, shown again if it does not open.
    eng::ObjRef exit_;
    // An exit given back while the player stands in it: no retry until the player has stepped off.
    eng::ObjRef retryAfterLeaving_;
};

}  // namespace mc
