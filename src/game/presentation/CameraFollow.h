#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"

namespace mc {

// Moves the main camera: follows the player at its start offset, and on request glides to the food-truck
// line or to a waiter bot for a short look, then back.
class CameraFollow : public eng::Component {
    ENG_COMPONENT(CameraFollow)
public:
    enum class CamEvent { CharFollow = 0, GoToCharacter = 1, GoToHogLine = 2, LookAtStuff = 3 };

    static constexpr float kLineHold = 2.5f;
    static constexpr float kBotHold = 3;
    static constexpr float kBotGlideSpeed = 1.5f;

    static eng::Instance<CameraFollow> instance;

    eng::ObjRef hotDogLookPlace;

    void LookHotDogPlace();
    void LookAtStuff();
    void LookAtStuff(int _id);

    CamEvent camEvent() const { return _camEvent; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine waitAndCreate(int id);
    void LookCharacter();
    bool startBotLook(int index);

    eng::Quat defaultRot{1, 0, 0, 0};
    eng::ObjRef _cam;
    eng::Vec3 offSet{0, 0, 0};
    eng::Vec3 lastPos{0, 0, 0};
    eng::Quat lastRot{1, 0, 0, 0};
    float LookTimer = 0;
    CamEvent _camEvent = CamEvent::CharFollow;
    eng::ObjRef currentStuff;
};

}  // namespace mc
