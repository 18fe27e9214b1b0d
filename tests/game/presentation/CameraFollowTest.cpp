/*
 * Exercises the camera in two groups of scenes. The first follows a player at a fixed offset,
 * sends the camera to look at a place or a bot, and counts frames until it has glided back; its
 * state passes from a look to GoToCharacter and then to CharFollow. The second turns on court
 * framing and projects the corners of the court's pieces to the screen, to check what is visible
 * on a phone, on a wide screen and beside an open panel. Both fixtures step one frame on
 * construction, before any test acts.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/UI.h"
#include "game/presentation/CameraFollow.h"
#include "game/support/GameFixture.h"
#include "game/support/StaffScene.h"

using namespace gametest;
using Cam = mc::CameraFollow::CamEvent;

namespace {

// Equals the camera's start position in cameraScene, where the player starts at the origin; the
// two must change together, because the expected follow position is the player's position plus
// this.
const eng::Vec3 kOffset{0, 10, -8.5f};

json cameraScene(bool withBot = true) {
    json s = json::parse(R"({"objects": [
      {"name": "Main Camera", "position": [0, 10, -8.5], "rotation": [50, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Registry", "components": [{"type": "PlayerAIdatabase", "AllPlayerAIlist": ["Bot"]},
        {"type": "SceneData", "tableEatTimePerUpgrade": [2], "customerMoveSpeedPerUpgrade": [3],
         "VIPEatMoneyDropPerLevel": [10], "stuffMaxStack": [3], "stuffMoveSpeed": [3]},
        {"type": "SceneReferences"}, {"type": "CommonFunctions"}, {"type": "GameData"},
        {"type": "UpgradeController2", "SceneIndex": 0}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}]},
      {"name": "Player", "components": [
        {"type": "CameraFollow", "hotDogLookPlace": "Look"},
        {"type": "PlayerUpgradeController", "upgradeInstantiateCanvas": "Canvas", "UpgradesOnPlayer": "upgrade-notice"}]},
      {"name": "Look", "position": [6, 8, -3], "rotation": [40, -30, 0]}
    ]})");
    addBot(s, "Bot", 0, {.hold = {5, 0, 5}});
    // Empties only the database's list; the Bot object itself stays in the scene. The indices rely
    // on Registry being the second object and PlayerAIdatabase its first component.
    if (!withBot) s["objects"][1]["components"][0]["AllPlayerAIlist"] = json::array();
    return s;
}

// Frames of 1/16 s, so that glide times fall on frame boundaries.
struct Director : GameFixture {
    explicit Director(bool withBot = true) : GameFixture(cameraScene(withBot), 1.0f / 16) { step(); }
    mc::CameraFollow* follow() { return get<mc::CameraFollow>("Player"); }
    eng::Object* cam() { return find("Main Camera"); }
    eng::Object* player() { return find("Player"); }
    // Rounds to the nearest whole frame: 2.5 s is 40 frames. A sixteenth is exact in binary, so
    // timers summed from such frames carry no rounding error into the "past the limit" checks.
    void seconds(float s) { step(int(s * 16 + 0.5f)); }
    Cam state() { return follow()->camEvent(); }
    // Texts of the notices now under Canvas, in child order. Each child is expected to carry its
    // Text on its own first child.
    std::vector<std::string> notices() {
        std::vector<std::string> out;
        eng::Object* c = find("Canvas");
        for (int i = 0; i < c->childCount(); ++i)
            out.push_back(c->child(i)->child(0)->GetComponent<eng::Text>()->text);
        return out;
    }
};

void expectPose(eng::Object* cam, eng::Vec3 pos, eng::Quat rot) {
    EXPECT_NEAR(glm::distance(cam->position(), pos), 0, 1e-4f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(glm::abs(glm::dot(cam->rotation(), rot)), 1, 1e-6f);
}

TEST(CameraFollow, FollowsAtTheStartOffsetWithoutTurning) {
    Director d;
    eng::Quat start = d.cam()->rotation();
    d.player()->setPosition({3, 0, 2});
    // One frame suffices: plain following has no easing.
    d.step();
    expectPose(d.cam(), eng::Vec3(3, 0, 2) + kOffset, start);
}

TEST(CameraFollow, LineLookGlidesInHoldsAndGlidesBack) {
    Director d;
    eng::Quat start = d.cam()->rotation();
    eng::Object* look = d.find("Look");
    d.follow()->LookHotDogPlace();
    d.seconds(0.5f);
    // Halfway through the one-second glide the camera is at the midpoint, (3, 9, -5.75), between
    // the follow position and Look.
    EXPECT_NEAR(glm::distance(d.cam()->position(), glm::mix(kOffset, look->position(), 0.5f)), 0, 1e-4f);
    d.seconds(0.5f);
    expectPose(d.cam(), look->position(), look->rotation());
    d.seconds(1.5f);  // 2.5 s: still holding
    EXPECT_EQ(d.state(), Cam::GoToHogLine);
    // The look ends only when its timer is past 2.5 s: frame 40 reaches exactly 2.5 and still
    // holds, frame 41 turns back. Other tests step 41 frames for this reason.
    d.step();
    EXPECT_EQ(d.state(), Cam::GoToCharacter);
    d.seconds(1.0f);
    EXPECT_EQ(d.state(), Cam::GoToCharacter);  // the glide back ends once its timer is past 1
    d.step();
    EXPECT_EQ(d.state(), Cam::CharFollow);
    expectPose(d.cam(), kOffset, start);
}

// The new look starts from wherever the camera is but inherits the time already spent gliding
// back. After 6 such frames its first frame is blended at 7/16 rather than 1/16, and it turns back
// after 41 - 6 = 35 frames.
TEST(CameraFollow, ALineLookDuringAGlideBackKeepsItsTimer) {
    struct Case {
        int glideBackFrames;  // how far the glide back had come (frames of 1/16 s)
        int holdFrames;       // frames until the line look turns back
    } cases[] = {{0, 41}, {6, 35}};
    for (auto c : cases) {
        SCOPED_TRACE(c.glideBackFrames);
        Director d;
        d.follow()->LookHotDogPlace();
        d.step(41);
        ASSERT_EQ(d.state(), Cam::GoToCharacter);
        d.step(c.glideBackFrames);
        eng::Vec3 from = d.cam()->position();
        d.follow()->LookHotDogPlace();
        d.step();
        float t = float(c.glideBackFrames + 1) / 16;
        EXPECT_NEAR(glm::distance(d.cam()->position(), glm::mix(from, d.find("Look")->position(), t)), 0,
                    1e-4f);
        // The step above already counts as the first frame. The limit of 100 keeps the loop from
        // hanging if the state never changes.
        int frames = 1;
        while (d.state() == Cam::GoToHogLine && frames < 100) {
            d.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.holdFrames);
    }
}

TEST(CameraFollow, BotLookFollowsTheBotShowsTheNoticeAndGlidesBack) {
    Director d;
    eng::Object* bot = d.find("Bot");
    // A numbered look needs no hired bot, and 5 finds the bot although the list holds just one.
    d.follow()->LookAtStuff(5);
    EXPECT_EQ(d.state(), Cam::LookAtStuff);
    d.step(11);  // the timer runs 1.5 times as fast: past 1 after 2/3 s
    // Passing the camera's own rotation makes this a check of position only. Eleven frames give 11
    // / 16 * 1.5 = 1.03, the first value past 1.
    expectPose(d.cam(), bot->position() + kOffset, d.cam()->rotation());
    for (int i = 0; i < 3; ++i) {  // it walks; the camera keeps up
        bot->translate({0.5f, 0, 0});
        d.step();
        EXPECT_NEAR(glm::distance(d.cam()->position(), bot->position() + kOffset), 0, 1e-4f);
    }
    EXPECT_TRUE(d.notices().empty());  // 0.875 s
    // Frames 15 to 17, ending at 1.0625 s; the notice has to appear within them, and only once.
    d.step(3);
    EXPECT_EQ(d.notices(), (std::vector<std::string>{"Stuff Capacity +1"}));
    // Seventeen frames have run, so this brings the total to 32, exactly 2 s; the look ends on the
    // frame after.
    d.step(32 - 17);
    EXPECT_EQ(d.state(), Cam::LookAtStuff);  // 2 s
    d.step();
    EXPECT_EQ(d.state(), Cam::GoToCharacter);
}

TEST(CameraFollow, TheGlideBackEndsAtTheWalkingCharactersFollowPosition) {
    Director d;
    d.follow()->LookHotDogPlace();
    d.step(41);
    ASSERT_EQ(d.state(), Cam::GoToCharacter);
    // Seventeen frames take the glide's timer past 1. The player moves before each of them, so a
    // target fixed when the glide began would leave the camera 4.25 units behind in x.
    for (int i = 0; i < 17; ++i) {
        d.player()->translate({0.25f, 0, 0.1f});
        d.step();
    }
    EXPECT_EQ(d.state(), Cam::CharFollow);
    EXPECT_NEAR(glm::distance(d.cam()->position(), d.player()->position() + kOffset), 0, 1e-4f);
}

TEST(CameraFollow, ALookAtABotThatDoesNotExistChangesNothing) {
    struct Case {
        const char* what;
        bool withBot;
        bool numbered;  // LookAtStuff(id) rather than the newest hired bot
    } cases[] = {{"no bot hired yet", true, false},
                 {"no bots at all", false, true},
                 {"no bots, newest", false, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        Director d(c.withBot);
        if (c.numbered)
            d.follow()->LookAtStuff(2);
        else
            d.follow()->LookAtStuff();
        EXPECT_EQ(d.state(), Cam::CharFollow);
        // Longer than the time a notice takes to appear in a successful look, so a late notice or
        // a delayed move would be caught too.
        d.seconds(2);
        expectPose(d.cam(), kOffset, d.cam()->rotation());
        EXPECT_TRUE(d.notices().empty());
    }
}

}  // namespace

// ---- the levels' framing (frameCourt): what is in play, from as near as its depth allows

namespace {

// Four pieces at the corners of a court 24 wide and 20 deep, a hidden one further back, the player between
// them, and a shop panel over the right of a wide screen.
json framedScene() {
    // The boxes are centred at y 0.5, so they stand on the floor and reach y 1, in line with
    // frameHeight and with the corners court() projects. The inset of 240 is the HUD's row, which
    // hudRow() converts to pixels.
    json s = json::parse(R"({"objects": [
      {"name": "Main Camera", "position": [0, 20, -20], "rotation": [60, 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 40, "minHorizontalFieldOfView": 24}]},
      {"name": "Player", "components": [{"type": "CameraFollow", "frameCourt": true, "frameTypes": ["BoxCollider"],
        "frameMargin": 0, "frameHeight": 1, "frameInsets": [0, 0, 0, 240], "frameAvoid": ["Shop/Panel"]}]},
      {"name": "Pieces", "children": [
        {"name": "A", "position": [-12, 0, -10], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]}]},
        {"name": "B", "position": [12, 0, -10], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]}]},
        {"name": "C", "position": [-12, 0, 10], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]}]},
        {"name": "D", "position": [12, 0, 10], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]}]},
        {"name": "Far", "active": false, "position": [0, 0, 18], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]}]}]},
      {"name": "Shop", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "active": false, "components": [{"type": "UIRect", "anchored": true, "anchor": [1, 0.5],
          "pivot": [1, 0.5], "size": [900, 1000]}]}]}
    ]})");
    return s;
}

struct Framing : GameFixture {
    Framing(int w, int h) : GameFixture(framedScene(), 1.0f / 60) {
        // Set before the first step, so that the start hooks and the first frame already see this
        // screen size.
        world().setScreenSize(w, h);
        step();
    }
    eng::Vec3 screen(eng::Vec3 p) { return world().mainCamera()->WorldToScreenPoint(p); }
    // The screen rectangle of every shown piece, its height included.
    std::pair<eng::Vec2, eng::Vec2> court() {
        // Starts inverted so that the first corner replaces both ends.
        eng::Vec2 mn(1e9f), mx(-1e9f);
        for (const char* n : {"A", "B", "C", "D", "Far"}) {
            eng::Object* o = find(std::string("Pieces/") + n);
            // Far counts only once it is active, as the framing considers only what is shown.
            if (!o->activeInHierarchy()) continue;
            // The bits of k pick the corner: k = 5 is +0.5 in x, the floor in y and +0.5 in z.
            for (int k = 0; k < 8; ++k) {
                eng::Vec3 p =
                    o->position() + eng::Vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 1 : 0, k & 4 ? 0.5f : -0.5f);
                eng::Vec2 s(screen(p));
                mn = glm::min(mn, s);
                mx = glm::max(mx, s);
            }
        }
        return {mn, mx};
    }
    // The inset is given for a shorter screen side of 1080 and scales with the real one: 240 * 390
    // / 1080 is about 87 pixels on the phone, 160 on the 1280 by 720 screen.
    float hudRow() { return 240.0f * float(std::min(world().screenWidth(), world().screenHeight())) / 1080; }
};

TEST(CameraFollowFraming, APhoneShowsTheWholeDepthBelowTheHudAndPansAcrossAfterThePlayerNeverPastTheCourt) {
    Framing f(390, 844);
    // Screen y grows upwards from 0 at the bottom, so the row under the HUD ends at the height
    // less the row.
    const float top = 844 - f.hudRow();
    for (float x : {0.0f, 11.0f, -11.0f}) {
        f.find("Player")->setPosition({x, 0, 0});
        // The camera eases towards its framing, so it gets time to settle before anything is
        // measured.
        f.run(6);
        auto [mn, mx] = f.court();
        // No floor left over above or below: the depth fills the screen under the HUD's row.
        EXPECT_NEAR(mn.y, 0, 1.5f) << "player at x " << x;
        EXPECT_NEAR(mx.y, top, 1.5f) << "player at x " << x;
        // Wider than a phone: the court's edges stay at or past the screen's.
        EXPECT_LE(mn.x, 1) << "player at x " << x;
        EXPECT_GE(mx.x, 389) << "player at x " << x;
        eng::Vec3 p = f.screen(f.find("Player")->position());
        EXPECT_GT(p.x, 0) << "player at x " << x;
        EXPECT_LT(p.x, 390) << "player at x " << x;
    }
    // The rotation is the start one throughout.
    EXPECT_NEAR(
        glm::abs(glm::dot(f.find("Main Camera")->rotation(), eng::Quat(glm::radians(eng::Vec3(60, 0, 0))))),
        1, 1e-5f);
}

TEST(CameraFollowFraming, AWideScreenShowsAllOfWhatIsShownAndEasesBackAsTheCourtGrows) {
    Framing f(1280, 720);
    f.run(1);
    auto inside = [&](const char* when) {
        auto [mn, mx] = f.court();
        EXPECT_GE(mn.x, -1) << when;
        EXPECT_LE(mx.x, 1281) << when;
        EXPECT_NEAR(mn.y, 0, 1.5f) << when;
        // The top is only bounded here, unlike on the phone: the court must fit in both
        // directions, so its depth need not reach the HUD's row.
        EXPECT_LE(mx.y, 721) << when;
    };
    inside("at the start");
    const eng::Vec3 before = f.find("Main Camera")->position();
    // Adds a piece at z 18, eight units behind the back row, so the same view can no longer hold
    // the court.
    f.find("Pieces/Far")->SetActive(true);
    f.step();
    const eng::Vec3 next = f.find("Main Camera")->position();
    f.run(8);
    const eng::Vec3 settled = f.find("Main Camera")->position();
    // Eased: one frame takes a small part of the way.
    EXPECT_GT(glm::distance(before, settled), 1);
    EXPECT_LT(glm::distance(before, next), 0.2f * glm::distance(before, settled));
    inside("once the far piece shows");
    // Movement against the viewing direction gives a negative dot product; the camera must retreat
    // by more than one unit.
    EXPECT_LT(glm::dot(settled - before, f.find("Main Camera")->forward()), -1) << "further back";
}

TEST(CameraFollowFraming, AShownShopPanelMovesThePlayerIntoTheRoomItLeaves) {
    Framing f(1280, 720);
    f.find("Player")->setPosition({6, 0, -6});
    f.run(3);
    EXPECT_GT(f.screen(f.find("Player")->position()).x, 640) << "right of the middle before the panel";
    f.find("Shop/Panel")->SetActive(true);
    f.run(4);
    auto* panel = f.get<eng::UIRect>("Shop/Panel");
    // Pixels from the screen's left edge to the panel's. With 600 of them the player belongs at
    // 400, leaving 200 to the panel.
    const float room = panel->screenMin().x;
    EXPECT_NEAR(f.screen(f.find("Player")->position()).x, room * 2 / 3, 2) << "a third of the room from it";
    f.find("Shop/Panel")->SetActive(false);
    f.run(4);
    EXPECT_GT(f.screen(f.find("Player")->position()).x, 640) << "back once the panel is gone";
}

}  // namespace
