/*
 * Drives a character with joystick input in a loaded scene and checks the walking, turning and
 * animation that result, then calls the animation controller directly to see when it writes to the
 * animator. Each test builds its own scene, whose first frame has already run with the joystick at
 * rest, sets the input, steps frames of 0.05 s and reads position, flags, animator state or the
 * log. Obstacles are found by a probe that sets the speed for the next frame, so several checks
 * depend on the exact number of steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Animator.h"
#include "game/player/AnimationController.h"
#include "game/player/CharacterMover.h"
#include "game/player/CharacterStackManager.h"
#include "support/SceneFixture.h"

using mctest::SceneFixture;

namespace {

struct Walker : SceneFixture {
    Walker() : SceneFixture("walk-demo", 0.05f) { step(); }  // first frame runs the start hooks
    eng::Object* player() { return find("Player"); }
    mc::CharacterMover* mover() { return get<mc::CharacterMover>("Player"); }
    eng::Animator* animator() { return get<eng::Animator>("Player"); }
    // Heading in degrees from +z towards +x: facing +x is 90, and facing -x, which atan2 gives as
    // -90, becomes 270. Values a hair below zero stay as they are, since rounding noise at heading
    // 0 would otherwise turn into almost 360 and miss the expected 0.
    float yaw() {
        eng::Vec3 f = player()->forward();
        float y = std::atan2(f.x, f.z) * 180.0f / eng::kPi;
        return y < -0.001f ? y + 360.0f : y;
    }
};

TEST(CharacterMover, DeadZoneIsStrictlyAboveOneTenth) {
    struct Case {
        float h, v;
        bool moves;
    } cases[] = {{0.1f, 0}, {0.05f, -0.08f}, {0, -0.1f}, {0.11f, 0, true}, {0, 0.11f, true}, {-0.11f, 0.05f, true}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "joystick " << c.h << ", " << c.v);
        Walker w;
        eng::Vec3 before = w.player()->position();
        w.joy(c.h, c.v);
        w.step(10);
        EXPECT_EQ(w.mover()->isMoving(), c.moves);
        EXPECT_EQ(w.mover()->moved(), c.moves);
        EXPECT_EQ(w.animator()->state(), c.moves ? "walk" : "idle");
        eng::Vec3 moved = w.player()->position() - before;
        if (!c.moves) {
            EXPECT_FLOAT_EQ(glm::length(moved), 0.0f);
        } else {
            // 10 frames of 0.05 s at moveSpeed 4, along (h, v).
            EXPECT_NEAR(moved.x, c.h * 4 * 0.5f, 1e-4f);
            // The push scales the speed even just outside the dead zone: 0.11 covers 0.11 * 4 *
            // 0.5 = 0.22 units.
            EXPECT_NEAR(moved.z, c.v * 4 * 0.5f, 1e-4f);
            EXPECT_FLOAT_EQ(moved.y, 0.0f);
        }
    }
}

TEST(CharacterMover, FacesTheJoystickDirectionAtOnce) {
    struct Case {
        float h, v, yaw;
    } cases[] = {{0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {1, 1, 45}, {0.11f, 0, 90}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "joystick " << c.h << ", " << c.v);
        Walker w;
        w.joy(c.h, c.v);
        // A single frame must complete the turn, and a push of 0.11 turns as far as a full one.
        w.step();
        EXPECT_NEAR(w.yaw(), c.yaw, 1e-3f);
    }
}

TEST(CharacterMover, StopsAtAWallAndWalksAgainOneFrameAfterTurningAway) {
    Walker w;
    w.joy(1, 0);
    w.run(3);
    float x = w.player()->position().x;
    EXPECT_GT(x, 4.0f);
    EXPECT_LT(x, 5.5f);  // the wall's face is at 5.5
    w.step(5);
    EXPECT_FLOAT_EQ(w.player()->position().x, x);
    // Pushing into the wall is a moving frame that carries the character nowhere.
    EXPECT_TRUE(w.mover()->isMoving());
    EXPECT_FALSE(w.mover()->moved());
    EXPECT_EQ(w.animator()->state(), "walk");
    // The state follows the input, while this parameter follows the speed, which the probe has cut
    // to 0.
    EXPECT_FLOAT_EQ(w.animator()->GetFloat("MoveSpeed"), 0.0f);
    EXPECT_NEAR(w.yaw(), 90, 1e-3f);

    w.joy(-1, 0);
    w.step();  // turns away; the probe of this frame restores the speed for the next one
    EXPECT_FLOAT_EQ(w.player()->position().x, x);
    EXPECT_NEAR(w.yaw(), 270, 1e-3f);
    // Only this frame uses the restored speed: 4 * 0.05 = 0.2 units away from the wall.
    w.step();
    EXPECT_NEAR(w.player()->position().x, x - 4 * 0.05f, 1e-4f);
    EXPECT_TRUE(w.mover()->moved());
}

TEST(CharacterMover, EdgeLogsNoRHEachMovingFrameAndHolds) {
    Walker w;
    w.joy(0, -1);
    w.run(3);  // the ground ends at z = -7
    float z = w.player()->position().z;
    EXPECT_LT(z, -5.9f);
    EXPECT_GT(z, -7.0f);
    // Taken once the character is already held at the edge, so the next four frames must add
    // exactly one entry each.
    int before = mctest::countLog("NoRH");
    EXPECT_GT(before, 0);
    w.step(4);
    EXPECT_EQ(mctest::countLog("NoRH"), before + 4);
    EXPECT_FLOAT_EQ(w.player()->position().z, z);
    EXPECT_FALSE(w.mover()->moved());
    w.joy(0, 0);
    w.step(3);  // standing frames run no probe
    EXPECT_EQ(mctest::countLog("NoRH"), before + 4);
}

TEST(AnimationController, TouchesTheAnimatorOnlyOnChange) {
    Walker w;
    auto* anim = w.get<mc::AnimationController>("Player");
    // Walker's first frame already counts in both totals, so the checks below compare against
    // these values. That frame left MoveSpeed at 1, which is also what a speed of 3 gives, so the
    // two standing calls have nothing to write.
    int plays = w.animator()->playCount(), writes = w.animator()->paramWrites();
    anim->playAnim(0, 3);
    anim->playAnim(0, 3);
    EXPECT_EQ(w.animator()->playCount(), plays);  // the standing frame already played "idle"
    EXPECT_EQ(w.animator()->paramWrites(), writes);
    // The first call switches to "walk" and writes 6 / 3 = 2; the identical second call must add
    // neither a play nor a write.
    anim->playAnim(1, 6);
    anim->playAnim(1, 6);
    EXPECT_EQ(w.animator()->state(), "walk");
    EXPECT_EQ(w.animator()->playCount(), plays + 1);
    EXPECT_EQ(w.animator()->paramWrites(), writes + 1);
    EXPECT_FLOAT_EQ(w.animator()->GetFloat("MoveSpeed"), 2.0f);
    anim->playAnim(7, 6);  // any id but 0 walks; nothing changes
    EXPECT_EQ(w.animator()->playCount(), plays + 1);
}

TEST(AnimationController, FirstStandingCallSetsMoveSpeedOne) {
    Walker w;  // one standing frame has run
    EXPECT_EQ(w.animator()->state(), "idle");
    EXPECT_EQ(w.animator()->playCount(), 1);
    EXPECT_EQ(w.animator()->paramWrites(), 1);
    EXPECT_FLOAT_EQ(w.animator()->GetFloat("MoveSpeed"), 1.0f);
    EXPECT_FLOAT_EQ(w.animator()->GetLayerWeight(1), 0.0f);
}

TEST(AnimationController, CarryingLayerFollowsTheStackAtTheNextCall) {
    SceneFixture k("kitchen-demo", 0.05f);
    k.step();
    auto* stack = k.get<mc::CharacterStackManager>("Player");
    auto* animator = k.get<eng::Animator>("Player");
    ASSERT_TRUE(stack && animator);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    // Setting the field directly changes no layer weight by itself; the weight follows when the
    // next frame calls the controller.
    stack->currentStack = 1;
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);  // only the next call looks
    k.step();
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
    stack->currentStack = 0;
    k.step();
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
}

}  // namespace
