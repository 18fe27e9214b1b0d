#pragma once

namespace mc::audio {

enum class Sound { Pop = 0, Coin = 1 };

// A few short synthesized sounds played through OpenAL. Without an audio device everything is a no-op.
class Audio {
public:
    static bool init();
    static void shutdown();
    static void play(Sound s);
    static bool available();
};

}  // namespace mc::audio
