#pragma once
// Notices for the player that no scene draws itself, such as a level that would not open: the game posts
// them, the front-ends show the newest in the banner, and tests read them back.

#include <cstdint>
#include <string>

namespace eng {

class Notices {
public:
    static void post(const std::string& text);
    // The newest notice; empty before the first.
    static const std::string& latest();
    // Notices posted so far: a front-end shows one when this moves.
    static std::uint64_t posted();
    static void reset();

    // Everything posted so far, to set aside for a scratch run and put back after it (ScratchServices).
    struct State {
        std::string latest;
        std::uint64_t posted = 0;
    };
    static State exchangeState(State state);
};

// The banner's share of notices: the newest is shown for a few seconds, then fades.
class NoticeBanner {
public:
    static constexpr float kShowFor = 5.0f;
    static constexpr float kFadeFor = 1.0f;

    // Real seconds, like the save notice.
    void update(float dt);
    const std::string& text() const { return text_; }
    float alpha() const;

private:
    std::string text_;
    float age_ = 0;
    std::uint64_t seen_ = 0;
};

}  // namespace eng
