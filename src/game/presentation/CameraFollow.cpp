/*
 * Drives the main camera from one event at a time. CharFollow keeps it at a fixed offset from this
 * object, while the other events glide from the pose stored when they began to a line view, a bot
 * or back to the character. Looks at the line or a bot end by calling LookCharacter, which glides
 * back and then returns to CharFollow. LookTimer is shared by all glides, so who resets it
 * matters.
 */
#include "game/presentation/CameraFollow.h"

#include "engine/Camera.h"
#include "engine/World.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/upgrades/PlayerUpgradeController.h"

ENG_ENUM_NAMES(mc::CameraFollow::CamEvent, "CharFollow", "GoToCharacter", "GoToHogLine", "LookAtStuff");

namespace mc {

ENG_REGISTER_COMPONENT(CameraFollow);

eng::Instance<CameraFollow> CameraFollow::instance;

namespace {
// Rotation interpolation that lands exactly on the end rotation once the glide is through.
eng::Quat glideRotation(const eng::Quat& from, const eng::Quat& to, float t) {
    return t >= 1 ? to : eng::slerpClamped(from, to, t);
}
}  // namespace

void CameraFollow::Awake() { instance.claim(this); }

void CameraFollow::Start() {
    eng::Camera* cam = world()->mainCamera();
    _cam.reset(cam ? cam->gameObject() : nullptr);
    if (eng::Object* c = _cam.get()) {
        // The framing comes from how the camera is placed relative to this object when the scene
        // starts; every later follow and return uses this offset and rotation.
        offSet = c->position() - gameObject()->position();
        defaultRot = c->rotation();
    }
}

void CameraFollow::LookHotDogPlace() {
    eng::Object* c = _cam.get();
    if (!c) return;
    // The timer is not reset: a look that interrupts a glide back starts part of the way along.
    lastPos = c->position();
    lastRot = c->rotation();
    _camEvent = CamEvent::GoToHogLine;
}

// Returns false and leaves the running view untouched when there is no camera, no database, or no
// bot at that index.
bool CameraFollow::startBotLook(int index) {
    eng::Object* c = _cam.get();
    PlayerAIdatabase* db = PlayerAIdatabase::instance;
    if (!c || !db || index < 0 || size_t(index) >= db->AllPlayerAIlist.size()) return false;
    PlayerAIMove* bot = db->AllPlayerAIlist[size_t(index)].get();
    if (!bot) return false;
    LookTimer = 0;
    lastPos = c->position();
    lastRot = c->rotation();
    currentStuff.reset(bot->gameObject());
    _camEvent = CamEvent::LookAtStuff;
    return true;
}

void CameraFollow::LookAtStuff() {
    SaveLoadSystem::Load();
    // The upgrade count is turned into the index of the latest bot: a count of 3 looks at index 2,
    // and 0 gives -1, which startBotLook refuses.
    startBotLook(SaveLoadSystem::instance->HireStaffUpgrades - 1);
}

void CameraFollow::LookAtStuff(int _id) {
    SaveLoadSystem::Load();
    // The delayed creation is tied to the look: if the look cannot start, nothing is created for
    // this id.
    if (startBotLook(0)) StartCoroutine(waitAndCreate(_id));
}

eng::Routine CameraFollow::waitAndCreate(int id) {
    co_await eng::WaitForSeconds{1};
    // The instance is looked up after the wait, since it may have gone during that second.
    if (PlayerUpgradeController::instance) PlayerUpgradeController::instance->InstantiatePrefabsOnPlayer(id);
}

void CameraFollow::LookCharacter() {
    // Needs a camera; Update has already checked for one before it calls this.
    eng::Object* c = _cam.get();
    LookTimer = 0;
    lastPos = c->position();
    lastRot = c->rotation();
    _camEvent = CamEvent::GoToCharacter;
}

void CameraFollow::Update() {
    eng::Object* c = _cam.get();
    if (!c) return;
    eng::Vec3 p = gameObject()->position();
    float dt = eng::Time::deltaTime();
    switch (_camEvent) {
        case CamEvent::CharFollow:
            c->setPosition(p + offSet);
            break;
        case CamEvent::GoToCharacter:
            LookTimer += dt;
            c->setPosition(eng::lerpClamped(lastPos, p + offSet, LookTimer));
            c->setRotation(glideRotation(lastRot, defaultRot, LookTimer));
            if (LookTimer > 1) {
                // Cleared for the next look as well: LookHotDogPlace does not reset the timer, so
                // it relies on finding zero here to glide the full way.
                LookTimer = 0;
                _camEvent = CamEvent::CharFollow;
            }
            break;
        case CamEvent::GoToHogLine: {
            LookTimer += dt;
            eng::Object* look = hotDogLookPlace.get();
            eng::Vec3 to = look ? look->position() : p + offSet;
            eng::Quat toRot = look ? look->rotation() : defaultRot;
            c->setPosition(eng::lerpClamped(lastPos, to, LookTimer));
            c->setRotation(glideRotation(lastRot, toRot, LookTimer));
            // The glide is complete at 1, where the blend is clamped; any time from there up to
            // kLineHold is spent resting on the view.
            if (LookTimer > kLineHold) LookCharacter();
            break;
        }
        case CamEvent::LookAtStuff: {
            LookTimer += dt * kBotGlideSpeed;
            eng::Object* bot = currentStuff.get();
            // Only the position is blended, so the camera keeps its rotation. If the bot is gone,
            // the view heads for the character instead.
            eng::Vec3 to = (bot ? bot->position() : p) + offSet;
            c->setPosition(eng::lerpClamped(lastPos, to, LookTimer));
            if (LookTimer > kBotHold) LookCharacter();
            break;
        }
        default:
            eng::throwEnumOutOfRange("CamEvent", int(_camEvent));
    }
}

// True means the method name was known, not that a look began. The argument is cut to a whole
// number, so 2.9 becomes 2.
bool CameraFollow::invoke(const std::string& method, const std::vector<float>& args) {
    if (method == "LookHotDogPlace") {
        LookHotDogPlace();
        return true;
    }
    if (method == "LookAtStuff") {
        if (args.empty())
            LookAtStuff();
        else
            LookAtStuff(int(args[0]));
        return true;
    }
    return false;
}

void CameraFollow::reflect(eng::FieldIO& io) {
    if (!io.reading())
        io("defaultRot", defaultRot)("_cam", _cam)("offSet", offSet)("lastPos", lastPos)("lastRot", lastRot);
    // The one field that is read back; the others are run-time state and are only written.
    io("hotDogLookPlace", hotDogLookPlace);
    if (!io.reading()) io("LookTimer", LookTimer)("_camEvent", _camEvent)("currentStuff", currentStuff);
}

}  // namespace mc
