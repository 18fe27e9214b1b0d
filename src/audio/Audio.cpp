#include "audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mc::audio {

namespace {
struct State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffers[2] = {0, 0};
    ALuint sources[6] = {0};
    int next = 0;
    bool ok = false;
};
State& st() {
    static State s;
    return s;
}

constexpr int kRate = 22050;

std::vector<std::int16_t> synth(Sound s) {
    const float seconds = s == Sound::Pop ? 0.09f : 0.16f;
    std::vector<std::int16_t> out(size_t(seconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate, u = t / seconds;
        float f = s == Sound::Pop ? 700 + 900 * u : (u < 0.35f ? 1320.0f : 1760.0f);
        phase += 2 * 3.14159265 * f / kRate;
        float env = (1 - u) * (1 - u) * std::fmin(1.0f, t * 400);
        out[i] = std::int16_t(std::sin(phase) * env * 9000);
    }
    return out;
}
}  // namespace

namespace {
// Servers and CI machines have no sound at all; asking OpenAL there only fills the terminal with errors.
bool soundLikely() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        return std::filesystem::exists(std::string(run) + "/pulse/native", ec) ||
               std::filesystem::exists(std::string(run) + "/pipewire-0", ec);
    return false;
#endif
}
}  // namespace

bool Audio::init() {
    State& s = st();
    if (s.ok) return true;
    if (!soundLikely()) return false;
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return false;
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        shutdown();
        return false;
    }
    alGenBuffers(2, s.buffers);
    for (int i = 0; i < 2; ++i) {
        auto pcm = synth(Sound(i));
        alBufferData(s.buffers[i], AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * 2), kRate);
    }
    alGenSources(6, s.sources);
    for (ALuint src : s.sources) alSourcef(src, AL_GAIN, 0.5f);
    s.ok = alGetError() == AL_NO_ERROR;
    return s.ok;
}

void Audio::shutdown() {
    State& s = st();
    if (s.ok) {
        alDeleteSources(6, s.sources);
        alDeleteBuffers(2, s.buffers);
    }
    alcMakeContextCurrent(nullptr);
    if (s.context) alcDestroyContext(s.context);
    if (s.device) alcCloseDevice(s.device);
    s = State{};
}

void Audio::play(Sound snd) {
    State& s = st();
    if (!s.ok) return;
    ALuint src = s.sources[s.next];
    s.next = (s.next + 1) % 6;
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, ALint(s.buffers[int(snd)]));
    alSourcef(src, AL_PITCH, 0.94f + 0.12f * float(s.next) / 6.0f);
    alSourcePlay(src);
}

bool Audio::available() { return st().ok; }

void Audio::play(std::string_view cue, float) {
    if (cue == "pickup" || cue == "serve") play(Sound::Pop);
    if (cue == "money" || cue == "unlock" || cue == "upgrade") play(Sound::Coin);
}
void Audio::setMusic(int) {}
void Audio::setSoundOn(bool) {}
void Audio::setMusicOn(bool) {}
void Audio::update(float) {}
AudioState Audio::state() { return AudioState{st().ok}; }

}  // namespace mc::audio
