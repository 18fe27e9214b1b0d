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
    std::swap(noticeState(), s);
    return s;
}

void NoticeBanner::update(float dt) {
    age_ += dt;
    if (Notices::posted() == seen_) return;
    seen_ = Notices::posted();
    text_ = Notices::latest();
    age_ = 0;
}

float NoticeBanner::alpha() const {
    if (text_.empty() || age_ >= kShowFor + kFadeFor) return 0;
    if (age_ <= kShowFor) return 1;
    return 1 - (age_ - kShowFor) / kFadeFor;
}

}  // namespace eng
