#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include "platform/FloatingJoystick.h"

using mc::platform::FloatingJoystick;

TEST(Joystick, AppearsUnderTheThumbWithADeadZoneAndFollowsPastTheRim) {
    FloatingJoystick j;
    j.setScreen(780, 1688);
    const float r = j.radius();
    EXPECT_NEAR(r, 0.13f * 780, 0.01f);
    EXPECT_EQ(j.axes(), eng::Vec2(0)) << "idle until touched";
    j.press({300, 400});
    EXPECT_EQ(j.base(), eng::Vec2(300, 400));
    struct Case {
        eng::Vec2 offset;
        eng::Vec2 axes;
    } cases[] = {
        {{r * 0.1f, 0}, {0, 0}},      // inside the dead zone: a resting thumb
        {{r, 0}, {1, 0}},             // at the rim: full
        {{0, -r}, {0, -1}},           // down is negative
        {{r * 0.56f, 0}, {0.5f, 0}},  // halfway between dead zone and rim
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
#endif
