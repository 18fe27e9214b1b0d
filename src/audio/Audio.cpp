/*
 * Plays short cues and crossfaded music through OpenAL, with one State that the static calls
 * share. setUp synthesizes the cue variants and music loops into buffers once, after which play
 * asks the VoicePolicy for a voice, loads a buffer into that source and starts it. update has to
 * run regularly: it moves the clock the policy works by and steps the fades of the two music
 * slots. retargetMusic chooses between those slots, and applyReserve tells the policy how much
 * level the music takes. Without a device the setters just store their values, and shutdown
 * carries these over to the next init.
 */
#include "audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/Synth.h"
#include "audio/VoicePolicy.h"

#if MC_HAVE_OPENAL
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif
#endif

namespace mc::audio {

namespace {

constexpr int kVoices = 24;
constexpr float kMusicGain = 0.3f;  // under the effects, which sit around 0.5
constexpr float kFadeSeconds = 0.5f;
// A voice is held a little past its buffer, so the policy never hands out a source still sounding.
constexpr float kTailSeconds = 0.03f;

#if MC_HAVE_OPENAL
// One of two sources the music fades between. loop is -1 while the slot is idle; gain and target
// run from 0 to 1 and are scaled by kMusicGain on their way to OpenAL.
struct MusicSlot {
    ALuint source = 0;
    int loop = -1;
    float gain = 0, target = 0;
};
#endif

struct State {
    // Settings, kept across shutdown: the menu may set them before there is a device.
    bool soundOn = true, musicOn = true;
    int music = -1;

    bool ok = false;
    double now = 0;
    std::optional<VoicePolicy> policy;
    // Per cue: cueFirst is the index of its first buffer, turn the variant to play next. With one
    // buffer for each of the eleven cues before it, step's two variants take buffers 11 and 12.
    std::vector<int> cueFirst, turn;
    std::vector<float> bufSeconds, bufPeak;
#if MC_HAVE_OPENAL
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> buffers;
    ALuint musicBuffers[kMusicLoops] = {};
    ALuint sources[kVoices] = {};
    MusicSlot slots[2];
    int current = 0;
#ifndef __EMSCRIPTEN__
    LPALCRENDERSAMPLESSOFT render = nullptr;
#endif
#endif
};

State& st() {
    static State s;
    return s;
}

int wrapLoop(int level) { return level < 0 ? -1 : level % kMusicLoops; }

// Zero needs both switches off, since effects and music share one listener. With one of them off,
// its sources are stopped or paused instead.
float listenerGain(const State& s) { return s.soundOn || s.musicOn ? Audio::kMasterGain : 0.0f; }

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

#if MC_HAVE_OPENAL

void upload(ALuint buffer, const Pcm& pcm, std::vector<std::int16_t>& scratch) {
    scratch.resize(pcm.samples.size());
    for (size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = std::int16_t(std::clamp(pcm.samples[i], -1.0f, 1.0f) * 32767.0f);
    alBufferData(buffer, AL_FORMAT_MONO16, scratch.data(), ALsizei(scratch.size() * 2), kSynthRate);
}

void centre(ALuint src) {
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(src, AL_POSITION, 0, 0, 0);
    alSourcef(src, AL_ROLLOFF_FACTOR, 0);
}

bool playing(ALuint src) {
    ALint state = AL_STOPPED;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void applyListener(const State& s) { alListenerf(AL_GAIN, listenerGain(s)); }

void applyVoiceGains(State& s) {
    for (int v = 0; v < kVoices; ++v)
        if (s.policy->takeChanged(v)) alSourcef(s.sources[v], AL_GAIN, s.policy->voice(v).gain);
}

// The music's share is set aside whenever a loop may sound, fading or not: a fade-in must not push a
// burst of effects over the headroom.
void applyReserve(State& s) {
    const bool any = s.slots[0].loop >= 0 || s.slots[1].loop >= 0;
    // The most a loop can reach is its gain times the normalized peak. With music off the share
    // goes back to the effects.
    s.policy->setReserve(s.musicOn && any ? kMusicGain * kPeak : 0.0f);
    applyVoiceGains(s);
}

// Brings the slots in line with s.music, leaving the actual fading to update. Asking for the loop
// the current slot holds turns its fade around from the gain it has reached; another loop swaps
// the slots, so the old one fades out while the new one rises.
void retargetMusic(State& s) {
    const int loop = wrapLoop(s.music);
    MusicSlot& cur = s.slots[s.current];
    if (loop >= 0 && cur.loop == loop) {
        cur.target = 1;
        return;
    }
    cur.target = 0;
    if (loop >= 0) {
        s.current = 1 - s.current;
        MusicSlot& next = s.slots[s.current];
        // Going back to a loop that is still fading out keeps its position and gain. Otherwise the
        // source is stopped first, because OpenAL refuses a new buffer on a playing or paused
        // source.
        if (next.loop != loop) {
            alSourceStop(next.source);
            alSourcei(next.source, AL_BUFFER, ALint(s.musicBuffers[loop]));
            next.loop = loop;
            next.gain = 0;
            alSourcef(next.source, AL_GAIN, 0);
            // With music off the loop is loaded but silent, and setMusicOn starts it later.
            if (s.musicOn) alSourcePlay(next.source);
        }
        next.target = 1;
    }
    applyReserve(s);
}

bool setUp(State& s) {
    std::vector<VoicePolicy::Limits> limits;
    std::vector<std::int16_t> scratch;
    for (const Cue& c : cues()) {
        limits.push_back({c.maxVoices, c.minInterval});
        s.cueFirst.push_back(int(s.buffers.size()));
        s.turn.push_back(0);
        for (int v = 0; v < c.variants; ++v) {
            const Pcm pcm = c.synth(v, kSynthRate);
            ALuint b = 0;
            alGenBuffers(1, &b);
            upload(b, pcm, scratch);
            s.buffers.push_back(b);
            s.bufSeconds.push_back(pcm.seconds());
            s.bufPeak.push_back(pcm.peak);
        }
    }
    alGenBuffers(kMusicLoops, s.musicBuffers);
    for (int i = 0; i < kMusicLoops; ++i) upload(s.musicBuffers[i], synthMusic(i).pcm, scratch);

    alGenSources(kVoices, s.sources);
    for (ALuint src : s.sources) centre(src);
    for (MusicSlot& m : s.slots) {
        alGenSources(1, &m.source);
        centre(m.source);
        alSourcei(m.source, AL_LOOPING, AL_TRUE);
        alSourcef(m.source, AL_GAIN, 0);
    }
    s.policy.emplace(kVoices, std::move(limits));
    applyListener(s);
    // OpenAL keeps the first error until it is read, so one check covers the calls above.
    if (alGetError() != AL_NO_ERROR) return false;
    s.ok = true;
    retargetMusic(s);
    return true;
}

// Takes over an opened s.device. On failure shutdown also closes that device, so the caller has
// nothing to undo.
bool openContext(State& s, const ALCint* attrs) {
    s.context = alcCreateContext(s.device, attrs);
    if (!s.context || !alcMakeContextCurrent(s.context) || !setUp(s)) {
        Audio::shutdown();
        return false;
    }
    return true;
}

#endif

}  // namespace

bool Audio::init() {
    State& s = st();
    if (s.ok) return true;
#if MC_HAVE_OPENAL
    if (!soundLikely()) return false;
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return false;
    return openContext(s, nullptr);
#else
    (void)soundLikely;
    return false;
#endif
}

bool Audio::initLoopback(int rate) {
    State& s = st();
    if (s.ok) shutdown();
#if MC_HAVE_OPENAL && !defined(__EMSCRIPTEN__)
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    s.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !s.render) return false;
    s.device = open(nullptr);
    if (!s.device) return false;
    if (!supported(s.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        shutdown();
        return false;
    }
    // No limiter: the test is there to see that the mix itself stays under full scale.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,            rate,            ALC_HRTF_SOFT,        ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
    return openContext(s, attrs);
#else
    (void)rate;
    return false;
#endif
}

void Audio::renderLoopback(float* out, int frames) {
#if MC_HAVE_OPENAL && !defined(__EMSCRIPTEN__)
    State& s = st();
    if (s.ok && s.render) {
        s.render(s.device, out, frames);
        return;
    }
#endif
    std::fill(out, out + 2 * frames, 0.0f);
}

// Sources go before buffers, since OpenAL will not delete a buffer still attached to a source. The
// deletes act on the current context, which is released before it is destroyed, and the device
// closes last.
void Audio::shutdown() {
    State& s = st();
#if MC_HAVE_OPENAL
    if (s.context) {
        alcMakeContextCurrent(s.context);
        if (s.ok) {
            alDeleteSources(kVoices, s.sources);
            for (MusicSlot& m : s.slots) alDeleteSources(1, &m.source);
            alDeleteBuffers(ALsizei(s.buffers.size()), s.buffers.data());
            alDeleteBuffers(kMusicLoops, s.musicBuffers);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device) alcCloseDevice(s.device);
#endif
    State fresh;
    fresh.soundOn = s.soundOn;
    fresh.musicOn = s.musicOn;
    fresh.music = s.music;
    s = std::move(fresh);
}

bool Audio::available() { return st().ok; }

void Audio::play(std::string_view name, float value) {
    State& s = st();
    if (!s.ok || !s.soundOn) return;
    const int c = findCue(name);
    if (c < 0) return;
#if MC_HAVE_OPENAL
    const Cue& cue = cues()[size_t(c)];
    // A value that is not finite counts as 0. The floor of 0.25 keeps the division by pitch below
    // bounded.
    const float pitch = std::max(0.25f, cue.pitch(std::isfinite(value) ? value : 0.0f));
    const int variant = s.turn[size_t(c)];
    const int b = s.cueFirst[size_t(c)] + variant;
    // The hold time follows the pitch: a 0.14 s pickup at pitch 1.25 sounds for 0.112 s and is
    // held for 0.142 s.
    const auto start = s.policy->start(c, cue.gain, s.bufPeak[size_t(b)],
                                       s.bufSeconds[size_t(b)] / pitch + kTailSeconds, s.now);
    if (start.voice < 0) return;
    // Advanced once a voice is granted, so a refused cue does not use up a variant.
    s.turn[size_t(c)] = (variant + 1) % cue.variants;
    const ALuint src = s.sources[start.voice];
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, ALint(s.buffers[size_t(b)]));
    alSourcef(src, AL_PITCH, pitch);
    // Set before the start, so the first sample already has its gain; other voices the policy
    // changed are updated too.
    applyVoiceGains(s);
    alSourcePlay(src);
#else
    (void)value;
#endif
}

void Audio::setMusic(int level) {
    State& s = st();
    s.music = level < 0 ? -1 : level;
#if MC_HAVE_OPENAL
    if (s.ok) retargetMusic(s);
#endif
}

void Audio::setSoundOn(bool on) {
    State& s = st();
    s.soundOn = on;
#if MC_HAVE_OPENAL
    if (!s.ok) return;
    if (!on) {
        for (ALuint src : s.sources) alSourceStop(src);
        s.policy->stopAll();
    }
    applyListener(s);
#endif
}

void Audio::setMusicOn(bool on) {
    State& s = st();
    // Without this, a repeated call with true would restart a playing loop from its beginning, as
    // alSourcePlay does on a playing source.
    if (s.musicOn == on) return;
    s.musicOn = on;
#if MC_HAVE_OPENAL
    if (!s.ok) return;
    for (MusicSlot& m : s.slots) {
        if (m.loop < 0) continue;
        if (on) alSourcePlay(m.source);
        else alSourcePause(m.source);
    }
    applyListener(s);
    applyReserve(s);
#endif
}

void Audio::update(float dt) {
    State& s = st();
    if (!s.ok) return;
    s.now += double(std::max(0.0f, dt));
#if MC_HAVE_OPENAL
    s.policy->update(s.now);
    if (!s.musicOn) return;
    const float step = std::max(0.0f, dt) / kFadeSeconds;
    bool freed = false;
    for (MusicSlot& m : s.slots) {
        if (m.loop < 0) continue;
        // A full fade takes kFadeSeconds: at dt 0.02 s the gain moves by 0.04. min and max stop it
        // exactly on the target.
        m.gain = m.target > m.gain ? std::min(m.target, m.gain + step) : std::max(m.target, m.gain - step);
    }
    // The two loops together never pass one loop's level, so the share set aside for music holds.
    MusicSlot &in = s.slots[s.current], &out = s.slots[1 - s.current];
    // If the old loop is at 0.7, the new one is held to 0.3.
    if (in.gain + out.gain > 1) in.gain = 1 - out.gain;
    for (MusicSlot& m : s.slots) {
        if (m.loop < 0) continue;
        alSourcef(m.source, AL_GAIN, m.gain * kMusicGain);
        // A slot that is just starting can also be at gain 0, so the target is tested too.
        if (m.gain <= 0 && m.target <= 0) {
            alSourceStop(m.source);
            m.loop = -1;
            freed = true;
        }
    }
    if (freed) applyReserve(s);
#endif
}

AudioState Audio::state() {
    const State& s = st();
    AudioState a;
    a.device = s.ok;
    a.soundOn = s.soundOn;
    a.musicOn = s.musicOn;
    a.listenerGain = listenerGain(s);
    a.music = wrapLoop(s.music);
#if MC_HAVE_OPENAL
    if (s.ok) {
        ALfloat g = 1;
        alGetListenerf(AL_GAIN, &g);
        a.listenerGain = g;
        a.playingVoices = s.policy->playing();
        for (const MusicSlot& m : s.slots) a.musicPlaying = a.musicPlaying || (m.loop >= 0 && playing(m.source));
    }
#endif
    return a;
}

}  // namespace mc::audio
