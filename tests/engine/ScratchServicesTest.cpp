/*
 * Checks that a scoped eng::ScratchServices swaps out process-wide state and then restores it. The
 * caller first gives the services a recognisable state, the inner block finds them empty and uses
 * them, and the checks after the block look for the caller's values, untouched by that use. The
 * state outlives the test, so the last lines clear it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"

namespace {

// Inside the scope the process-wide services start from nothing, with no platform hook or echo; after it
// they are the caller's again, as they were.
TEST(ScratchServices, SetsTheServicesAsideAndPutsThemBack) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time in separate directories.
    const fs::path dir = fs::temp_directory_path() / ("mc-scratch-" + std::to_string(::getpid()));
    const std::string callerPath = eng::Application::persistentDataPath();
    int vibrations = 0, syncs = 0, echoes = 0;
    eng::Haptics::setHook([&] { ++vibrations; });
    eng::Application::setFileWrittenHook([&](const std::string&) { ++syncs; });
    eng::Debug::setSink([&](const std::string&) { ++echoes; });
    eng::Debug::clear();
    eng::Debug::Log("the caller's line");
    eng::Haptics::MediumImpact();
    eng::Application::notifyFileWritten("x");
    eng::SaveStatus::reset();
    eng::SaveStatus::reportFailure("the disk is full", "write x");
    // One of each, 1 + 1 + 1. The scratch block compares against the same sum, so a callback
    // firing there would push it past 3.
    ASSERT_EQ(vibrations + syncs + echoes, 3);
    {
        eng::ScratchServices scratch(dir.string());
        EXPECT_EQ(eng::Application::persistentDataPath(), dir.string());
        EXPECT_TRUE(eng::Debug::lines().empty());
        EXPECT_EQ(eng::Haptics::pulses(), 0u);
        EXPECT_EQ(eng::Application::filesWritten(), 0u);
        EXPECT_FALSE(eng::SaveStatus::failing());
        eng::Debug::Log("the scratch run's line");
        eng::Haptics::MediumImpact();
        eng::Application::notifyFileWritten("y");
        EXPECT_EQ(vibrations + syncs + echoes, 3) << "no hook or echo runs for the scratch run";
    }
    EXPECT_EQ(eng::Application::persistentDataPath(), callerPath);
    ASSERT_EQ(eng::Debug::lines().size(), 1u);
    EXPECT_EQ(eng::Debug::lines().front(), "the caller's line");
    EXPECT_EQ(eng::Haptics::pulses(), 1u);
    EXPECT_EQ(eng::Application::filesWritten(), 1u);
    EXPECT_TRUE(eng::SaveStatus::failing());
    eng::Haptics::MediumImpact();
    EXPECT_EQ(vibrations, 2) << "the caller's hook is back";
    // The callbacks hold references to this function's local counters, so they are unhooked before
    // it returns.
    eng::Haptics::setHook(nullptr);
    eng::Application::setFileWrittenHook(nullptr);
    eng::Debug::setSink(nullptr);
    eng::Debug::clear();
    eng::SaveStatus::reset();
    eng::Application::resetCounters();
    fs::remove_all(dir);
}

}  // namespace
