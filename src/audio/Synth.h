#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace mc::audio {

// Every sound is made by the game at start: mono floats at this rate, converted once for OpenAL.
constexpr int kSynthRate = 32000;
// Each buffer is scaled to this peak, so a cue's loudness is its gain alone and the mixer can add peaks.
constexpr float kPeak = 0.8f;

struct Pcm {
    std::vector<float> samples;
    float peak = 0;
    float seconds(int rate = kSynthRate) const { return float(samples.size()) / float(rate); }
};

struct Cue {
    std::string_view name;
    Pcm (*synth)(int variant, int rate);
    float gain;        // before the headroom rule
    int maxVoices;     // of this cue at once; a further start replaces its oldest
    float minInterval; // seconds between two starts; starts closer than that are dropped
    int variants;      // buffers taken in turn
    float (*pitch)(float value);
};

std::span<const Cue> cues();
int findCue(std::string_view name);  // -1 when unknown

struct MusicLoop {
    Pcm pcm;
    float bpm = 120;
    int bars = 8;
    int beatsPerBar = 4;
};

constexpr int kMusicLoops = 2;
// `loop` in [0, kMusicLoops). The last sample runs on into the first: play it with AL_LOOPING.
MusicLoop synthMusic(int loop, int rate = kSynthRate);

}  // namespace mc::audio
