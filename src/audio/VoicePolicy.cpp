/*
 * Keeps a fixed pool of voices and decides, for each requested start, whether it is dropped, takes
 * a free voice or replaces a playing one. A start first frees finished voices, then picks its
 * slot, then rebalances the gains. The caller supplies the clock and collects gain changes through
 * takeChanged, so times passed in must share one time base.
 */
#include "audio/VoicePolicy.h"

#include <algorithm>
#include <limits>

namespace mc::audio {

// At least one voice exists, so start always finds a slot. Minus infinity lets a cue's first start
// pass the interval test at any time.
VoicePolicy::VoicePolicy(int voices, std::vector<Limits> cues, float headroom)
    : voices_(size_t(std::max(1, voices))),
      limits_(std::move(cues)),
      lastStart_(limits_.size(), -std::numeric_limits<double>::infinity()),
      changed_(voices_.size(), false),
      headroom_(headroom) {}

VoicePolicy::Start VoicePolicy::start(int cue, float gain, float peak, float duration, double now) {
    if (cue < 0 || size_t(cue) >= limits_.size()) return {};
    const Limits& lim = limits_[size_t(cue)];
    // A little slack: frame times summed in doubles land a hair short of an interval they meet.
    if (now - lastStart_[size_t(cue)] < double(lim.minInterval) - 1e-6) return {};
    update(now);

    int own = 0, oldestOwn = -1, oldest = -1, free = -1;
    for (int v = 0; v < voiceCount(); ++v) {
        const Voice& x = voices_[size_t(v)];
        if (x.cue < 0) {
            if (free < 0) free = v;
            continue;
        }
        if (oldest < 0 || x.order < voices_[size_t(oldest)].order) oldest = v;
        if (x.cue == cue) {
            ++own;
            if (oldestOwn < 0 || x.order < voices_[size_t(oldestOwn)].order) oldestOwn = v;
        }
    }
    Start s;
    // The cue's own limit comes first: at its limit it replaces its oldest voice even while others
    // are free.
    if (own >= std::max(1, lim.maxVoices)) s = {oldestOwn, true};
    else if (free >= 0) s = {free, false};
    else s = {oldest, true};

    voices_[size_t(s.voice)] = {cue, gain, gain, peak, now + double(duration), next_++};
    changed_[size_t(s.voice)] = true;
    lastStart_[size_t(cue)] = now;
    rebalance();
    return s;
}

void VoicePolicy::update(double now) {
    for (Voice& v : voices_)
        if (v.cue >= 0 && now >= v.end - 1e-6) v.cue = -1;
}

// Start times are kept, so a cue's minimum interval still applies afterwards.
void VoicePolicy::stopAll() {
    for (Voice& v : voices_) v.cue = -1;
}

void VoicePolicy::setReserve(float share) {
    reserve_ = std::max(0.0f, share);
    rebalance();
}

void VoicePolicy::rebalance() {
    const float budget = std::max(0.0f, headroom_ - reserve_);
    float sum = 0, asked = 0;
    for (const Voice& v : voices_)
        if (v.cue >= 0) {
            sum += v.gain * v.peak;
            asked += v.base * v.peak;
        }
    if (sum <= budget) return;
    // A hair under the budget, so that rounding never leaves the sum just over it.
    const float scale = budget / asked * (1.0f - 1e-5f);
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        // Voices already lower stay there, so nothing gets louder midway.
        if (v.cue < 0 || v.gain <= v.base * scale) continue;
        v.gain = v.base * scale;
        changed_[i] = true;
    }
}

bool VoicePolicy::takeChanged(int v) {
    const bool c = changed_[size_t(v)];
    changed_[size_t(v)] = false;
    return c;
}

int VoicePolicy::playing() const {
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.cue >= 0; }));
}

int VoicePolicy::playing(int cue) const {
    return int(std::count_if(voices_.begin(), voices_.end(), [cue](const Voice& v) { return v.cue == cue; }));
}

float VoicePolicy::load() const {
    float sum = reserve_;
    for (const Voice& v : voices_)
        if (v.cue >= 0) sum += v.gain * v.peak;
    return sum;
}

}  // namespace mc::audio
