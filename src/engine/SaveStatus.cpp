/*
 * Keeps one program-wide record of save attempts and turns it into an on-screen notice.
 * reportFailure and reportSuccess change the record, and SaveNotice::update polls it, comparing
 * its counters and reason with those it last showed.
 */
#include "engine/SaveStatus.h"

#include <algorithm>

namespace eng {
namespace {
using State = SaveStatus::State;
State& state() {
    static State s;
    return s;
}
}  // namespace

// Failures are told apart by detail, not reason. Details A, A, B, A in a row return true, false,
// true, true and count as one episode; a success in between makes the same detail new again.
bool SaveStatus::reportFailure(const std::string& reason, const std::string& detail) {
    State& s = state();
    const bool repeat = s.failing && s.last.detail == detail;
    if (!s.failing) ++s.episodes;
    s.failing = true;
    ++s.failures;
    auto it = std::find_if(s.distinct.begin(), s.distinct.end(),
                           [&](const Failure& f) { return f.detail == detail; });
    // A failure that never clears must not grow the list without bound.
    if (it == s.distinct.end() && s.distinct.size() < 32)
        it = s.distinct.insert(s.distinct.end(), {reason, detail, 0});
    if (it != s.distinct.end()) ++it->count;
    // Once 32 distinct failures are held, a new one is still the latest but has count 1.
    s.last = {reason, detail, it != s.distinct.end() ? it->count : 1};
    s.haveLast = true;
    return !repeat;
}

void SaveStatus::reportSuccess() { state().failing = false; }
bool SaveStatus::failing() { return state().failing; }
const SaveStatus::Failure* SaveStatus::lastFailure() { return state().haveLast ? &state().last : nullptr; }
std::uint64_t SaveStatus::failures() { return state().failures; }
std::uint64_t SaveStatus::episodes() { return state().episodes; }
const std::vector<SaveStatus::Failure>& SaveStatus::distinctFailures() { return state().distinct; }
void SaveStatus::reset() { state() = State{}; }
// After the swap the parameter holds the old record, which is handed back to the caller.
SaveStatus::State SaveStatus::exchangeState(State s) {
    std::swap(state(), s);
    return s;
}

void SaveNotice::update(float dt) {
    // Runs before the early returns, so a notice keeps ageing after saving recovers.
    age(dt);
    sinceShown_ += dt;
    const SaveStatus::Failure* f = SaveStatus::lastFailure();
    if (!SaveStatus::failing() || !f) return;
    // A failure after a success is a new episode and shows at once, even for the same reason.
    const bool fresh = SaveStatus::episodes() != episode_ || f->reason != reason_;
    // A reminder only for saves that failed since the last showing, not for a game that stopped saving.
    const bool remind = sinceShown_ >= kRemindAfter && SaveStatus::failures() != failuresAtShow_;
    if (!fresh && !remind) return;
    episode_ = SaveStatus::episodes();
    reason_ = f->reason;
    failuresAtShow_ = SaveStatus::failures();
    show("Progress not saved: " + f->reason);
    sinceShown_ = 0;
}

}  // namespace eng
