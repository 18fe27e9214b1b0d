/*
 * Checks the engine's random numbers, animation curves, rotations and its own trigonometric
 * functions, each by calling it and comparing the result with a known value or with the C library
 * or glm. Expected values are either worked out by hand or computed beside the engine's own for
 * the same input. Tolerances differ on purpose: exact equality or equal bits where results must be
 * reproducible, a count of neighbouring floats for accuracy, and a small absolute error where
 * rounding adds up. The tests share no state, and the random ones use fixed seeds, so a failure
 * repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "engine/Curve.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace {

TEST(Random, IntegerRangeExcludesItsTopAndCoversEveryValue) {
    // The top is excluded, so {10, 13} may give 10, 11 and 12, three values. The last case sits at
    // the bottom of the int range.
    struct Case {
        int min, max;
    } cases[] = {{0, 1}, {0, 6}, {-3, 3}, {10, 13}, {-2147483647, -2147483640}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        eng::Random r(7);
        std::set<int> seen;
        // With at most 7 values in a range, 2000 draws leave practically no chance of missing one,
        // so the count below can be exact.
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(int(seen.size()), c.max - c.min);
    }
    eng::Random r(1);
    // An empty range, or one whose top lies below its bottom, gives the minimum.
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
        // Unlike the integer range, the real one may return its top.
        ASSERT_LE(x, 3.0f);
        float v = a.value();
        // These results are dropped, but the draws keep b and c level with a. Without them the
        // next round would compare numbers from different places in the sequences.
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
    // The line climbs 2 per unit of time, so 0.5 gives 1. Before the first key and after the last
    // the end values hold: -1 gives 0 and 9 gives 4.
    for (auto c : cases) EXPECT_NEAR(linear.Evaluate(c.t), c.v, 1e-5f) << "t = " << c.t;

    // Flat tangents ease in and out: a smoothstep between the keys.
    eng::AnimationCurve ease;
    ease.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5f);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625. The midpoint alone would not tell this
    // curve from a straight line, which also passes through 0.5.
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
        // Different angle triples can describe one rotation, so the test measures the turn left
        // between the two quaternions instead of comparing a with back.
        EXPECT_LT(glm::degrees(glm::angle(glm::normalize(glm::inverse(q) * again))), 0.01f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    // Not all of these have unit length, hence the normalize below. The last two point almost or
    // exactly along the vertical, where an up direction is hardest to settle.
    const eng::Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {0, -1, 0.001f}, {0, 1, 0}};
    for (auto d : dirs) {
        eng::Quat q = eng::lookRotation(d);
        eng::Vec3 f = q * eng::kForward;
        EXPECT_LT(glm::length(f - glm::normalize(d)), 1e-4f);
        EXPECT_GE((q * eng::kUp).y, -1e-4f);  // stays upright where it can
    }
    eng::Quat a = eng::eulerToQuat({0, 0, 0}), b = eng::eulerToQuat({0, 90, 0});
    EXPECT_NEAR(eng::quatToEuler(eng::slerpClamped(a, b, 0.5f)).y, 45, 1e-3f);
    // A fraction of 2 is held at 1, so the turn stops at 90 degrees and does not run on to 180.
    EXPECT_NEAR(eng::quatToEuler(eng::slerpClamped(a, b, 2.0f)).y, 90, 1e-3f);
}

// Distance in floats between two finite floats of the same sign.
int ulps(float a, float b) {
    // Read as integers, the bits of same-signed floats are ordered by magnitude, and neighbours
    // differ by 1: 1.0f is 0x3f800000 and the next float 0x3f800001.
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return std::abs(ia - ib);
}

// The engine's own functions against the C library's double ones rounded to float: within one float of
// the exact value, and nearly always on it. Their point is to be the same on every build; this checks
// that they are also right.
TEST(DeterministicMath, MatchesTheLibraryToTheLastFloatOrOne) {
    struct Case {
        const char* name;
        float lo, hi;
        float (*ours)(float);
        double (*exact)(double);
    } cases[] = {
        {"sin", -20, 20, eng::sin, [](double x) { return std::sin(x); }},
        {"cos", -20, 20, eng::cos, [](double x) { return std::cos(x); }},
        {"sin far out", 1e3f, 1e5f, eng::sin, [](double x) { return std::sin(x); }},
        {"tan", -1.5f, 1.5f, eng::tan, [](double x) { return std::tan(x); }},
        {"atan", -50, 50, eng::atan, [](double x) { return std::atan(x); }},
        {"asin", -1, 1, eng::asin, [](double x) { return std::asin(x); }},
        {"acos", -1, 1, eng::acos, [](double x) { return std::acos(x); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 20001;
        int off = 0;
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 makes the last sample land on hi, so asin and acos are tried at
            // both -1 and 1.
            float x = c.lo + (c.hi - c.lo) * float(i) / float(n - 1);
            float want = float(c.exact(x)), got = c.ours(x);
            // Around zero floats lie so densely that a harmless error spans a huge number of them,
            // so an absolute bound takes over. The sine range meets this at its middle sample, x =
            // 0.
            if (std::fabs(want) < 1e-30f) {
                ASSERT_LT(std::fabs(got), 1e-6f) << x;
                continue;
            }
            ASSERT_LE(ulps(got, want), 1) << "x = " << x << ": " << got << " against " << want;
            off += got != want;
        }
        // Integer division makes the limit 20, so at most 19 of the 20001 samples may miss the
        // rounded library value.
        EXPECT_LT(off, n / 1000) << "one float off too often";
    }
    for (int i = 0; i < 20000; ++i) {
        float y = std::sin(float(i) * 0.37f) * 3, x = std::cos(float(i) * 0.23f) * 2;
        ASSERT_LE(ulps(eng::atan2(y, x), float(std::atan2(double(y), double(x)))), 1) << y << ", " << x;
    }
}

TEST(DeterministicMath, ExactAtTheCornersAndLikeTheLibraryAtTheEdges) {
    const float pi = float(3.14159265358979323846), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(eng::sin(0), 0);
    EXPECT_EQ(eng::cos(0), 1);
    EXPECT_EQ(eng::sin(pi / 2), 1);
    EXPECT_EQ(eng::asin(1), pi / 2);
    EXPECT_EQ(eng::acos(-1), pi);
    EXPECT_EQ(eng::acos(1), 0);
    EXPECT_EQ(eng::atan(inf), pi / 2);
    struct Case {
        float y, x, want;
    } cases[] = {{0, 1, 0},      {1, 0, pi / 2},        {-1, 0, -pi / 2},   {0, -1, pi},   {-0.0f, -1, -pi},
                 {1, 1, pi / 4}, {-1, -1, -3 * pi / 4}, {inf, inf, pi / 4}, {1, -inf, pi}, {-1, inf, -0.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "atan2(" << c.y << ", " << c.x << ")");
        float got = eng::atan2(c.y, c.x);
        EXPECT_EQ(got, c.want);
        // Zero and minus zero compare equal, so the sign needs its own check, as for atan2(-1,
        // inf), which must be -0.
        EXPECT_EQ(std::signbit(got), std::signbit(c.want));
        EXPECT_EQ(got, std::atan2(c.y, c.x)) << "as the C library";
    }
    EXPECT_TRUE(std::isnan(eng::sin(inf)));
    EXPECT_TRUE(std::isnan(eng::asin(1.5f)));
    EXPECT_TRUE(std::isnan(eng::atan2(std::nanf(""), 1)));
}

TEST(DeterministicMath, SinCosGivesTheSameBitsAsSinAndCos) {
    // Every quadrant, both signs, zeros, the far range that is reduced by fmod first, and what is not finite.
    std::vector<float> xs{0.0f,         -0.0f, 1e-30f, 1e7f, -3e8f, std::numeric_limits<float>::infinity(),
                          std::nanf("")};
    for (int i = -4000; i <= 4000; ++i) xs.push_back(float(i) * 0.0123f);
    for (float x : xs) {
        // No sine or cosine is 7, so an output that sinCos leaves unwritten fails.
        float s = 7, c = 7, ws = eng::sin(x), wc = eng::cos(x);
        eng::sinCos(x, s, c);
        // Comparing bytes tells 0 from -0 and lets a NaN match itself; == would do neither.
        ASSERT_EQ(std::memcmp(&s, &ws, sizeof s), 0) << x;
        ASSERT_EQ(std::memcmp(&c, &wc, sizeof c), 0) << x;
    }
}

TEST(DeterministicMath, QuaternionAndProjectionHelpersAgreeWithGlm) {
    const eng::Vec3 axis = glm::normalize(eng::Vec3(0.3f, 1, -0.2f));
    for (float a : {0.0f, 0.1f, 1.0f, 2.5f, -3.0f, 6.2f}) {
        eng::Quat ours = eng::angleAxis(a, axis), theirs = glm::angleAxis(a, axis);
        EXPECT_LT(glm::length(
                      glm::vec4(ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z, ours.w - theirs.w)),
                  1e-6f);
        EXPECT_NEAR(eng::angle(ours), glm::angle(theirs), 2e-6f);
    }
    eng::Quat p = eng::eulerToQuat({10, 20, 30}), q = eng::eulerToQuat({-40, 170, 5});
    // -q is the same rotation as q, with the opposite sign, so the blend has to choose the shorter
    // way. Going from p to p leaves no angle, where the usual formula would divide by zero.
    for (eng::Quat b : {q, -q, p}) {
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            eng::Quat ours = eng::slerp(p, b, t), theirs = glm::slerp(p, b, t);
            EXPECT_NEAR(glm::dot(ours, theirs), 1, 1e-6f) << t;
        }
    }
    eng::Mat4 ours = eng::perspective(1.1f, 0.6f, 0.3f, 200),
              theirs = glm::perspective(1.1f, 0.6f, 0.3f, 200.0f);
    // The bound grows with the entry: 1e-5 for a zero, 2e-5 for a 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(ours[c][r], theirs[c][r], 1e-5f * (1 + std::fabs(theirs[c][r])));
}

}  // namespace
