#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace eng {
class BoxCollider;
}

namespace mc {

// Moves the main camera: follows the player at its start offset, and on request glides to the food-truck
// line or to a waiter bot for a short look, then back.
//
// With `frameCourt` on (the levels' choice; the demos keep the plain follow) the follow pose frames what is
// in play instead: every shown object carrying one of `frameTypes` (tables, stations, trucks, pads...),
// and each of `frameAlso`, seen at the start rotation from as near as the whole depth of it allows, panning
// after the player across whatever does not fit, never past it, and easing as the court grows. `frameInsets`
// (`frameInsetsLandscape` on a wide screen) keep the HUD's bands (reference pixels: left, bottom, right, top)
// out of the framed part of the screen; a shown `frameAvoid` panel moves the player clear of it.
// The upgrade notices ask for the line's look through ICameraDirector.
class CameraFollow : public eng::Component, public ICameraDirector {
    ENG_COMPONENT(CameraFollow)
public:
    enum class CamEvent { CharFollow = 0, GoToCharacter = 1, GoToHogLine = 2, LookAtStuff = 3 };

    static constexpr float kLineHold = 2.5f;
    static constexpr float kBotHold = 3;
    static constexpr float kBotGlideSpeed = 1.5f;
    // Of the screen's half width: how far off the middle the player walks before a framed view pans.
    static constexpr float kDeadZone = 0.4f;

    static eng::Instance<CameraFollow> instance;

    eng::ObjRef hotDogLookPlace;

    bool frameCourt = false;
    std::vector<std::string> frameTypes;
    std::vector<eng::ObjRef> frameAlso;  // framed as well while shown (the wall's sign)
    float frameMargin = 1.0f;            // metres around each framed object
    float frameHeight = 2.5f;            // metres above the floor that must show (labels over the counters)
    float frameEase = 3.0f;              // per second
    eng::Vec4 frameInsets{0, 0, 0, 0};
    eng::Vec4 frameInsetsLandscape{0, 0, 0, 0};  // on a screen wider than tall, where the HUD's corners
                                                 // mostly stand beside the court
    std::vector<eng::ObjRef> frameAvoid;

    void LookHotDogPlace() override;
    void LookAtStuff();
    void LookAtStuff(int _id);

    CamEvent camEvent() const { return _camEvent; }
    // Where the follow puts the camera this frame: p + offSet, or the framed pose.
    eng::Vec3 followPosition() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine waitAndCreate(int id);
    void LookCharacter();
    bool startBotLook(int index);
    void collectFramed();
    eng::Vec3 framedPosition() const;

    eng::Quat defaultRot{1, 0, 0, 0};
    eng::ObjRef _cam;
    eng::Vec3 offSet{0, 0, 0};
    eng::Vec3 lastPos{0, 0, 0};
    eng::Quat lastRot{1, 0, 0, 0};
    float LookTimer = 0;
    CamEvent _camEvent = CamEvent::CharFollow;
    eng::ObjRef currentStuff;
    std::vector<eng::ObjRef> framed_;
    bool framedOnce_ = false;
    // What each framed piece's box added to the view's bounds, kept while the box and the view are the
    // same: the court's pieces mostly stand still, and their corners cost more than looking at them.
    struct FramedBounds {
        float loX, hiX, loY, hiY;
    };
    struct FramedBox {
        eng::Vec3 mn{0, 0, 0}, mx{0, 0, 0};
        FramedBounds bounds{};
        bool known = false;
        // The piece's collider once found: components stay on their object while it lives.
        eng::ObjectId owner{};
        const eng::BoxCollider* box = nullptr;
    };
    struct FramedView {
        float xl, xr, yb, yt, margin, height;
        eng::Vec3 R, U, F;
    };
    mutable std::vector<FramedBox> framedBoxes_;
    mutable FramedView framedView_{};
};

}  // namespace mc
