#include "game/presentation/CameraFollow.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/UI.h"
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

void CameraFollow::Awake() {
    instance.claim(this);
    ICameraDirector::instance.claim(this, this);
}

void CameraFollow::Start() {
    eng::Camera* cam = world()->mainCamera();
    _cam.reset(cam ? cam->gameObject() : nullptr);
    if (eng::Object* c = _cam.get()) {
        offSet = c->position() - gameObject()->position();
        defaultRot = c->rotation();
    }
    if (frameCourt) collectFramed();
}

void CameraFollow::collectFramed() {
    framed_.clear();
    // Once: the court's pieces are all in the scene from the start, most of them hidden until bought.
    for (eng::Object* o : world()->allObjects()) {
        bool wanted = false;
        for (const auto& c : o->components())
            if (std::find(frameTypes.begin(), frameTypes.end(), c->typeName()) != frameTypes.end())
                wanted = true;
        if (wanted) framed_.emplace_back(o);
    }
    for (const eng::ObjRef& o : frameAlso)
        if (o) framed_.push_back(o);
}

eng::Vec3 CameraFollow::followPosition() const {
    eng::Vec3 p = gameObject()->position() + offSet;
    return frameCourt ? framedPosition() : p;
}

eng::Vec3 CameraFollow::framedPosition() const {
    eng::World* w = world();
    const eng::Vec3 p = gameObject()->position();
    eng::Camera* cam = w->mainCamera();
    if (!cam) return p + offSet;
    const float W = float(std::max(1, w->screenWidth())), H = float(std::max(1, w->screenHeight()));
    const float ty = eng::tan(0.5f * cam->verticalFieldOfView(W / H) * eng::kDeg2Rad), tx = ty * W / H;
    const eng::Vec3 R = defaultRot * eng::kRight, U = defaultRot * eng::kUp, F = defaultRot * eng::kForward;
    // The framed part of the screen as tangents of the view, the HUD's bands left out; insets are in the
    // canvases' reference pixels, which follow the shorter side.
    const float s = std::min(W, H) / 1080.0f;
    const eng::Vec4 frameInsets = W > H ? frameInsetsLandscape : this->frameInsets;
    const float xl = (-1 + 2 * frameInsets.x * s / W) * tx, xr = (1 - 2 * frameInsets.z * s / W) * tx;
    const float yb = (-1 + 2 * frameInsets.y * s / H) * ty, yt = (1 - 2 * frameInsets.w * s / H) * ty;
    if (xr <= xl || yt <= yb) return p + offSet;

    // A point shows across when xl <= (pr - cr) / (pf - cf) <= xr, for the camera at (cr, cu, cf) in the
    // view's axes: the tightest bounds on cr and cu, for any cf, come from these four extremes.
    constexpr float kInf = std::numeric_limits<float>::max();
    float loX = kInf, hiX = -kInf, loY = kInf, hiY = -kInf;
    // A box's bounds on its own, then taken into the whole: the lowest and highest values come out the
    // same whichever way they are grouped, the first of equal ones kept as before.
    auto boxBounds = [&](eng::Vec3 mn, eng::Vec3 mx) {
        FramedBounds b{kInf, -kInf, kInf, -kInf};
        mn = eng::Vec3(mn.x - frameMargin, 0, mn.z - frameMargin);
        mx = eng::Vec3(mx.x + frameMargin, std::max(mx.y, frameHeight), mx.z + frameMargin);
        for (int i = 0; i < 8; ++i) {
            const eng::Vec3 q(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
            const float pr = glm::dot(q, R), pu = glm::dot(q, U), pf = glm::dot(q, F);
            b.loX = std::min(b.loX, pr - xl * pf);
            b.hiX = std::max(b.hiX, pr - xr * pf);
            b.loY = std::min(b.loY, pu - yb * pf);
            b.hiY = std::max(b.hiY, pu - yt * pf);
        }
        return b;
    };
    auto take = [&](const FramedBounds& b) {
        loX = std::min(loX, b.loX);
        hiX = std::max(hiX, b.hiX);
        loY = std::min(loY, b.loY);
        hiY = std::max(hiY, b.hiY);
    };
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const FramedView view{xl, xr, yb, yt, frameMargin, frameHeight, R, U, F};
    if (!same(view, framedView_) || framedBoxes_.size() != framed_.size()) {
        framedView_ = view;
        framedBoxes_.assign(framed_.size(), FramedBox{});
    }
    take(boxBounds(p, p));
    for (size_t f = 0; f < framed_.size(); ++f) {
        eng::Object* o = framed_[f].get();
        if (!o || !o->activeInHierarchy()) continue;
        eng::Vec3 mn = o->position(), mx = mn;
        FramedBox& known = framedBoxes_[f];
        if (!known.box || known.owner != o->id()) {
            known.box = o->GetComponent<eng::BoxCollider>();
            known.owner = o->id();
        }
        if (const eng::BoxCollider* box = known.box) {
            eng::Aabb b = box->worldBounds();
            mn = glm::min(mn, b.min);
            mx = glm::max(mx, b.max);
        } else {
            // A board in the world (the sign): the corners of its face.
            for (int i = 0; i < o->childCount(); ++i) {
                eng::Object* face = o->child(i);
                auto* r = face->GetComponent<eng::UIRect>();
                if (!r || !face->activeSelf()) continue;
                const eng::Mat4 m = face->localToWorld();
                const eng::Vec2 lo = -r->pivot * r->size, hi = lo + r->size;
                for (int k = 0; k < 4; ++k) {
                    const eng::Vec3 q(m * eng::Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, 0, 1));
                    mn = glm::min(mn, q);
                    mx = glm::max(mx, q);
                }
            }
        }
        if (!known.known || !same(known.mn, mn) || !same(known.mx, mx)) {
            known.mn = mn;
            known.mx = mx;
            known.bounds = boxBounds(mn, mx);
            known.known = true;
        }
        take(known.bounds);
    }
    // As near as the whole depth allows: no wall above it, no street below. Across, it shows all of the
    // court where that fits (a wide screen) and pans after the player where it does not (a phone).
    const float cf = (loY - hiY) / (yt - yb);

    // The player where the plain follow shows them, or clear of a shown panel in the room it leaves, and
    // there even past the court's edge.
    const eng::Vec3 toPlayer = -offSet;
    const float depth = glm::dot(toPlayer, F);
    float kx = depth > 0 ? glm::dot(toPlayer, R) / depth : 0,
          ky = depth > 0 ? glm::dot(toPlayer, U) / depth : 0;
    bool freeX = false, freeY = false;
    for (const eng::ObjRef& ref : frameAvoid) {
        eng::Object* o = ref.get();
        auto* r = o ? o->GetComponent<eng::UIRect>() : nullptr;
        if (!r || !o->activeInHierarchy()) continue;
        // The rooms it leaves within the framed part of the screen, in pixels.
        const float x0 = frameInsets.x * s, x1 = W - frameInsets.z * s;
        const float y0 = frameInsets.y * s, y1 = H - frameInsets.w * s;
        const eng::Vec2 mn = r->screenMin(), mx = mn + r->screenSize();
        const float left = mn.x - x0, right = x1 - mx.x, below = mn.y - y0, above = y1 - mx.y;
        const float most = std::max(std::max(left, right), std::max(below, above));
        // A third of the way in from the panel's edge: clear of it, with the most of the court beyond.
        if (most == left || most == right) {
            const float at = most == left ? mn.x - most / 3 : mx.x + most / 3;
            kx = (2 * at / W - 1) * tx;
            freeX = true;
        } else {
            const float at = most == below ? mn.y - most / 3 : mx.y + most / 3;
            ky = (2 * at / H - 1) * ty;
            freeY = true;
        }
    }
    const float pr = glm::dot(p, R), pu = glm::dot(p, U), pf = glm::dot(p, F);
    float cr = pr - kx * (pf - cf), cu = pu - ky * (pf - cf);
    auto keep = [](float v, float a, float b) { return a <= b ? std::clamp(v, a, b) : std::clamp(v, b, a); };
    const float loR = hiX + xr * cf, hiR = loX + xl * cf;
    if (!freeX) {
        // Across, the view stays put while the player walks the middle of the screen, and starts from the
        // middle of the court: the sign over it reads whole, and the view does not sway at every step.
        const float slack = kDeadZone * tx * (pf - cf);
        const eng::Object* c = _cam.get();
        const float now = framedOnce_ && c ? glm::dot(c->position(), R) : 0.5f * (loR + hiR);
        cr = std::clamp(now, cr - slack, cr + slack);
    }
    // Within the court: where it fits, anywhere that shows all of it; where it does not, never past its edge.
    if (!freeX) cr = keep(cr, loR, hiR);
    if (!freeY) cu = keep(cu, hiY + yt * cf, loY + yb * cf);
    return cr * R + cu * U + cf * F;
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

void CameraFollow::LookAtStuff() { startBotLook(SaveLoadSystem::current().HireStaffUpgrades - 1); }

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
            if (!frameCourt) {
                c->setPosition(p + offSet);
            } else if (!framedOnce_) {
                c->setPosition(framedPosition());
                framedOnce_ = true;
            } else {
                // Eased: the court growing, a panel opening or the screen turning moves the view smoothly.
                const float k = frameEase * dt;
                c->setPosition(eng::lerpClamped(c->position(), framedPosition(), k / (1 + k)));
            }
            break;
        case CamEvent::GoToCharacter:
            LookTimer += dt;
            c->setPosition(eng::lerpClamped(lastPos, followPosition(), LookTimer));
            c->setRotation(glideRotation(lastRot, defaultRot, LookTimer));
            if (LookTimer > 1) {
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
            if (LookTimer > kLineHold) LookCharacter();
            break;
        }
        case CamEvent::LookAtStuff: {
            LookTimer += dt * kBotGlideSpeed;
            eng::Object* bot = currentStuff.get();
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
    io("hotDogLookPlace", hotDogLookPlace);
    // The framing's fields only where it is on, so the scenes that follow plainly dump as they did.
    if (io.reading() || frameCourt) {
        io("frameCourt", frameCourt)("frameTypes", frameTypes)("frameAlso", frameAlso)("frameMargin",
                                                                                       frameMargin, {0, 100});
        io("frameHeight", frameHeight, {0, 100});
        io("frameEase", frameEase, {0, 1000})("frameInsets", frameInsets, {0, 10000});
        io("frameInsetsLandscape", frameInsetsLandscape, {0, 10000})("frameAvoid", frameAvoid);
    }
    if (!io.reading()) io("LookTimer", LookTimer)("_camEvent", _camEvent)("currentStuff", currentStuff);
}

}  // namespace mc
