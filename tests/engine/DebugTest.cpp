#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Limits.h"

namespace {

// A line logged every frame of a long session must not fill memory: the log keeps its limit and says it
// is full, while the echo still hears every line.
TEST(Debug, TheLogKeepsItsLimitAndSaysWhenItIsFull) {
    eng::Debug::clear();
    size_t echoed = 0;
    eng::Debug::setSink([&](const std::string&) { ++echoed; });
    const size_t n = eng::limits::kMaxDebugLogLines + 10;
    for (size_t i = 0; i < n; ++i) eng::Debug::Log("NoRH");
    eng::Debug::setSink(nullptr);
    EXPECT_EQ(echoed, n);
    ASSERT_EQ(eng::Debug::lines().size(), eng::limits::kMaxDebugLogLines + 1);
    EXPECT_EQ(eng::Debug::lines().back(), "Debug log full: later lines are not kept (at most 100000)");
    eng::Debug::clear();
    eng::Debug::Log("again");
    EXPECT_EQ(eng::Debug::lines().size(), 1u);
    eng::Debug::clear();
}

}  // namespace
