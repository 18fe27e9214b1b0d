// A run of hours must keep its clock true and its memory flat.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/World.h"

namespace {

TEST(LongRun, TenHoursOfFramesAtASixtiethReadTenHours) {
    eng::World w;
    // Ten hours are 36000 s at 60 frames each. The float nearest to 1/60 is slightly high, which
    // adds about 0.002 s over the run, and floats near 36000 lie about 0.004 apart; the 0.01
    // allowed below covers both.
    const std::uint64_t frames = 2'160'000;
    for (std::uint64_t f = 0; f < frames; ++f) w.step(1.0f / 60.0f);
    EXPECT_EQ(w.frameCount(), frames);
    // A float clock summed frame by frame read 36544.8 here.
    EXPECT_NEAR(w.time(), 36000.0f, 0.01f);
    EXPECT_EQ(w.deltaTime(), 1.0f / 60.0f) << "the frame time itself stays the float it always was";
}

TEST(LongRun, TheDebugLogKeepsTheLatestLinesAndCountsTheRest) {
    eng::Debug::clear();
    eng::Debug::setCapacity(3);
    // Ten lines go into three places: 0 to 6 are pushed out, which makes the 7 dropped.
    for (int i = 0; i < 10; ++i) eng::Debug::Log("line " + std::to_string(i));
    ASSERT_EQ(eng::Debug::lines().size(), 3u);
    EXPECT_EQ(eng::Debug::lines().front(), "line 7");
    EXPECT_EQ(eng::Debug::lines().back(), "line 9");
    EXPECT_EQ(eng::Debug::dropped(), 7u);

    eng::World w;
    eng::json dump = eng::dumpWorld(w);
    EXPECT_EQ(dump["log"], eng::json({"line 7", "line 8", "line 9"}));
    EXPECT_EQ(dump["logDropped"], 7);

    // Capacity, lines and count are static, so later tests in this process would inherit the 3 set
    // above.
    eng::Debug::setCapacity(eng::Debug::kDefaultCapacity);
    eng::Debug::clear();
    EXPECT_EQ(eng::Debug::dropped(), 0u) << "clearing starts the count again";
    for (std::size_t i = 0; i < eng::Debug::kDefaultCapacity + 5; ++i) eng::Debug::Log("x");
    EXPECT_EQ(eng::Debug::lines().size(), eng::Debug::kDefaultCapacity);
    EXPECT_EQ(eng::Debug::dropped(), 5u);
    eng::Debug::clear();
}

}  // namespace
