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

// A line of the banner: shown at full strength for a while, then fading out.
class FadingNotice {
public:
    static constexpr float kFadeFor = 1.0f;

    // The latest text; draw it while alpha() is above 0.
    const std::string& text() const { return text_; }
    // 1 while shown, falling to 0 over the fade.
    float alpha() const;

protected:
    explicit FadingNotice(float showFor) : showFor_(showFor) {}
    void show(std::string text);
    void age(float dt) { age_ += dt; }

private:
    float showFor_;
    std::string text_;
    float age_ = 0;
};

// The banner's share of notices: the newest is shown for a few seconds, then fades.
class NoticeBanner : public FadingNotice {
public:
    static constexpr float kShowFor = 5.0f;

    NoticeBanner() : FadingNotice(kShowFor) {}
    // Real seconds, like the save notice.
    void update(float dt);

private:
    std::uint64_t seen_ = 0;
};

}  // namespace eng
