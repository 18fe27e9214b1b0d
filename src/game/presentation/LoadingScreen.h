#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The overlay that covers the screen while the next scene loads, with its "Loading" dots. It hides itself
// as its scene starts; the scene change shows it.
class LoadingScreen : public eng::Component {
    ENG_COMPONENT(LoadingScreen)
public:
    // Whether the world's overlay is up: the front-ends then draw nothing over it, joystick and gear
    // included.
    static bool shownIn(eng::World& w);
    enum class Loading { Load1 = 0, Load2 = 1, Load3 = 2 };
    static constexpr float kStep = 0.2f;
    static constexpr const char* kOneDot = "Loading.  ";
    static constexpr const char* kTwoDots = "Loading.. ";
    static constexpr const char* kThreeDots = "Loading...";

    static eng::Instance<LoadingScreen> instance;

    eng::Ref<eng::Text> LoadingText;

    Loading step() const { return _loading; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void setText(const char* t);

    Loading _loading = Loading::Load1;
    float timer = kStep;
};

}  // namespace mc

ENG_ENUM_NAMES(mc::LoadingScreen::Loading, "Load1", "Load2", "Load3");
