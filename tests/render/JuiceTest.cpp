/*
 * Drives small worlds through FrameBuilder and checks the visual effects that end up in the drawn
 * frame, from money labels, bursts and floor pads to the leaning carry stack and readable notices.
 * Court ties the parts together: a step advances the world, marks cues and hands them to the
 * builder, and a build turns the result into a Frame whose vertices, texts and mesh draws the
 * tests read back. Effects age with steps and not with drawn frames, so a test must step before it
 * builds to see anything change. The vertex lists hold six vertices for each quad, and the counts
 * and strides of six below rest on that.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterStackManager.h"
#include "game/player/HandFullImageMove.h"
#include "game/core/Cues.h"
#include "game/presentation/Tutorial.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"
#include "render/DrawList.h"
#include "render/Pose.h"

using namespace mc::render;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {

// One step lasts a sixtieth of a second, so loops written as step counts convert directly: 24
// steps are 0.4 s and 30 are 0.5 s.
constexpr float kDt = 1.0f / 60.0f;

// A camera over the origin and a builder fed the cues of every step. The game's components are attached
// inert (no hooks run), so only what the renderer reads of them matters.
struct Court {
    eng::World world;
    MeshLibrary meshes;
    Font font;
    // Declared after meshes and font because members are built in that order and destroyed in
    // reverse: both exist before the builder is given them and outlive it.
    FrameBuilder builder{meshes, &font, nullptr};
    Frame frame;
    eng::Object* player = nullptr;
    Court() {
        world.makeCurrent();
        world.setScreenSize(390, 844);
        font.load(Font::defaultPath());
        world.building = true;
        eng::Object* cam = world.createObject("Camera");
        // Pitched 50 degrees down from a height of 10, the view axis meets the floor 10 / tan(50)
        // = 8.4 units ahead, at about z = -0.1, so the origin sits mid-screen.
        cam->setLocalPosition({0, 10, -8.5f});
        cam->setEulerAngles({50, 0, 0});
        cam->AddComponent<eng::Camera>();
    }
    eng::Object* addPlayer(Vec3 at = Vec3(0)) {
        player = world.createObject("Player");
        player->tag = "Player";
        player->setLocalPosition(at);
        return player;
    }
    // One game step; `cues` marks its moments, as the game would during it.
    void step(const std::function<void(eng::World&)>& cues = {}) {
        // The order matters: the cues are marked after the world has stepped and before takeCues,
        // so the builder receives them as part of the step just made.
        world.step(kDt);
        if (cues) cues(world);
        builder.takeCues(world);
    }
    Frame& build() {
        builder.build(world, frame);
        return frame;
    }
    void run(float seconds) {
        // Draws after every step, so the frame left behind shows the last step. A duration that is
        // not a whole number of steps is rounded up to the next one.
        for (float t = 0; t < seconds; t += kDt) {
            step();
            build();
        }
    }
    int countText(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix without scanning the rest of the text.
        return int(std::count_if(frame.texts.begin(), frame.texts.end(),
                                 [&](const TextRun& r) { return r.text.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> textsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const TextRun& r : frame.texts)
            if (r.text.rfind(prefix, 0) == 0) out.push_back(r.text);
        return out;
    }
};

// The shape id travels as a float in params.y. Adding a half before truncating rounds to the
// nearest id, so 2.9999 still reads as 3.
ShapeId shapeOf(const UIVertex& v) { return ShapeId(int(v.params.y + 0.5f)); }

// --- money

TEST(Juice, MoneyFromOnePileAddsUpInOneLabelThatRisesFadesAndGoes) {
    Court c;
    const Vec3 pile(2, 0, 3), other(-4, 0, 3);
    // A bill every 0.03 s for a third of a second, as standing on a pile hands them over.
    float topY = -1e9f;
    // Only even steps carry a bill, so twenty steps bring ten bills of 20 each, the 200 that the
    // single label has to read.
    for (int i = 0; i < 20; ++i) {
        c.step([&](eng::World& w) {
            if (i % 2 == 0) w.cue(mc::cue::Money, pile, 20);
        });
        c.build();
    }
    ASSERT_EQ(c.builder.juice().popups().size(), 1u) << "one label, not one per bill";
    EXPECT_EQ(c.textsStartingWith("+"), std::vector<std::string>{"+200"});
    // Remembers the highest vertex while the label is young. The later height is compared with it,
    // so it must be taken before more steps pass.
    for (const UIVertex& v : c.frame.worldUI) topY = std::max(topY, v.pos.y);

    // Another pile at the same moment keeps its own label.
    c.step([&](eng::World& w) { w.cue(mc::cue::Money, other, 20); });
    c.build();
    // The two piles are 6 units apart. Their cues come almost together in time, so it is the
    // distance that must keep them from merging.
    EXPECT_EQ(c.builder.juice().popups().size(), 2u);
    EXPECT_EQ(c.countText("+"), 2);

    // Left alone they rise and fade; the labels are all the world UI there is here.
    for (int i = 0; i < 24; ++i) {
        c.step();
        c.build();
    }
    float laterTop = -1e9f, alpha = 1;
    for (const UIVertex& v : c.frame.worldUI) {
        laterTop = std::max(laterTop, v.pos.y);
        alpha = std::min(alpha, v.color.w);
    }
    EXPECT_GT(laterTop, topY + 0.2f) << "rises";
    EXPECT_LT(alpha, 0.9f) << "fades towards its end";

    // The last cue is already 0.4 s old here, so one further full life is enough to end both
    // labels.
    c.run(Juice::kPopupLife);
    EXPECT_EQ(c.builder.juice().effectCount(), 0u);
    EXPECT_EQ(c.countText("+"), 0);
    EXPECT_TRUE(c.frame.worldUI.empty());

    // After a pause longer than the merge window the same pile starts a fresh label.
    c.step([&](eng::World& w) { w.cue(mc::cue::Money, pile, 20); });
    c.build();
    EXPECT_EQ(c.textsStartingWith("+"), std::vector<std::string>{"+20"});
}

// The builder has to collect cues on each step and not on each drawn frame, or a slow frame that
// covers several steps would lose all but the last. The effect clock must follow the steps too, or
// effects would run on during a pause.
TEST(Juice, CuesOfEveryStepCountAndEffectsHoldWhileNoStepIsTaken) {
    Court c;
    // Three steps before one drawn frame, as a slow frame catches up.
    for (int i = 0; i < 3; ++i) c.step([](eng::World& w) { w.cue(mc::cue::Money, Vec3(0), 20); });
    c.build();
    EXPECT_EQ(c.textsStartingWith("+"), std::vector<std::string>{"+60"});
    // A step the builder is told of twice is taken once.
    c.builder.takeCues(c.world);
    c.build();
    EXPECT_EQ(c.textsStartingWith("+"), std::vector<std::string>{"+60"});

    // Paused: frames are drawn but no step is taken; the label stays as it was.
    const float clock = c.builder.juice().clock();
    // 200 drawn frames would be more than three seconds of play, so a clock that counted frames
    // would show up here.
    for (int i = 0; i < 200; ++i) c.build();
    EXPECT_EQ(c.builder.juice().clock(), clock);
    EXPECT_EQ(c.countText("+"), 1);

    // A front-end that never reports steps still sees each drawn frame's last one.
    Court quiet;
    quiet.world.step(kDt);
    quiet.world.cue(mc::cue::Unlock, Vec3(1, 0, 1));
    quiet.build();
    EXPECT_EQ(quiet.builder.juice().bursts().size(), 1u);
}

// --- bursts

TEST(Juice, BurstsAtUnlocksUpgradesAndHiresEndAndLeaveNothingBehind) {
    struct Case {
        const char* cue;
        bool confetti;
        float life;
    } cases[] = {
        {mc::cue::Unlock, true, Juice::kBurstLife},
        {mc::cue::Upgrade, true, Juice::kBurstLife},
        {mc::cue::Hire, false, Juice::kPopLife},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cue);
        Court c;
        const Vec3 at(1, 0, 2);
        c.step([&](eng::World& w) { w.cue(k.cue, at); });
        c.build();
        ASSERT_EQ(c.builder.juice().effectCount(), 1u);
        // The count is of vertices, so the expected 6 is a single quad.
        auto rings = std::count_if(c.frame.decals.begin(), c.frame.decals.end(),
                                   [](const UIVertex& v) { return shapeOf(v) == ShapeId::Ring; });
        EXPECT_EQ(rings, 6) << "one ring on the floor";
        // Floor decals lie in the x-z plane, so the distance is measured there from the cue's
        // place (1, 2), leaving height out.
        for (const UIVertex& v : c.frame.decals)
            EXPECT_LT(glm::distance(Vec2(v.pos.x, v.pos.z), Vec2(1, 2)), 2.5f);
        // Confetti is the only thing that could fill the world UI in this court, so an empty list
        // proves that a hire throws none.
        EXPECT_EQ(!c.frame.worldUI.empty(), k.confetti);

        c.run(k.life * 0.5f);
        EXPECT_EQ(c.builder.juice().effectCount(), 1u) << "still going halfway";
        // The two extra steps absorb the rounding of the two half lives, so the effect is
        // certainly past its end and not right on it.
        c.run(k.life * 0.5f + 2 * kDt);
        EXPECT_EQ(c.builder.juice().effectCount(), 0u);
        EXPECT_TRUE(c.frame.decals.empty());
        EXPECT_TRUE(c.frame.worldUI.empty());
    }
    // Cues without a place, and the ones with no flourish, add nothing.
    Court c;
    // The unlock cue has no position, so there is nowhere to put a burst, while the other two have
    // a place but no effect of their own.
    c.step([](eng::World& w) {
        w.cue(mc::cue::Unlock);
        w.cue(mc::cue::Pickup, Vec3(0), 1);
        w.cue(mc::cue::Step, Vec3(0));
    });
    c.build();
    EXPECT_EQ(c.builder.juice().effectCount(), 0u);
}

// Sends 40 steps of 10 unlocks, 400 cues in two thirds of a second, so the cap on live effects is
// what keeps the list bounded.
TEST(Juice, AStormOfCuesIsCappedAndDrainsAway) {
    Court c;
    for (int i = 0; i < 40; ++i)
        c.step([&](eng::World& w) {
            for (int j = 0; j < 10; ++j) w.cue(mc::cue::Unlock, Vec3(float(j), 0, float(i)));
        });
    c.build();
    EXPECT_LE(c.builder.juice().effectCount(), Juice::kMaxEffects);
    // The youngest burst can date from the very last step, so the wait is a whole burst life with
    // 0.05 s to spare.
    c.run(Juice::kBurstLife + 0.05f);
    EXPECT_EQ(c.builder.juice().effectCount(), 0u);
}

// --- pads

struct Zone {
    const char* kind;
    eng::Object* object;
};

// A zone of each kind the cook can stand in, two units apart along x, each with a 1.6 x 1.0 trigger.
std::vector<Zone> addZones(Court& c) {
    std::vector<Zone> zones;
    auto zone = [&](const char* kind, auto attach) {
        eng::Object* o = c.world.createObject(kind);
        // The list's size before the push gives the place: the six zones stand at x = -6, -3.6,
        // -1.2, 1.2, 3.6 and 6. With triggers 1.6 wide that leaves a gap of 0.8, so the cook is
        // never in two at once.
        o->setLocalPosition(Vec3(-6 + 2.4f * float(zones.size()), 0, 2));
        auto* bc = o->AddComponent<eng::BoxCollider>();
        bc->isTrigger = true;
        bc->size = {1.6f, 2, 1.0f};
        // Raised by half its height of 2, the box stands on the floor and reaches up to 2.
        bc->center = {0, 1, 0};
        attach(o);
        zones.push_back({kind, o});
    };
    zone("station", [](eng::Object* o) { o->AddComponent<mc::HotDogCreator>(); });
    zone("boxes", [](eng::Object* o) { o->AddComponent<mc::SupplyBoxContainer>(); });
    zone("pile", [](eng::Object* o) { o->AddComponent<mc::MoneyCollectPlaces>(); });
    // The price must be above zero, since a spot with nothing left to pay gets no pad.
    zone("unlock", [](eng::Object* o) { o->AddComponent<mc::TableUnlock>()->moneyToUnlock = 150; });
    zone("staff", [](eng::Object* o) { o->AddComponent<mc::UpgradeController>(); });
    zone("upgrades", [](eng::Object* o) { o->AddComponent<mc::UpgradeController2>(); });
    return zones;
}

// The rims drawn near each zone: how many, and the most opaque one's alpha.
struct Rim {
    int count = 0;
    float alpha = 0;
};
// Walks the decals one quad at a time and keeps the rounded rings centred near the given place.
// The count tells a calm pad (one ring) from a lit one (two), and the alpha tells how strongly it
// shows.
Rim rimAt(const Frame& f, Vec3 at) {
    Rim r;
    for (size_t i = 0; i + 6 <= f.decals.size(); i += 6) {
        if (shapeOf(f.decals[i]) != ShapeId::RoundedRing) continue;
        Vec3 mid(0);
        // The mean of the six vertices is the quad's centre: the two corners that both triangles
        // share lie opposite each other, so counting them twice does not shift it.
        for (size_t k = i; k < i + 6; ++k) mid += f.decals[k].pos / 6.0f;
        // 0.3 allows for a small offset yet stays far below the 2.4 between neighbouring zones, so
        // a ring is never credited to the wrong one.
        if (glm::distance(Vec2(mid.x, mid.z), Vec2(at.x, at.z)) > 0.3f) continue;
        ++r.count;
        r.alpha = std::max(r.alpha, f.decals[i].color.w);
    }
    return r;
}

// The three extra objects each miss one condition for a pad: one is inactive, one has a collider
// that is not a trigger, and one asks no money. The cook then visits each zone in turn, and just
// the zone under the cook may light.
TEST(Juice, EveryZoneHasAPadThatLightsOnlyWhileTheCookStandsInIt) {
    Court c;
    auto zones = addZones(c);
    c.addPlayer(Vec3(0, 0, -5));
    eng::Object* hidden = c.world.createObject("hidden station");
    hidden->setLocalPosition({0, 0, 6});
    hidden->AddComponent<eng::BoxCollider>()->isTrigger = true;
    hidden->AddComponent<mc::HotDogCreator>();
    hidden->SetActive(false);
    eng::Object* solid = c.world.createObject("solid station");
    solid->setLocalPosition({3, 0, 6});
    solid->AddComponent<eng::BoxCollider>();
    solid->AddComponent<mc::HotDogCreator>();
    eng::Object* paid = c.world.createObject("spot asking nothing");
    paid->setLocalPosition({-3, 0, 6});
    paid->AddComponent<eng::BoxCollider>()->isTrigger = true;
    paid->AddComponent<mc::TableUnlock>()->moneyToUnlock = 0;

    c.run(0.5f);
    float calm = 0;
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.kind);
        Rim r = rimAt(c.frame, z.object->position());
        EXPECT_EQ(r.count, 1) << "one soft outline";
        // Keeps the strongest of the calm rims, so the single check after the loop holds for all
        // the zones.
        calm = std::max(calm, r.alpha);
    }
    EXPECT_LT(calm, 0.6f);
    EXPECT_EQ(rimAt(c.frame, hidden->position()).count, 0) << "inactive zones get no pad";
    EXPECT_EQ(rimAt(c.frame, solid->position()).count, 0) << "only trigger volumes are zones";
    EXPECT_EQ(rimAt(c.frame, paid->position()).count, 0) << "nothing left to pay";

    for (const Zone& z : zones) {
        SCOPED_TRACE(z.kind);
        // Just outside the footprint along z (half depth 0.5), then inside near a corner.
        c.player->setLocalPosition(z.object->position() + Vec3(0.5f, 0, 0.56f));
        c.run(0.4f);
        EXPECT_LT(rimAt(c.frame, z.object->position()).alpha, 0.6f) << "not lit from just outside";
        // Half the trigger measures 0.8 by 0.5, so this point is 0.05 inside both edges. It is
        // farther from the centre than the point tried before, so a test by plain distance would
        // get one of the two wrong.
        c.player->setLocalPosition(z.object->position() + Vec3(0.75f, 0, 0.45f));
        c.run(0.4f);
        Rim lit = rimAt(c.frame, z.object->position());
        EXPECT_EQ(lit.count, 2) << "a rim and a halo";
        EXPECT_GT(lit.alpha, 0.8f);
        for (const Zone& other : zones)
            if (other.object != z.object)
                EXPECT_LT(rimAt(c.frame, other.object->position()).alpha, 0.6f) << other.kind;
    }
    c.player->setLocalPosition({0, 0, -5});
    c.run(0.5f);
    for (const Zone& z : zones) EXPECT_EQ(rimAt(c.frame, z.object->position()).count, 1) << z.kind;
}

// --- labels over the cook

TEST(Juice, WorldLabelsFadeOnlyWhileTheyCoverTheCook) {
    Court c;
    c.addPlayer();
    auto label = [&](const char* name, Vec3 at, Vec4 color, eng::Object* parent = nullptr) {
        eng::Object* o = c.world.createObject(name, parent);
        o->setLocalPosition(at);
        // At this scale the 120 by 60 rectangle becomes 1.2 by 0.6 world units.
        o->setLocalScale(Vec3(0.01f));
        o->setEulerAngles({50, 180, 0});
        o->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::WorldSpace;
        o->AddComponent<eng::UIRect>()->size = {120, 60};
        o->AddComponent<eng::Image>()->color = color;
        return o;
    };
    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    label("over", Vec3(0, 1, 0), red);
    label("aside", Vec3(5, 1, 0), green);
    label("own", Vec3(0, 2.6f, 0), blue, c.player);
    // Finds a label by its red, green and blue alone, because alpha is the value under test. The
    // -1 for a label that was not drawn fails every check made on it.
    auto alphaOf = [&](Vec4 color) {
        for (const UIVertex& v : c.frame.worldUI)
            if (Vec3(v.color) == Vec3(color)) return v.color.w;
        return -1.0f;
    };
    c.run(0.05f);
    EXPECT_GT(alphaOf(red), 0.3f) << "fades smoothly, not at once";
    c.run(0.6f);
    EXPECT_NEAR(alphaOf(red), Juice::kLabelDimmed, 0.02f);
    EXPECT_EQ(alphaOf(green), 1.0f);
    EXPECT_EQ(alphaOf(blue), 1.0f) << "the cook's own labels stay";

    c.player->setLocalPosition({-4, 0, -3});
    c.run(0.6f);
    EXPECT_NEAR(alphaOf(red), 1.0f, 0.02f);
    EXPECT_EQ(alphaOf(green), 1.0f);

    // The cook walks under the other label.
    c.player->setLocalPosition({5, 0, 0});
    c.run(0.6f);
    EXPECT_NEAR(alphaOf(green), Juice::kLabelDimmed, 0.02f);
    EXPECT_NEAR(alphaOf(red), 1.0f, 0.02f);
}

// --- the move hint

TEST(Juice, MoveHintShowsDuringTheTutorialUntilTheCookWalksAndNeverAgain) {
    // Follows the hint through its whole life: shown while the cook stands still, kept through a
    // small movement, ended by a longer one, and then gone for good, even with another world on
    // the same builder.
    Court c;
    c.addPlayer();
    eng::Object* tut = c.world.createObject("Tutorial", c.player);
    tut->AddComponent<mc::Tutorial>();
    c.run(0.5f);
    EXPECT_EQ(c.countText("Drag to move"), 1);
    EXPECT_FALSE(c.builder.moveHintDone());

    // This is sqrt(0.25 + 0.09) = 0.58 units from the start, and the next position is sqrt(0.81 +
    // 0.36) = 1.08 away. The limit for a walk has to lie between the two.
    c.player->setLocalPosition({0.5f, 0, 0.3f});
    c.run(0.3f);
    EXPECT_EQ(c.countText("Drag to move"), 1) << "a shuffle is not yet a walk";

    c.player->setLocalPosition({0.9f, 0, 0.6f});
    c.step();
    c.build();
    EXPECT_TRUE(c.builder.moveHintDone());
    // The done flag is set at once, but the text still needs its fade time before it leaves the
    // frame.
    c.run(Juice::kHintFade + 0.05f);
    EXPECT_EQ(c.countText("Drag to move"), 0);

    c.player->setLocalPosition({0, 0, 0});
    c.run(0.5f);
    EXPECT_EQ(c.countText("Drag to move"), 0) << "back where it started, still gone";

    // A new scene of the same run: gone too.
    eng::World next;
    next.makeCurrent();
    next.setScreenSize(390, 844);
    next.building = true;
    next.createObject("Camera")->AddComponent<eng::Camera>();
    eng::Object* p = next.createObject("Player");
    p->tag = "Player";
    next.createObject("Tutorial", p)->AddComponent<mc::Tutorial>();
    // Stepped by hand because Court's step is bound to its own world. The builder is the same one,
    // and it carries the done flag across. Half a second is as long as the hint was given to
    // appear in the first world.
    for (int i = 0; i < 30; ++i) {
        next.step(kDt);
        c.builder.takeCues(next);
        c.builder.build(next, c.frame);
    }
    EXPECT_EQ(c.countText("Drag to move"), 0);
}

// Each court changes one thing from the case that shows the hint: no tutorial at all, a disabled
// one, or a builder told beforehand that the hint is done.
TEST(Juice, MoveHintNeedsTheTutorialAndRemembersAnEarlierRun) {
    Court none;
    none.addPlayer();
    none.run(0.5f);
    EXPECT_EQ(none.countText("Drag to move"), 0) << "no tutorial running";

    Court off;
    off.addPlayer();
    off.world.createObject("Tutorial", off.player)->AddComponent<mc::Tutorial>()->setEnabled(false);
    off.run(0.5f);
    EXPECT_EQ(off.countText("Drag to move"), 0) << "a disabled tutorial is not running";

    Court again;
    again.addPlayer();
    again.world.createObject("Tutorial", again.player)->AddComponent<mc::Tutorial>();
    again.builder.setMoveHintDone(true);
    again.run(0.5f);
    EXPECT_EQ(again.countText("Drag to move"), 0);
}

// --- the carry stack

TEST(Juice, TheCarriedStackLeansWithATurnAndSettlesAfterIt) {
    Court c;
    c.addPlayer();
    auto* sm = c.player->AddComponent<mc::CharacterStackManager>();
    eng::Object* back = c.world.createObject("Back", c.player);
    // Each meal hangs from a slot, the slots from the back, and the back from the player, so
    // turning the player carries the meals round with it. The slots sit at heights 1.15, 1.37 and
    // 1.59, half a unit behind.
    std::vector<eng::Object*> items;
    for (int i = 0; i < 3; ++i) {
        eng::Object* slot = c.world.createObject("Slot", back);
        slot->setLocalPosition({0, 1.15f + 0.22f * float(i), -0.5f});
        sm->StackPlaces.emplace_back(slot);
        eng::Object* meal = c.world.createObject("Meal", slot);
        meal->AddComponent<eng::Model>()->mesh = "box";
        items.push_back(meal);
    }
    // Set by hand, since no game code runs here to count the meals.
    sm->currentStack = 3;
    // Looks up the mesh drawn for an object and returns the translation column of its model
    // matrix. An object that was not drawn gets a place so far off that the upper limits on its
    // offset fail.
    auto drawnAt = [&](eng::Object* o) {
        for (const MeshDraw& d : c.frame.opaque)
            if (d.object == o->id()) return Vec3(d.model[3]);
        return Vec3(1e9f);
    };
    // Compares where the item is drawn with where the object really is. The lean belongs to the
    // drawing alone, so the difference is the lean itself, without the player's own turn.
    auto offset = [&](eng::Object* o) { return glm::distance(drawnAt(o), o->position()); };
    c.run(0.2f);
    for (eng::Object* o : items) EXPECT_LT(offset(o), 1e-4f) << "standing still: drawn where it is";

    float yaw = 0;
    for (int i = 0; i < 18; ++i) {  // a quick turn, 400 degrees a second
        // Each step adds 6.7 degrees, so the 18 steps turn the cook by 120 degrees in 0.3 s.
        yaw += 400 * kDt;
        c.player->setEulerAngles({0, yaw, 0});
        c.step();
        c.build();
    }
    float lean = std::abs(c.builder.juice().stackLean(c.player->id()));
    EXPECT_GT(lean, 2.0f);
    EXPECT_LT(lean, 8.0f) << "a few degrees";
    EXPECT_GT(offset(items[0]), 0.005f);
    EXPECT_GT(offset(items[2]), offset(items[0]) * 1.3f) << "the top leans further";
    EXPECT_LT(offset(items[2]), 0.3f);

    c.run(1.5f);
    for (eng::Object* o : items) EXPECT_LT(offset(o), 0.003f) << "settled";

    // Empty hands: nothing to lean, even mid-turn.
    sm->currentStack = 0;
    // The meals still hang in their slots and are still drawn, so this shows that the count in
    // currentStack, and not the objects present, decides whether anything leans.
    for (int i = 0; i < 10; ++i) {
        yaw += 400 * kDt;
        c.player->setEulerAngles({0, yaw, 0});
        c.step();
        c.build();
    }
    for (eng::Object* o : items) EXPECT_LT(offset(o), 1e-4f);
}

// --- arms under the stack

TEST(Juice, ArmsHoldTheStackWhereverItRidesWhileAnythingIsCarried) {
    struct Case {
        const char* name;
        float slotZ;
        int carried;
        float handZ;  // the sign of where the hands should be: ahead, behind, or hanging (0)
    } cases[] = {
        {"on the back", -0.5f, 2, -1},
        {"in front", 0.5f, 1, 1},
        {"empty hands", -0.5f, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Court c;
        c.addPlayer();
        c.player->AddComponent<eng::Model>()->mesh = "character";
        // The animator's carry layer stays off: the stack alone tells the pose.
        c.player->AddComponent<eng::Animator>()->Play("idle");
        auto* sm = c.player->AddComponent<mc::CharacterStackManager>();
        eng::Object* back = c.world.createObject("Back", c.player);
        eng::Object* slot = c.world.createObject("Slot0", back);
        slot->setLocalPosition({0, 1.15f, k.slotZ});
        sm->StackPlaces.emplace_back(slot);
        sm->currentStack = k.carried;
        c.run(0.5f);
        const MeshDraw* d = nullptr;
        // The pointer refers into the frame's own list, so it is good only until the next build.
        for (const MeshDraw& m : c.frame.opaque)
            if (m.object == c.player->id()) d = &m;
        ASSERT_NE(d, nullptr);
        const MeshData& mesh = *d->mesh;
        // The hand is taken as the point half a unit below the arm's pivot in the rest pose, and
        // the bone matrix carries it to the posed place. The cook stands unturned at the origin,
        // so positive z is ahead.
        Vec3 hand = Vec3(c.frame.bonesOf(*d)[kArmR] * Vec4(mesh.pivots[kArmR] - Vec3(0, 0.5f, 0), 1));
        if (k.handZ == 0) {
            EXPECT_LT(std::abs(hand.z), 0.15f) << "at the sides";
            EXPECT_LT(hand.y, 0.8f);
        } else {
            // Multiplying by the wanted sign lets one check serve both sides: a hand at z = -0.4
            // with handZ = -1 gives 0.4, which passes.
            EXPECT_GT(hand.z * k.handZ, 0.35f);
            EXPECT_GT(hand.y, 0.9f) << "up under the stack";
        }
    }
}

// --- notices

TEST(Juice, NoticesAndTheBannerReadAtSevenToOne) {
    // The colours are given as a scene might have them and are not readable enough by themselves.
    // White on the first red has a contrast of about 4.7 to 1 by the WCAG formula, so the renderer
    // has to darken the backing. In the last case the grey text must be brightened as well.
    Court c;
    eng::Object* ui = c.world.createObject("UI");
    ui->AddComponent<eng::Canvas>();
    struct Case {
        const char* name;
        Vec4 backing, text;
    } cases[] = {
        {"Not enough money", {0.86f, 0.18f, 0.16f, 1}, {1, 1, 1, 1}},
        {"Hands full!", {0.85f, 0.2f, 0.15f, 1}, {1, 1, 1, 1}},
        {"Speed 2", {0.16f, 0.55f, 0.25f, 0.9f}, {1, 1, 1, 1}},
        {"Pale", {0.95f, 0.95f, 0.6f, 1}, {0.4f, 0.4f, 0.4f, 1}},
    };
    float y = 100;
    for (const Case& k : cases) {
        eng::Object* n = c.world.createObject(k.name, ui);
        n->setLocalPosition({195, y, 0});
        // Spaced 150 apart with a height of 90, the notices do not overlap.
        y += 150;
        n->AddComponent<eng::UIRect>()->size = {300, 90};
        n->AddComponent<eng::Image>()->color = k.backing;
        n->AddComponent<mc::HandFullImageMove>();
        eng::Object* label = c.world.createObject("Label", n);
        label->AddComponent<eng::UIRect>()->size = {280, 80};
        auto* t = label->AddComponent<eng::Text>();
        t->text = k.name;
        t->color = k.text;
    }
    c.build();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(c.countText(k.name), 1);
    }
    // Every backing (and the darker lip under it) against white; the text is at least as bright.
    int opaque = 0;
    for (const UIVertex& v : c.frame.screenUI) {
        // The kind of quad is read from params.x: values up to 0.5 are the plain backings checked
        // here, and those from 3.5 up are the glyphs checked in the next loop.
        if (v.params.x > 0.5f) continue;
        opaque += v.color.w >= 0.99f;
        EXPECT_GE(contrastRatio(Vec3(v.color), Vec3(1)), 7.5f);
    }
    // Four notices of six vertices make 24. The count falls short if the third backing keeps the
    // 0.9 alpha it was given.
    EXPECT_EQ(opaque, 6 * int(std::size(cases)));
    for (const UIVertex& v : c.frame.screenUI) {
        if (v.params.x < 3.5f) continue;
        EXPECT_GT(v.params.w, 0.5f) << "outlined";
        EXPECT_GE(relativeLuminance(Vec3(v.color)), 0.8f);
    }

    Frame f;
    f.width = 390;
    f.height = 844;
    c.builder.addBanner(f, "Progress not saved", 1);
    ASSERT_FALSE(f.screenUI.empty());
    // The backing is drawn first and the glyphs over it, so the first vertex has the backing's
    // colour and the last one the text's.
    Vec3 backing = Vec3(f.screenUI.front().color), text = Vec3(f.screenUI.back().color);
    EXPECT_GE(f.screenUI.front().color.w, 0.99f);
    EXPECT_GE(contrastRatio(backing, text), 7.0f);
}

// --- the joystick

TEST(Juice, TheJoystickLetsTheCookShowThrough) {
    Frame f;
    FrameBuilder::addJoystick(f, Vec2(200, 300), Vec2(240, 300), 80, 1);
    ASSERT_FALSE(f.screenUI.empty());
    // Both start at zero, so a ring or knob that was not drawn fails the checks at the end.
    float ring = 0, knob = 0;
    for (const UIVertex& v : f.screenUI) {
        EXPECT_LE(v.color.w, 0.65f) << "nothing in it is opaque";
        if (shapeOf(v) == ShapeId::Ring) ring = v.color.w;
        // The size limit leaves out any smaller circles, so the alpha kept is that of the large
        // disc.
        if (shapeOf(v) == ShapeId::Circle && v.size.x > 50) knob = std::max(knob, v.color.w);
    }
    EXPECT_NEAR(ring, 0.35f, 0.05f);
    EXPECT_NEAR(knob, 0.6f, 0.05f);
}

}  // namespace
#endif
