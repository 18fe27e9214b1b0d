#include <gtest/gtest.h>

#include <set>

#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace {

TEST(Random, IntegerRangeExcludesItsTopAndCoversEveryValue) {
    struct Case {
        int min, max;
    } cases[] = {{0, 1}, {0, 6}, {-3, 3}, {10, 13}, {-2147483647, -2147483640}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        eng::Random r(7);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(int(seen.size()), c.max - c.min);
    }
    eng::Random r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, RealRangeStaysInsideAndASeedReplays) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    float lo = 1, hi = 0;
    for (int i = 0; i < 1000; ++i) {
        float x = a.Range(-2.0f, 3.0f);
        EXPECT_EQ(x, b.Range(-2.0f, 3.0f));
        if (x != c.Range(-2.0f, 3.0f)) differs = true;
        ASSERT_GE(x, -2.0f);
        ASSERT_LE(x, 3.0f);
        float v = a.value();
        b.value();
        c.value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_TRUE(differs);
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST(AnimationCurve, HermiteKeysClampOutsideAndFollowTheirTangents) {
    eng::AnimationCurve linear;
    linear.keys = {{0, 0}, {2, 4}};
    linear.autoTangents({false, false});
    struct Case {
        float t, v;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {2, 4}, {9, 4}};
    for (auto c : cases) EXPECT_NEAR(linear.Evaluate(c.t), c.v, 1e-5f) << "t = " << c.t;

    // Flat tangents ease in and out: a smoothstep between the keys.
    eng::AnimationCurve ease;
    ease.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-5f);
    EXPECT_EQ(eng::AnimationCurve{}.Evaluate(3), 0);
}

TEST(Rotation, EulerAnglesRoundTripAndLookRotationFaces) {
    const eng::Vec3 angles[] = {{0, 0, 0},     {0, 90, 0},    {30, 45, 0},
                                {10, 200, 30}, {80, 10, 350}, {0, 270, 0}};
    for (auto a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        eng::Quat q = eng::eulerToQuat(a);
        eng::Vec3 back = eng::quatToEuler(q);
        eng::Quat again = eng::eulerToQuat(back);
        EXPECT_LT(glm::degrees(glm::angle(glm::normalize(glm::inverse(q) * again))), 0.01f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    const eng::Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {0, -1, 0.001f}, {0, 1, 0}};
    for (auto d : dirs) {
        eng::Quat q = eng::lookRotation(d);
        eng::Vec3 f = q * eng::kForward;
        EXPECT_LT(glm::length(f - glm::normalize(d)), 1e-4f);
        EXPECT_GE((q * eng::kUp).y, -1e-4f);  // stays upright where it can
    }
    eng::Quat a = eng::eulerToQuat({0, 0, 0}), b = eng::eulerToQuat({0, 90, 0});
    EXPECT_NEAR(eng::quatToEuler(eng::slerpClamped(a, b, 0.5f)).y, 45, 1e-3f);
    EXPECT_NEAR(eng::quatToEuler(eng::slerpClamped(a, b, 2.0f)).y, 90, 1e-3f);
}

}  // namespace
