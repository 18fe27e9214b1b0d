/*
 * Drives the camera through its states and checks where it stands: following the player, looking
 * at the hot-dog line or at a bot, or gliding back. Director builds the scene and runs one frame
 * at the start pose, before a test moves the player or asks for a look. A look or a glide back
 * ends in the frame that takes its timer past the limit, not the one that reaches it, so several
 * tests step to the limit, check, and then take one more frame.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/presentation/CameraFollow.h"
#include "game/support/GameFixture.h"
#include "game/support/StaffScene.h"

using namespace gametest;
using Cam = mc::CameraFollow::CamEvent;

namespace {

// The player starts at the origin, so the camera's position in the scene below is also its offset.
// The two must be changed together.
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
    // objects[1] is Registry and its first component holds the bot list. The Bot object itself
    // stays in the scene.
    if (!withBot) s["objects"][1]["components"][0]["AllPlayerAIlist"] = json::array();
    return s;
}

// Frames of 1/16 s, so that glide times fall on frame boundaries.
struct Director : GameFixture {
    explicit Director(bool withBot = true) : GameFixture(cameraScene(withBot), 1.0f / 16) { step(); }
    mc::CameraFollow* follow() { return get<mc::CameraFollow>("Player"); }
    eng::Object* cam() { return find("Main Camera"); }
    eng::Object* player() { return find("Player"); }
    // Adding 0.5 rounds to the nearest frame: 1.5 s is 24 frames.
    void seconds(float s) { step(int(s * 16 + 0.5f)); }
    Cam state() { return follow()->camEvent(); }
    std::vector<std::string> notices() {
        std::vector<std::string> out;
        eng::Object* c = find("Canvas");
        for (int i = 0; i < c->childCount(); ++i)
            out.push_back(c->child(i)->child(0)->GetComponent<eng::Text>()->text);
        return out;
    }
};

// Either sign of a quaternion is the same rotation, hence the absolute value. A caller that passes
// the camera's own rotation compares the position alone.
void expectPose(eng::Object* cam, eng::Vec3 pos, eng::Quat rot) {
    EXPECT_NEAR(glm::distance(cam->position(), pos), 0, 1e-4f);
    EXPECT_NEAR(glm::abs(glm::dot(cam->rotation(), rot)), 1, 1e-6f);
}

TEST(CameraFollow, FollowsAtTheStartOffsetWithoutTurning) {
    Director d;
    eng::Quat start = d.cam()->rotation();
    d.player()->setPosition({3, 0, 2});
    d.step();
    expectPose(d.cam(), eng::Vec3(3, 0, 2) + kOffset, start);
}

TEST(CameraFollow, LineLookGlidesInHoldsAndGlidesBack) {
    Director d;
    eng::Quat start = d.cam()->rotation();
    eng::Object* look = d.find("Look");
    d.follow()->LookHotDogPlace();
    d.seconds(0.5f);
    // Half of the one-second glide from (0, 10, -8.5) to (6, 8, -3) is (3, 9, -5.75).
    EXPECT_NEAR(glm::distance(d.cam()->position(), glm::mix(kOffset, look->position(), 0.5f)), 0, 1e-4f);
    d.seconds(0.5f);
    expectPose(d.cam(), look->position(), look->rotation());
    d.seconds(1.5f);  // 2.5 s: still holding
    EXPECT_EQ(d.state(), Cam::GoToHogLine);
    d.step();
    EXPECT_EQ(d.state(), Cam::GoToCharacter);
    d.seconds(1.0f);
    EXPECT_EQ(d.state(), Cam::GoToCharacter);  // the glide back ends once its timer is past 1
    d.step();
    EXPECT_EQ(d.state(), Cam::CharFollow);
    expectPose(d.cam(), kOffset, start);
}

// Both movements use one timer, and a look begun during a glide back goes on from its value. The
// look turns back in the frame that takes the timer past 2.5 s, the 41st from zero. After 6 frames
// of gliding back 35 remain, as 6 + 35 = 41.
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
        // The new look sets out from wherever the camera is now, so the expected path is mixed
        // from this point and not from kOffset.
        eng::Vec3 from = d.cam()->position();
        d.follow()->LookHotDogPlace();
        d.step();
        float t = float(c.glideBackFrames + 1) / 16;
        EXPECT_NEAR(glm::distance(d.cam()->position(), glm::mix(from, d.find("Look")->position(), t)), 0,
                    1e-4f);
        int frames = 1;
        // The step above was frame 1. The limit of 100 ends the loop if the look does not turn
        // back.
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
    d.follow()->LookAtStuff(5);
    EXPECT_EQ(d.state(), Cam::LookAtStuff);
    d.step(11);  // the timer runs 1.5 times as fast: past 1 after 2/3 s
    expectPose(d.cam(), bot->position() + kOffset, d.cam()->rotation());
    for (int i = 0; i < 3; ++i) {  // it walks; the camera keeps up
        bot->translate({0.5f, 0, 0});
        d.step();
        EXPECT_NEAR(glm::distance(d.cam()->position(), bot->position() + kOffset), 0, 1e-4f);
    }
    EXPECT_TRUE(d.notices().empty());  // 0.875 s
    // This makes 11 + 3 + 3 = 17 frames, or 1.0625 s. The notice was still absent after 14.
    d.step(3);
    EXPECT_EQ(d.notices(), (std::vector<std::string>{"Stuff Capacity +1"}));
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
    // The 17th frame takes the glide's timer past 1. By then the player has walked to (4.25, 0,
    // 1.7), and the camera must arrive there, not at the place where the glide began.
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
        // Two seconds run well past the point, about one second in, at which a look that had
        // started would show its notice.
        d.seconds(2);
        expectPose(d.cam(), kOffset, d.cam()->rotation());
        EXPECT_TRUE(d.notices().empty());
    }
}

}  // namespace
