#pragma once

#include <string_view>

namespace mc::audio {

struct AudioState {
    bool device = false;
    bool soundOn = true, musicOn = true;
    float listenerGain = 1;
    int playingVoices = 0;
    bool musicPlaying = false;
    int music = -1;  // the loop asked for, -1 for none
};

// The game's sound: synthesized cues and a music loop per level through OpenAL (Emscripten's OpenAL
// over WebAudio in the browser). Without an audio device every call is a no-op, and the switches and
// the music asked for are still remembered.
class Audio {
public:
    // The listener's gain while anything may sound. The voices' headroom is counted on the mono sum; a
    // centred mono source reaches each of two speakers at 1/sqrt(2) of it, so the mix is lifted by that
    // much again (a first minute of play peaked at 0.31, the music 33 dB below full scale, without it).
    static constexpr float kMasterGain = 1.41f;
    static bool init();
    static void shutdown();
    static bool available();

    // Cues by name ("pickup", "money", ...); unknown names are ignored. `value` is the cue's own number:
    // the items on the stack for "pickup", the tick's index in its run for "money".
    static void play(std::string_view cue, float value = 0);
    // -1 stops the music; a level index past the loops there are wraps onto them.
    static void setMusic(int level);
    static void setSoundOn(bool on);
    static void setMusicOn(bool on);
    // Once per drawn frame: music fades and the clock that frees finished voices and spaces repeats.
    static void update(float dt);
    static AudioState state();

    // Tests only: a device that renders into memory instead of a speaker (OpenAL Soft's loopback).
    // False where the extension is missing.
    static bool initLoopback(int rate);
    // Interleaved stereo floats, 2 x `frames` of them.
    static void renderLoopback(float* out, int frames);
};

}  // namespace mc::audio
