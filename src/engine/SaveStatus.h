#pragma once
// Whether the player's progress is reaching the disk. The save system reports each attempt; the
// front-ends show a notice and the runner prints the failures, none of them knowing how saving works.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Notices.h"

namespace eng {

class SaveStatus {
public:
    struct Failure {
        std::string reason;  // short, for the player: "the disk is full"
        std::string detail;  // for developers: the operation, the path and the system's message
        std::uint64_t count = 0;
    };

    // Returns true when this failure differs from the previous attempt's, so callers log it once.
    static bool reportFailure(const std::string& reason, const std::string& detail);
    static void reportSuccess();

    // The latest attempt failed; the record lives only in memory until a save succeeds.
    static bool failing();
    // The latest failure, still set after a later success.
    static const Failure* lastFailure();
    static std::uint64_t failures();
    // Times saving went from working (or never tried) to failing.
    static std::uint64_t episodes();
    // Each distinct failure once, in the order first seen.
    static const std::vector<Failure>& distinctFailures();
    static void reset();

    // Everything reported so far, to set aside for a scratch run and put back after it (ScratchServices).
    struct State {
        bool failing = false;
        bool haveLast = false;
        Failure last;
        std::uint64_t failures = 0, episodes = 0;
        std::vector<Failure> distinct;
    };
    static State exchangeState(State state);
};

// The on-screen notice of failing saves: shown when saving starts failing, or fails for a new reason,
// fading after a few seconds; shown again while it keeps failing, at most every `kRemindAfter` seconds.
class SaveNotice : public FadingNotice {
public:
    static constexpr float kShowFor = 4.0f;
    static constexpr float kRemindAfter = 60.0f;

    SaveNotice() : FadingNotice(kShowFor) {}
    // Real seconds, not scaled: the notice must not flash by at a time scale of 10.
    void update(float dt);

private:
    float sinceShown_ = 0;
    std::uint64_t episode_ = 0;
    std::uint64_t failuresAtShow_ = 0;
    std::string reason_;
};

}  // namespace eng
