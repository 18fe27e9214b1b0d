/*
 * Keeps the short-lived effects that accompany play and turns them into quads and text for a
 * frame. Juice holds the state: takeCues() advances the clock and records popups and bursts from
 * the world's cues, and the clock's progress between builds drives the fades and springs. The
 * FrameBuilder methods read that state, look up zones and carriers in the world, and append to the
 * frame's decals, world UI and screen UI. Two pairs depend on order within a frame: prepareSway()
 * fills the leans that leanCarried() applies, and locatePlayer() sets the screen box that
 * labelAlpha() tests.
 */
#include "render/Juice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Physics.h"
#include "engine/UI.h"
#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterStackManager.h"
#include "game/core/Cues.h"
#include "game/presentation/AwayEarnings.h"
#include "game/presentation/LevelGoal.h"
#include "game/presentation/Renovation.h"
#include "game/presentation/Tutorial.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"
#include "render/DrawList.h"

namespace mc::render {

using eng::Mat4;
using eng::Object;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {

// The pointer test settles a shared constant without reading its text; strcmp covers equal text at
// another address. Both names must be non-null unless they are the same pointer.
bool is(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

// Brings an angle into [-180, 180), so a difference of headings gives the shorter turn: 350
// becomes 170 after the fmod and then -10.
float wrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    // fmod keeps the sign of its input, so -190 gives -10 here and needs a full turn added to end
    // at 170.
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

float encodeShape(ShapeId s) { return float(int(s)); }

// One floor or billboard quad from its centre and two half-axes.
void quad3(std::vector<UIVertex>& out, Vec3 c, Vec3 ax, Vec3 ay, Vec2 size, const Vec4& color, ShapeId shape,
           float amount = 1, float radius = 0) {
    const Vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    const Vec2 loc[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles share the diagonal from corner 0 to corner 2. The half-axes place the corners,
    // while `size` separately tells the shape its full extent, so callers must keep the two in
    // step.
    for (int i : {0, 1, 2, 0, 2, 3})
        out.push_back(
            UIVertex{p[i], loc[i], loc[i], size, color, Vec4(0, encodeShape(shape), amount, radius)});
}

}  // namespace

// --- the clock and the cues

void Juice::resetWorld(std::uint64_t serial) {
    // The clock runs on across worlds, so effects stamped by the old world have to be cleared
    // here. Zero in lastFrame_ means no step seen yet, and zero in playerLookup_ lets the next
    // search run at once. hintDone_ survives, but an unfinished walk is measured afresh from the
    // new world's first position.
    serial_ = serial;
    lastFrame_ = 0;
    popups_.clear();
    bursts_.clear();
    sway_.clear();
    labelAlpha_.clear();
    padGlow_.clear();
    player_ = {};
    playerLookup_ = 0;
    hintOriginKnown_ = false;
}

void Juice::takeCues(const eng::World& w) {
    // The world is compared before the frame number, since a new world may happen to stand at the
    // same count as the old one.
    if (w.serial() != serial_) resetWorld(w.serial());
    if (w.frameCount() == lastFrame_) return;
    // Steps the front-end did not report count at the last one's length: a catch-up, not a stall.
    std::uint64_t steps = lastFrame_ == 0 ? 1 : std::min<std::uint64_t>(w.frameCount() - lastFrame_, 8);
    lastFrame_ = w.frameCount();
    // From frame 10 to frame 13 the clock gains three times this step's length; a gap of 50 counts
    // as eight. It moves before the cues are read, so new effects are born at the current time.
    clock_ += w.unscaledDeltaTime() * float(steps);
    // The walk that retires the hint is seen step by step, also where frames are drawn rarely.
    if (!hintDone_)
        if (const eng::Object* p = findPlayer(w)) trackWalk(p->position());
    for (const eng::World::Cue& c : w.cues()) {
        if (!c.placed) continue;
        if (is(c.name, cue::Money))
            addMoney(c.pos, c.value);
        else if (is(c.name, cue::Unlock) || is(c.name, cue::Reveal))
            addBurst(c.pos, BurstKind::Unlock);
        else if (is(c.name, cue::Upgrade))
            addBurst(c.pos, BurstKind::Upgrade);
        else if (is(c.name, cue::Hire))
            addBurst(c.pos, BurstKind::Hire);
    }
}

void Juice::addMoney(const Vec3& pos, float value) {
    // The window runs from the latest cue, not from the birth, so a steady trickle keeps adding to
    // one label. A merge at age 0.3 s sets the age back to 0.12 s and leaves 0.68 s to live; one
    // at age 0.05 s leaves the birth alone.
    for (Popup& p : popups_) {
        if (clock_ - p.last > kMergeWindow || glm::distance(p.pos, pos) > kMergeRadius) continue;
        p.sum += value;
        p.last = clock_;
        // Back down towards the start of its rise, so a growing sum stays near the pile.
        p.born = std::max(p.born, clock_ - 0.12f);
        return;
    }
    // Checked after the merge loop, so a full list still adds to the labels it has and drops just
    // the amounts that would need a new one.
    if (effectCount() >= kMaxEffects) return;
    popups_.push_back(Popup{pos, value, clock_, clock_});
}

void Juice::addBurst(const Vec3& pos, BurstKind kind) {
    // Popups and bursts share one limit, so many of one kind can keep out the other.
    if (effectCount() >= kMaxEffects) return;
    bursts_.push_back(Burst{pos, kind, clock_});
}

void Juice::expire() {
    std::erase_if(popups_, [&](const Popup& p) { return clock_ - p.born >= kPopupLife; });
    std::erase_if(bursts_, [&](const Burst& b) { return clock_ - b.born >= b.life(); });
}

float Juice::frameDelta() {
    // Zero while the clock stands still, and at most a quarter of a second after a long gap, so
    // eased values do not jump. Call it once per build: it moves lastBuild_, and a second call
    // would return zero.
    float dt = std::clamp(clock_ - lastBuild_, 0.0f, 0.25f);
    lastBuild_ = clock_;
    // The build number stamps each sway spring in use, which is how prepareSway() finds the stale
    // ones.
    ++builds_;
    return dt;
}

float Juice::ease(float current, float target, float rate, float dt) {
    // The share of the way covered is capped at 1, so a long frame lands on the target instead of
    // passing it: rate 10 over 0.25 s would otherwise cover 2.5 times the distance.
    return current + (target - current) * std::min(1.0f, rate * dt);
}

// --- the hint

void Juice::trackWalk(const Vec3& player) {
    if (!hintOriginKnown_) {
        hintOrigin_ = player;
        hintOriginKnown_ = true;
    }
    // Measures the straight line from the first known position over the floor. Height is ignored,
    // and walking in a small circle does not count up.
    if (!hintDone_ && glm::length(Vec2(player.x - hintOrigin_.x, player.z - hintOrigin_.z)) >= kHintDistance)
        hintDone_ = true;
}

void Juice::updateHint(bool tutorialRunning, const Vec3* player, float dt) {
    if (player) trackWalk(*player);
    // Full strength needs all three: an unfinished hint, a running tutorial and a player. Losing
    // one of them fades the hint out rather than cutting it.
    float target = !hintDone_ && tutorialRunning && player ? 1.0f : 0.0f;
    // A linear fade: 0.1 s moves the opacity by 0.25, and the min and max below stop it exactly on
    // the target.
    float step = dt / kHintFade;
    hintAlpha_ =
        target > hintAlpha_ ? std::min(target, hintAlpha_ + step) : std::max(target, hintAlpha_ - step);
}

// --- the stack's sway

void Juice::updateSway(eng::ObjectId carrier, float yawDeg, float dt) {
    Sway& s = sway_[carrier];
    s.seen = builds_;
    // The first sight of a carrier has no earlier heading to compare with, and a zero dt cannot be
    // divided by. Both just note the heading, so no false jerk follows on the next build.
    if (!s.known || dt <= 0) {
        s.lastYaw = yawDeg;
        s.known = true;
        return;
    }
    // Wrapped, so going from 359 to 1 degrees reads as a turn of 2 and not of -358. Over 0.02 s
    // that is 100 degrees per second, for a target lean of -1.2.
    float rate = wrapDegrees(yawDeg - s.lastYaw) / dt;  // degrees per second
    s.lastYaw = yawDeg;
    // The load lags the turn: a turn to the right leans it left. A quick turn (~500 deg/s) gives ~6 deg.
    float target = std::clamp(-rate * 0.012f, -7.0f, 7.0f);
    // A spring a little under critical damping: one small overshoot, settled in about half a second.
    constexpr float k = 140, c = 17;
    // The frame is cut into slices of at most 1/120 s because this stepwise spring would blow up
    // on a long one: at 0.25 s the damping term alone would be 4.25 times the velocity. Velocity
    // is updated first and the angle uses the new value, which helps keep it stable.
    for (float left = dt; left > 0;) {
        float h = std::min(left, 1.0f / 120.0f);
        s.velocity += (k * (target - s.angle) - c * s.velocity) * h;
        s.angle += s.velocity * h;
        left -= h;
    }
}

float Juice::stackLean(eng::ObjectId carrier) const {
    auto it = sway_.find(carrier);
    return it == sway_.end() ? 0.0f : it->second.angle;
}

// --- what the builder draws from it

Object* Juice::findPlayer(const eng::World& w) {
    // The kept handle is trusted only while its object still carries the tag and is active;
    // otherwise the search below takes over.
    Object* p = w.get(player_);
    if (p && p->tag == "Player" && p->activeInHierarchy()) return p;
    // A search walks every object; a scene without a cook is asked again only now and then.
    if (playerLookup_ != 0 && w.frameCount() < playerLookup_ + 30) return nullptr;
    // Frame 0 is stored as 1 because 0 stands for no search yet. A search at frame 100 holds off
    // the next until frame 130, also when the player it found has since gone.
    playerLookup_ = std::max<std::uint64_t>(w.frameCount(), 1);
    p = w.findWithTag("Player");
    player_ = p ? p->id() : eng::ObjectId{};
    return p;
}

Object* FrameBuilder::findPlayer(eng::World& w) { return juice_.findPlayer(w); }

void FrameBuilder::prepareSway(eng::World& w, float dt) {
    leans_.clear();
    w.each<CharacterStackManager>([&](CharacterStackManager& sm) {
        Object* o = sm.gameObject();
        if (!o->activeInHierarchy() || sm.StackPlaces.empty()) return;
        // Springs are stepped for empty-handed carriers too, so the motion is already right when
        // the first item is picked up. The call also marks the spring as used in this build, which
        // spares it from the clean-up below.
        juice_.updateSway(o->id(), o->eulerAngles().y, dt);
        Object* slot = sm.StackPlaces[0].get();
        Object* root = slot ? slot->parent() : nullptr;
        float lean = juice_.stackLean(o->id());
        // The spring goes on, but no lean is listed when nothing is carried or the tilt is too
        // small to see.
        if (!root || sm.currentStack <= 0 || std::abs(lean) < 0.01f) return;
        // It bends from the carrier's hands, a little below the first item.
        leans_.push_back(Lean{root, slot->position() - Vec3(0, 0.3f, 0), o->forward(), lean});
    });
    // Carriers gone from the world take their springs with them.
    if (juice_.sway_.size() > leans_.size() + 8)
        std::erase_if(juice_.sway_, [&](const auto& e) { return e.second.seen != juice_.builds_; });
}

void FrameBuilder::leanCarried(Object* o, Mat4& model) const {
    if (leans_.empty()) return;
    // Starts at the parent, so the root of the stack itself stays upright and whatever hangs below
    // it leans, at any depth.
    for (Object* p = o->parent(); p; p = p->parent())
        for (const Lean& l : leans_) {
            if (l.root != p) continue;
            // Higher items lean further, so the stack bends rather than tips as one.
            float h = std::max(0.0f, model[3].y - l.pivot.y);
            // At the pivot's height an item takes 45% of the lean, and from 1.2 above it the
            // whole: a lean of 6 degrees gives 2.7, then 4.35 at 0.6, then 6.
            float deg = l.degrees * (0.45f + 0.55f * std::min(1.0f, h / 1.2f));
            // Read from the right: move the pivot to the origin, turn about the carrier's forward
            // axis, move back. Multiplying on the left makes this a world-space turn, so the
            // item's own rotation and scale are kept.
            model = glm::translate(Mat4(1), l.pivot) * glm::rotate(Mat4(1), deg * eng::kDeg2Rad, l.axis) *
                    glm::translate(Mat4(1), -l.pivot) * model;
            return;
        }
}

namespace {

// The trigger volume a zone is entered by, if it has one.
eng::BoxCollider* triggerOf(Object* o) {
    auto* bc = o->GetComponent<eng::BoxCollider>();
    return bc && bc->isTrigger && bc->enabled() ? bc : nullptr;
}

}  // namespace

void FrameBuilder::addPads(eng::World& w, Frame& f, Object* player, float dt) {
    // Without a player the point lies far outside the zones, so lit pads fade out by the same path
    // as when the player leaves.
    const Vec3 standing = player ? player->position() : Vec3(1e9f);
    const float pulse = 0.5f + 0.5f * std::sin(juice_.clock_ * 6.0f);
    auto pad = [&](eng::Component& zone) {
        Object* o = zone.gameObject();
        if (!zone.enabled() || !o->activeInHierarchy()) return;
        eng::BoxCollider* bc = triggerOf(o);
        if (!bc) return;
        // Testing in the zone's own space lets the collider's unscaled size serve for turned and
        // scaled zones. Height is left out of the test.
        Vec3 local = o->inverseTransformPoint(standing);
        Vec3 half = bc->size * 0.5f;
        bool inside =
            std::abs(local.x - bc->center.x) <= half.x && std::abs(local.z - bc->center.z) <= half.z;
        // A zone met for the first time starts dark. The reference stays valid because nothing is
        // added to the map before its last use.
        float& glow = juice_.padGlow_[o->id()];
        glow = Juice::ease(glow, inside ? 1.0f : 0.0f, 14, dt);

        // The pad sits just above the mats the scenes draw, a little wider, so its rim frames them.
        Vec3 ls = o->lossyScale();
        // The size is taken to world units, with abs() so a mirrored scale cannot turn it
        // negative. The extra 0.16 leaves 0.08 on each side.
        Vec2 extent(bc->size.x * std::abs(ls.x) + 0.16f, bc->size.z * std::abs(ls.z) + 0.16f);
        Vec3 c = o->transformPoint(Vec3(bc->center.x, 0, bc->center.z));
        c.y = o->position().y + kPadLift;
        Vec3 ax = o->right(), az = o->forward();
        // Dropping the height from both axes keeps the pad flat when its zone is tilted. Neither
        // axis may be vertical, or there would be no length left to normalize.
        ax = glm::normalize(Vec3(ax.x, 0, ax.z));
        az = glm::normalize(Vec3(az.x, 0, az.z));
        // Narrow pads get smaller corners: a short side of 0.6 gives 0.18, while 2.0 reaches the
        // cap of 0.28.
        float radius = std::min(0.28f, 0.3f * std::min(extent.x, extent.y));
        // The pulse takes off at most 15% of the glow, so a lit pad breathes without going dark
        // and an unlit one stays still.
        float g = glow * (0.85f + 0.15f * pulse);
        float grow = 0.05f * g;
        Vec2 sz = extent + Vec2(2 * grow);
        Vec3 hx = ax * (0.5f * sz.x), hz = az * (0.5f * sz.y);
        if (g > 0.01f)
            quad3(f.decals, c, hx, hz, sz, Vec4(1.0f, 0.96f, 0.7f, 0.28f * g), ShapeId::Rounded, 1, radius);
        // The calm rim: thin and soft. Lit: thick and warm, with a faint halo outside it.
        Vec4 rim = glm::mix(Vec4(1, 1, 1, 0.42f), Vec4(1.0f, 0.86f, 0.3f, 0.95f), g);
        quad3(f.decals, c, hx, hz, sz, rim, ShapeId::RoundedRing, 0.05f + 0.07f * g, radius);
        if (g > 0.01f) {
            // The halo reaches 0.08 further on each side, and its corner radius grows by the same
            // 0.08 so the two outlines stay parallel.
            Vec2 hs = sz + Vec2(0.16f);
            quad3(f.decals, c, ax * (0.5f * hs.x), az * (0.5f * hs.y), hs, Vec4(1.0f, 0.9f, 0.45f, 0.3f * g),
                  ShapeId::RoundedRing, 0.08f, radius + 0.08f);
        }
    };
    w.each<HotDogCreator>(pad);
    w.each<SupplyBoxContainer>(pad);
    w.each<MoneyCollectPlaces>(pad);
    w.each<TableUnlock>([&](TableUnlock& spot) {
        // A paid-off spot keeps its trigger but asks for nothing more.
        if (spot.moneyToUnlock > 0 && spot.paid() < spot.moneyToUnlock) pad(spot);
    });
    w.each<UpgradeController>(pad);
    w.each<UpgradeController2>(pad);
}

void FrameBuilder::addPopups(Frame& f) {
    if (juice_.popups_.empty()) return;
    // The rows of the view matrix's rotation are the camera's axes in world space, which saves
    // inverting it. Text built on them faces the viewer.
    Vec3 right(f.view[0][0], f.view[1][0], f.view[2][0]), up(f.view[0][1], f.view[1][1], f.view[2][1]);
    Vec3 back(f.view[0][2], f.view[1][2], f.view[2][2]);
    char text[24];
    for (const Juice::Popup& p : juice_.popups_) {
        float age = juice_.clock_ - p.born, t = std::clamp(age / Juice::kPopupLife, 0.0f, 1.0f);
        // Fast at first, then slowing: half-way through its life a label has made 75% of its rise.
        float rise = 1 - (1 - t) * (1 - t);
        // Opaque for the first 0.44 s, then a straight fade to nothing at the end of its life.
        float alpha = t < 0.55f ? 1.0f : 1 - (t - 0.55f) / 0.45f;
        // A short swell each time the sum grows.
        float since = juice_.clock_ - p.last;
        // A new popup swells as well, since its birth also counts as its latest cue: 1.3 times the
        // size, back to normal after 0.15 s.
        float pop = 1 + 0.3f * std::max(0.0f, 1 - since / 0.15f);
        float s = 0.011f * pop;
        Vec3 at = p.pos + Vec3(0, 1.3f + 0.9f * rise, 0);
        Mat4 m(Vec4(right * s, 0), Vec4(up * s, 0), Vec4(back * s, 0), Vec4(at, 1));
        std::snprintf(text, sizeof text, "+%d", int(std::lround(p.sum)));
        addText(f.worldUI, text, 52, Vec2(-150, -36), Vec2(150, 36), 1, Vec4(0.55f, 1.0f, 0.45f, alpha), true,
                &m, Affine{}, f);
    }
}

void FrameBuilder::addBursts(Frame& f) {
    if (juice_.bursts_.empty()) return;
    Vec3 right(f.view[0][0], f.view[1][0], f.view[2][0]), up(f.view[0][1], f.view[1][1], f.view[2][1]);
    static const Vec4 confetti[] = {{1.0f, 0.82f, 0.2f, 1},
                                    {0.35f, 0.85f, 0.45f, 1},
                                    {0.35f, 0.65f, 1.0f, 1},
                                    {1.0f, 0.45f, 0.55f, 1},
                                    {1, 1, 1, 1}};
    for (const Juice::Burst& b : juice_.bursts_) {
        float t = std::clamp((juice_.clock_ - b.born) / b.life(), 0.0f, 1.0f);
        // The ring does most of its spreading early, 87.5% by half-time, while the fade below
        // still leaves 75% opacity there.
        float ease = 1 - (1 - t) * (1 - t) * (1 - t);
        float fade = 1 - t * t;
        bool hire = b.kind == Juice::BurstKind::Hire;
        // A ring spreading over the floor.
        float r = hire ? 0.3f + 0.8f * ease : 0.4f + 1.6f * ease;
        // Lifted slightly above the pads so that the two do not lie in the same plane and flicker.
        Vec3 floor(b.pos.x, b.pos.y + kPadLift + 0.01f, b.pos.z);
        Vec4 ringColor = hire ? Vec4(0.55f, 0.85f, 1.0f, 0.9f * fade) : Vec4(1.0f, 0.86f, 0.3f, 0.95f * fade);
        quad3(f.decals, floor, Vec3(r, 0, 0), Vec3(0, 0, r), Vec2(2 * r), ringColor, ShapeId::Ring);
        if (hire) continue;
        // Confetti and stars thrown up and out, falling back as they fade.
        const int n = b.kind == Juice::BurstKind::Unlock ? 18 : 12;
        for (int i = 0; i < n; ++i) {
            // The golden angle in radians, about 137.5 degrees, spreads the pieces evenly around
            // the circle for 12 as well as 18. Direction and speed come from the index alone, so
            // each frame redraws the same flight from the burst's age with nothing stored per
            // piece.
            float a = float(i) * 2.39996f;
            float speed = 1.6f + 0.9f * std::sin(float(i) * 1.3f) * 0.5f + 0.45f;
            float vy = 3.6f + 1.2f * std::cos(float(i) * 2.1f);
            // Back from the 0 to 1 share to seconds, which the throw below needs: 4.9 is half of
            // gravity's 9.8. A piece starting upwards at 3.6 is about 0.8 above the burst's
            // position after 0.6 s.
            float tt = t * b.life();
            Vec3 p = b.pos + Vec3(std::cos(a) * speed * tt, 0.4f + vy * tt - 4.9f * tt * tt,
                                  std::sin(a) * speed * tt);
            float sz = (i % 3 == 0 ? 0.13f : 0.09f) * (1 - 0.4f * t);
            Vec4 col = confetti[i % 5];
            col.w = fade;
            ShapeId shape = i % 3 == 0 ? ShapeId::Circle : ShapeId::Rect;
            quad3(f.worldUI, p, right * sz, up * (shape == ShapeId::Rect ? sz * 0.6f : sz), Vec2(2 * sz), col,
                  shape);
        }
    }
}

void FrameBuilder::addMoveHint(eng::World& w, Frame& f, Object* player, float dt) {
    bool tutorial = false;
    // Once the hint is done the tutorials need not be searched, since updateHint() ignores the
    // answer.
    if (!juice_.hintDone_)
        w.each<Tutorial>([&](Tutorial& t) {
            tutorial = tutorial || (t.enabled() && t.gameObject()->activeInHierarchy());
        });
    // A card over the court asks for a tap, not a walk: the hint would lie over its button.
    bool card = false;
    w.each<AwayEarnings>([&](AwayEarnings& a) { card = card || a.cardShowing(); });
    w.each<Renovation>([&](Renovation& r) { card = card || r.offerShowing(); });
    w.each<LevelGoal>([&](LevelGoal& g) { card = card || g.cardShowing(); });
    if (card) tutorial = false;
    Vec3 at = player ? player->position() : Vec3(0);
    // Runs before the early return, so the walk is tracked and the fade goes on in frames where
    // nothing is drawn.
    juice_.updateHint(tutorial, player ? &at : nullptr, dt);
    float a = juice_.hintAlpha_;
    if (a <= 0.001f || f.width <= 0 || f.height <= 0) return;
    const float W = float(f.width), H = float(f.height);
    // The text follows the shorter side of the screen within limits: 400 gives 18, and 1080 would
    // give 48.6 but stops at 30.
    const float px = std::clamp(0.045f * std::min(W, H), 15.0f, 30.0f);
    const float tw = measureText("Drag to move", px);
    // Above the joystick's resting place, over the open floor: at the screen's foot it covered the front
    // pads' names, which the framed court brings down there.
    const Vec2 mid(0.5f * W, 0.3f * H);
    // The box is 1.6 px high (px being the text size), so the corner radius of 0.8 px rounds its
    // ends into half circles.
    Vec2 mn(mid.x - 0.5f * tw - 0.7f * px, mid.y - 0.8f * px),
        mx(mid.x + 0.5f * tw + 0.7f * px, mid.y + 0.8f * px);
    quad(f.screenUI, mn, mx, Vec4(0.08f, 0.07f, 0.1f, 0.92f * a), ShapeId::Rounded, 0.8f * px);
    addText(f.screenUI, "Drag to move", px, mn, mx, 1, Vec4(1, 1, 1, a), false, nullptr, Affine{}, f);
    // A fingertip sliding side to side between two arrows, above the words.
    const float r = 0.55f * px, y = mx.y + 1.4f * px;
    // The fingertip swings 1.6 px either way, and with its ring reaches about 2.4 px. The arrows
    // begin near 2.65 px, so they are not touched.
    float slide = std::sin(juice_.clock_ * 3.2f) * 1.6f * px;
    for (float side : {-1.0f, 1.0f}) {
        // The arrow shape points up; turned a quarter, each points outwards.
        const float h = 0.45f * px;
        // The shape's up axis is laid along x towards `side`, and its right axis is turned with
        // it, so both arrows are rotated and neither is mirrored.
        quad3(f.screenUI, Vec3(mid.x + side * 3.1f * px, y, 0), Vec3(0, -side * h, 0), Vec3(side * h, 0, 0),
              Vec2(2 * h), Vec4(1, 1, 1, 0.9f * a), ShapeId::Arrow);
    }
    Vec2 tip(mid.x + slide, y);
    quad(f.screenUI, tip - Vec2(r * 1.5f), tip + Vec2(r * 1.5f), Vec4(1, 1, 1, 0.35f * a), ShapeId::Ring);
    quad(f.screenUI, tip - Vec2(r), tip + Vec2(r), Vec4(1, 1, 1, 0.95f * a), ShapeId::Circle);
    quad(f.screenUI, tip - Vec2(r * 0.55f), tip + Vec2(r * 0.55f), Vec4(0.32f, 0.6f, 1.0f, a),
         ShapeId::Circle);
}

namespace {

// Projects a world point to pixels with y growing upwards, the layout the screen UI uses. A point
// at or behind the camera returns false and leaves `out` untouched, as dividing by its w would
// give a false place.
bool toScreen(const Frame& f, const Vec3& p, Vec2& out) {
    Vec4 c = f.viewProj * Vec4(p, 1);
    if (c.w <= 1e-4f) return false;
    Vec2 ndc = Vec2(c) / c.w;
    out = Vec2((ndc.x * 0.5f + 0.5f) * float(f.width), (ndc.y * 0.5f + 0.5f) * float(f.height));
    return true;
}

// Widens the box it is given, so the caller must start with min above max. An inactive object
// hides its whole subtree, while one without a sized rectangle still has its children visited.
void screenBounds(const Frame& f, Object* o, Vec2& mn, Vec2& mx) {
    if (!o->activeSelf()) return;
    if (auto* r = o->GetComponent<eng::UIRect>(); r && r->size.x > 0 && r->size.y > 0) {
        const Mat4& m = o->localToWorld();
        // The pivot is the rectangle's origin: size 100 by 40 with pivot (0.5, 0.5) spans -50 to
        // 50 and -20 to 20.
        Vec2 lo = -r->pivot * r->size, hi = lo + r->size;
        const Vec2 q[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        for (const Vec2& c : q) {
            Vec2 s;
            if (!toScreen(f, Vec3(m * Vec4(c, 0, 1)), s)) continue;
            mn = glm::min(mn, s);
            mx = glm::max(mx, s);
        }
    }
    for (int i = 0; i < o->childCount(); ++i) screenBounds(f, o->child(i), mn, mx);
}

}  // namespace

float FrameBuilder::labelAlpha(Object* canvas, const Frame& f, Object* player, float dt) {
    // A label seen for the first time starts fully opaque and dims from there if it is in the way.
    float& a = juice_.labelAlpha_.try_emplace(canvas->id(), 1.0f).first->second;
    bool over = false;
    if (player && playerOnScreen_) {
        bool own = false;
        // A canvas on the player or below it overlaps by nature, so it is left out of the test and
        // keeps full opacity.
        for (Object* p = canvas; p && !own; p = p->parent()) own = p == player;
        if (!own) {
            Vec2 mn(1e9f), mx(-1e9f);
            screenBounds(f, canvas, mn, mx);
            // The first check fails when no corner could be projected and the box is still inside
            // out. The rest is a plain overlap test in which touching edges count.
            over = mn.x <= mx.x && mn.x <= playerMax_.x && mx.x >= playerMin_.x && mn.y <= playerMax_.y &&
                   mx.y >= playerMin_.y;
        }
    }
    a = Juice::ease(a, over ? Juice::kLabelDimmed : 1.0f, 10, dt);
    return a;
}

void FrameBuilder::locatePlayer(const Frame& f, Object* player) {
    // Cleared first, so each early return leaves labels undimmed instead of tested against an old
    // box.
    playerOnScreen_ = false;
    if (!player || !f.hasCamera) return;
    Vec2 feet, head;
    Vec3 p = player->position();
    if (!toScreen(f, p, feet) || !toScreen(f, p + Vec3(0, 1.9f, 0), head)) return;
    // The width is guessed from the height on screen, so it shrinks with distance: 100 pixels tall
    // gives 26 to each side, 4 of them a fixed margin.
    float halfWidth = 0.22f * glm::length(head - feet) + 4;
    playerMin_ = glm::min(feet, head) - Vec2(halfWidth, 0);
    playerMax_ = glm::max(feet, head) + Vec2(halfWidth, 0);
    playerOnScreen_ = true;
}

// Undoes the sRGB curve per channel, then weights the channels by how bright the eye finds them.
// Black gives 0 and white 1; values outside 0 to 1 are clamped first.
float relativeLuminance(const Vec3& srgb) {
    auto lin = [](float c) {
        c = std::clamp(c, 0.0f, 1.0f);
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(srgb.x) + 0.7152f * lin(srgb.y) + 0.0722f * lin(srgb.z);
}

// The order of the colours does not matter. Equal ones give 1, and black with white gives 1.05 /
// 0.05 = 21.
float contrastRatio(const Vec3& a, const Vec3& b) {
    float la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Vec4 noticeBacking(const Vec4& c) {
    // Keep the hue, deepen it until white reads on it at better than 8:1.
    Vec3 rgb(c);
    // A luminance of 0.08 gives white text 1.05 / 0.13, just over 8. Scaling all channels alike
    // keeps the hue; pure white needs ten rounds, well within the limit of 24.
    for (int i = 0; i < 24 && relativeLuminance(rgb) > 0.08f; ++i) rgb *= 0.88f;
    return Vec4(rgb, std::min(1.0f, c.w * 1.15f));
}

Vec4 noticeText(const Vec4& c) {
    Vec3 rgb(c);
    // Mixes 30% towards white per round until the colour is bright enough, so light colours pass
    // unchanged and black takes seven rounds. Opacity is kept, unlike in noticeBacking().
    for (int i = 0; i < 16 && relativeLuminance(rgb) < 0.8f; ++i) rgb = glm::mix(rgb, Vec3(1), 0.3f);
    return Vec4(rgb, c.w);
}

}  // namespace mc::render
