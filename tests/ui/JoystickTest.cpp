#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include "ui/FloatingJoystick.h"

using mc::platform::FloatingJoystick;

TEST(Joystick, AppearsUnderTheThumbWithADeadZoneAndFollowsPastTheRim) {
    FloatingJoystick j;
    j.setScreen(780, 1688);
    const float r = j.radius();
    EXPECT_NEAR(r, FloatingJoystick::kRadiusShare * 780, 0.01f);
    EXPECT_EQ(j.axes(), eng::Vec2(0)) << "idle until touched";
    j.press({300, 400});
    EXPECT_EQ(j.base(), eng::Vec2(300, 400));
    struct Case {
        eng::Vec2 offset;
        eng::Vec2 axes;
    } cases[] = {
        {{r * 0.08f, 0}, {0, 0}},  // inside the dead zone: a resting thumb
        {{r * 0.5f, 0}, {1, 0}},   // half the travel: already full
        {{r, 0}, {1, 0}},          // at the rim: full
        {{0, -r}, {0, -1}},        // down is negative
        {{r * 0.3f, 0}, {0.75f, 0}},
    };
    for (auto& c : cases) {
        j.move(j.base() + c.offset);
        EXPECT_NEAR(j.axes().x, c.axes.x, 1e-3f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(j.axes().y, c.axes.y, 1e-3f) << c.offset.x << "," << c.offset.y;
    }
    // Far past the rim the base is dragged along, so turning back responds at once.
    j.move({300 + 5 * r, 400});
    EXPECT_NEAR(glm::length(j.knob() - j.base()), r, 1e-3f);
    EXPECT_NEAR(j.axes().x, 1, 1e-3f);
    j.move(j.base() - eng::Vec2(r, 0));
    EXPECT_NEAR(j.axes().x, -1, 1e-3f);
    j.release();
    EXPECT_EQ(j.axes(), eng::Vec2(0));
}

// The complaint that shaped it: a 60-pixel drag in a 720p window walked at 59 %. The same share of the
// screen must walk at full speed in a window and on a phone, and speed never drops as the drag grows.
TEST(Joystick, AShortDragWalksAtFullSpeedOnEveryScreen) {
    struct Screen {
        int w, h;
    } screens[] = {{1280, 720}, {780, 1688}, {1920, 1080}, {390, 844}, {2560, 1440}};
    for (auto s : screens) {
        FloatingJoystick j;
        j.setScreen(s.w, s.h);
        const float shorter = float(std::min(s.w, s.h));
        j.press({100, 100});
        j.move({100 + 60.0f * shorter / 720.0f, 100});
        EXPECT_NEAR(glm::length(j.axes()), 1, 1e-4f) << s.w << "x" << s.h;
        j.move({100 + 0.005f * shorter, 100});
        EXPECT_EQ(glm::length(j.axes()), 0) << "a wobble of half a percent of the screen stays still";
        float last = 0;
        for (float share = 0; share <= 1.01f; share += 0.01f) {
            float v = FloatingJoystick::response(share);
            EXPECT_GE(v, last) << share;
            EXPECT_LE(v, 1);
            last = v;
        }
    }
}
#endif
