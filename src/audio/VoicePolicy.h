#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mc::audio {

// Which source a new sound takes and how loud every playing sound is, without OpenAL. The sum of
// gain x peak over everything that sounds (the music's share included) never passes the headroom, so
// the mix cannot clip however many cues land in one frame: when a start would pass it, every playing
// effect and the new one are brought to the same fraction of the gain they asked for, so the sounds of
// one burst stay balanced. A gain only ever goes down while its sound plays; a start after the burst has
// faded gets its full gain again.
class VoicePolicy {
public:
    struct Limits {
        int maxVoices = 1;
        float minInterval = 0;
    };
    struct Voice {
        int cue = -1;  // -1: free
        float base = 0;  // the gain asked for
        float gain = 0, peak = 0;
        double end = 0;
        std::uint64_t order = 0;  // start order, for stealing the oldest
    };
    struct Start {
        int voice = -1;  // -1: dropped (rate limit)
        bool stolen = false;
    };

    VoicePolicy(int voices, std::vector<Limits> cues, float headroom = 0.9f);

    // `duration` in seconds as heard (the buffer's length over its pitch).
    Start start(int cue, float gain, float peak, float duration, double now);
    void update(double now);  // frees the voices that have finished
    void stopAll();
    // The music's gain x peak, kept aside from the effects' budget.
    void setReserve(float share);

    int voiceCount() const { return int(voices_.size()); }
    const Voice& voice(int v) const { return voices_[std::size_t(v)]; }
    // True once for each voice whose gain changed since the last call: those are the sources to update.
    bool takeChanged(int v);
    int playing() const;
    int playing(int cue) const;
    float load() const;  // sum of gain x peak of the effects, plus the reserve
    float headroom() const { return headroom_; }

private:
    void rebalance();

    std::vector<Voice> voices_;
    std::vector<Limits> limits_;
    std::vector<double> lastStart_;
    std::vector<bool> changed_;
    float headroom_, reserve_ = 0;
    std::uint64_t next_ = 1;
};

}  // namespace mc::audio
