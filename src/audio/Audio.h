#pragma once
#include <string_view>

namespace mc::audio {

enum class Sound { Pop = 0, Coin = 1 };

struct AudioState {
    bool device = false;
    bool soundOn = true, musicOn = true;
    float listenerGain = 1;
    int playingVoices = 0;
    bool musicPlaying = false;
    int music = -1;
};

// A few short synthesized sounds played through OpenAL. Without an audio device everything is a no-op.
class Audio {
public:
    static bool init();
    static void shutdown();
    static void play(Sound s);
    static void play(std::string_view cue, float value = 0);
    static void setMusic(int level);
    static void setSoundOn(bool on);
    static void setMusicOn(bool on);
    static void update(float dt);
    static bool available();
    static AudioState state();
};

}  // namespace mc::audio
