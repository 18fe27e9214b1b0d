/*
 * Keeps one shared latest notice and a running count; a banner polls the count and restarts its
 * own fade when it differs.
 */
#include "engine/Notices.h"

#include <utility>

namespace eng {
namespace {
Notices::State& noticeState() {
    static Notices::State s;
    return s;
}
}  // namespace

void Notices::post(const std::string& text) {
    noticeState().latest = text;
    ++noticeState().posted;
}
const std::string& Notices::latest() { return noticeState().latest; }
std::uint64_t Notices::posted() { return noticeState().posted; }
void Notices::reset() { noticeState() = State{}; }
Notices::State Notices::exchangeState(State s) {
    // After the swap the parameter holds the previous state.
    std::swap(noticeState(), s);
    return s;
}

void FadingNotice::show(std::string text) {
    text_ = std::move(text);
    age_ = 0;
}

float FadingNotice::alpha() const {
    if (text_.empty() || age_ >= showFor_ + kFadeFor) return 0;
    if (age_ <= showFor_) return 1;
    // With showFor_ at 5, age 5.25 gives 0.75.
    return 1 - (age_ - showFor_) / kFadeFor;
}

void NoticeBanner::update(float dt) {
    age(dt);
    // Tests inequality, so a count set back by reset() also gets through, and the empty text
    // blanks the banner.
    if (Notices::posted() == seen_) return;
    seen_ = Notices::posted();
    show(Notices::latest());
}

}  // namespace eng
