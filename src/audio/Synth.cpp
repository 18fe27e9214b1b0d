/*
 * Builds the game's cues and music loops as arrays of float samples, by arithmetic alone. A cue
 * function lays tones and noise bursts into a blank buffer with addTone and addNoise, then finish
 * fades the ends and sets the level. synthMusic uses the same two functions in wrap mode to write
 * eight bars from a Song table, and levels the sum with normalize. The results depend on the
 * arguments alone, as the noise seeds are fixed. cues and findCue expose the table that joins a
 * name to its synth function, limits and pitch rule.
 */
#include "audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace mc::audio {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kTable = 4096;

// A table and a line between neighbours: the music alone takes millions of sines, and the browser
// builds it all before the first frame.
struct SineTable {
    // One entry more than the cycle needs: the last cell, 4095, reads v[4096] as its right
    // neighbour.
    std::array<float, kTable + 1> v{};
    SineTable() {
        for (int i = 0; i <= kTable; ++i) v[size_t(i)] = float(std::sin(kTau * i / kTable));
    }
};
const SineTable& sineTable() {
    static const SineTable t;
    return t;
}

// Takes a phase in cycles, not radians, and drops the whole cycles: 1.25 becomes 0.25, which lands
// on entry 1024 and gives 1.
inline float sine(double cycles) {
    const double x = (cycles - std::floor(cycles)) * kTable;
    const int i = int(x);
    const float f = float(x - i);
    const auto& v = sineTable().v;
    return v[size_t(i)] + (v[size_t(i) + 1] - v[size_t(i)]) * f;
}

// Starts at zero like the sine, so a note's first sample makes no step.
inline float triangle(double cycles) {
    // The quarter-cycle shift puts the zero at the start: 0, 0.25, 0.5 and 0.75 cycles give 0, -1,
    // 0 and 1, so it falls first where the sine rises.
    double f = cycles + 0.25;
    f -= std::floor(f);
    return float(4.0 * std::abs(f - 0.5) - 1.0);
}

// A xorshift generator with its own state, so a seed gives the same noise on each run. A state of
// 0 would stay 0; the added constant keeps seed 0 away from it.
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) * (2.0f / 4294967295.0f) - 1.0f;
    }
};

// The share of the gap a one-pole low-pass closes per sample: 30 Hz at 44100 samples a second
// gives about 0.0043.
float onePole(float cutoff, int rate) { return float(1.0 - std::exp(-kTau * cutoff / rate)); }

enum class Wave { Sine, Triangle };

// Times are in seconds and frequencies in hertz. The default decay of a million seconds amounts to
// a steady note shaped by attack and release alone.
struct Tone {
    double at = 0, len = 0.1;
    float f0 = 440, f1 = 0;  // f1 > 0 glides there over the note
    float amp = 1;
    float attack = 0.004f, decay = 1e6f, release = 0.01f;  // decay is a time constant
    Wave wave = Wave::Sine;
    float vibDepth = 0, vibRate = 0;
};

// `wrap` writes past the end back onto the start: that is what makes a music loop seamless.
void addTone(std::vector<float>& out, int rate, const Tone& t, bool wrap = false) {
    const long n = long(out.size());
    const long s0 = std::lround(t.at * rate), len = std::max(1L, std::lround(t.len * rate));
    const long atk = std::max(1L, std::lround(t.attack * rate));
    const long rel = std::max(1L, std::lround(t.release * rate));
    // A fixed factor per sample makes the glide even in musical steps, not in hertz: 520 to 900
    // passes about 684 halfway.
    const double glide = t.f1 > 0 ? std::pow(double(t.f1) / t.f0, 1.0 / double(len)) : 1.0;
    const double k = std::exp(-1.0 / (double(t.decay) * rate));
    double phase = 0, f = t.f0, env = 1;
    for (long i = 0; i < len; ++i) {
        long idx = s0 + i;
        // Without wrap the rest of the note is dropped; with it, out must not be empty.
        if (wrap) idx %= n;
        else if (idx >= n) break;
        const float a = i < atk ? float(i) / float(atk) : 1.0f;
        // Counts down to 1/rel on the last sample. In a note shorter than attack plus release the
        // two ramps overlap and multiply.
        const float r = len - i < rel ? float(len - i) / float(rel) : 1.0f;
        const float w = t.wave == Wave::Sine ? sine(phase) : triangle(phase);
        out[size_t(idx)] += t.amp * a * r * float(env) * w;
        double fv = f;
        // Vibrato scales this sample's frequency and leaves f alone, so the glide stays on course.
        // A depth of 0.02 swings 2 percent either way.
        if (t.vibDepth > 0) fv *= 1.0 + t.vibDepth * sine(double(i) * t.vibRate / rate);
        // The phase is summed step by step, so a changing frequency bends the wave without a jump.
        phase += fv / rate;
        f *= glide;
        env *= k;
    }
}

// A noise burst with the same envelope as a Tone, limited to roughly the band between lowCut and
// highCut.
struct Hiss {
    double at = 0, len = 0.05;
    float amp = 1;
    float attack = 0.002f, decay = 0.01f, release = 0.005f;
    float lowCut = 200, highCut = 6000;
    std::uint32_t seed = 1;
};

void addNoise(std::vector<float>& out, int rate, const Hiss& h, bool wrap = false) {
    const long n = long(out.size());
    const long s0 = std::lround(h.at * rate), len = std::max(1L, std::lround(h.len * rate));
    const long atk = std::max(1L, std::lround(h.attack * rate));
    const long rel = std::max(1L, std::lround(h.release * rate));
    const double k = std::exp(-1.0 / (double(h.decay) * rate));
    // The upper cutoff is held under half the sample rate: at 22050 a highCut of 12000 becomes
    // 9922.5.
    const float hp = onePole(h.lowCut, rate), lp = onePole(std::min(h.highCut, 0.45f * rate), rate);
    Noise noise(h.seed);
    float low = 0, b1 = 0, b2 = 0;
    double env = 1;
    for (long i = 0; i < len; ++i) {
        long idx = s0 + i;
        if (wrap) idx %= n;
        else if (idx >= n) break;
        const float x = noise.next();
        // low follows the slow part of the noise and is subtracted, which leaves the highs; two
        // low-pass stages in a row then cut the top more steeply than one would.
        low += hp * (x - low);
        b1 += lp * ((x - low) - b1);
        b2 += lp * (b1 - b2);
        const float a = i < atk ? float(i) / float(atk) : 1.0f;
        const float r = len - i < rel ? float(len - i) / float(rel) : 1.0f;
        out[size_t(idx)] += h.amp * a * r * float(env) * b2;
        env *= k;
    }
}

void normalize(Pcm& p) {
    float peak = 0;
    for (float x : p.samples) peak = std::max(peak, std::abs(x));
    if (peak <= 0) return;
    const float g = kPeak / peak;
    for (float& x : p.samples) x *= g;
    p.peak = kPeak;
}

// A low cut takes out what a thump leaves off centre, and short ramps pin both ends to silence.
Pcm finish(std::vector<float> s, int rate) {
    const float a = onePole(30.0f, rate);
    float low = 0;
    for (float& x : s) {
        low += a * (x - low);
        x -= low;
    }
    // Half a millisecond in and four out: 22 and 176 samples at 44100. Both ramps multiply the
    // outermost sample by 0.
    const size_t in = size_t(rate / 2000), out = size_t(rate / 250);
    for (size_t i = 0; i < std::min(in, s.size()); ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < std::min(out, s.size()); ++i) s[s.size() - 1 - i] *= float(i) / float(out);
    Pcm p{std::move(s)};
    normalize(p);
    return p;
}

// Zeroed samples. Cues ask for slightly more time than their last note needs, because addTone and
// addNoise drop what runs past the end.
std::vector<float> blank(double seconds, int rate) { return std::vector<float>(size_t(seconds * rate)); }

// The second tone is an octave above the first, quieter and faster to fade, which brightens mainly
// the start.
Pcm pickup(int, int rate) {
    auto s = blank(0.14, rate);
    addTone(s, rate, {.len = 0.12, .f0 = 520, .f1 = 900, .attack = 0.003f, .decay = 0.04f, .release = 0.02f});
    addTone(s, rate, {.len = 0.08, .f0 = 1040, .f1 = 1800, .amp = 0.25f, .attack = 0.003f, .decay = 0.025f});
    return finish(std::move(s), rate);
}

// A low thump with dull noise, then at 0.05 s a chime of three partials at ratios 1, 1.5 and 2,
// the higher ones dying sooner.
Pcm serve(int, int rate) {
    auto s = blank(0.64, rate);
    addTone(s, rate, {.len = 0.12, .f0 = 150, .f1 = 60, .attack = 0.002f, .decay = 0.035f, .release = 0.02f});
    addNoise(s, rate, {.len = 0.05, .amp = 0.3f, .decay = 0.015f, .lowCut = 80, .highCut = 900, .seed = 7});
    addTone(s, rate, {.at = 0.05, .len = 0.55, .f0 = 1318.5f, .amp = 0.55f, .attack = 0.003f, .decay = 0.16f,
                      .release = 0.05f});
    addTone(s, rate, {.at = 0.05, .len = 0.5, .f0 = 1975.5f, .amp = 0.35f, .attack = 0.003f, .decay = 0.12f,
                      .release = 0.05f});
    addTone(s, rate, {.at = 0.05, .len = 0.4, .f0 = 2637.0f, .amp = 0.12f, .attack = 0.003f, .decay = 0.06f});
    return finish(std::move(s), rate);
}

Pcm bill(int, int rate) {
    auto s = blank(0.15, rate);
    addNoise(s, rate, {.len = 0.05, .attack = 0.004f, .decay = 0.015f, .lowCut = 800, .highCut = 4000, .seed = 3});
    addNoise(s, rate, {.at = 0.055, .len = 0.07, .amp = 0.8f, .attack = 0.006f, .decay = 0.02f, .lowCut = 600,
                       .highCut = 3000, .seed = 4});
    addTone(s, rate, {.len = 0.05, .f0 = 320, .f1 = 200, .amp = 0.15f, .decay = 0.02f});
    return finish(std::move(s), rate);
}

Pcm money(int, int rate) {
    auto s = blank(0.1, rate);
    addTone(s, rate, {.len = 0.09, .f0 = 2093, .amp = 0.8f, .attack = 0.001f, .decay = 0.025f, .release = 0.015f});
    addTone(s, rate, {.len = 0.06, .f0 = 3136, .amp = 0.35f, .attack = 0.001f, .decay = 0.015f});
    addNoise(s, rate, {.len = 0.012, .amp = 0.15f, .decay = 0.004f, .lowCut = 3000, .highCut = 9000, .seed = 5});
    return finish(std::move(s), rate);
}

Pcm pay(int, int rate) {
    auto s = blank(0.1, rate);
    addTone(s, rate, {.len = 0.09, .f0 = 440, .f1 = 392, .amp = 0.7f, .attack = 0.002f, .decay = 0.03f,
                      .wave = Wave::Triangle});
    addTone(s, rate, {.len = 0.07, .f0 = 990, .amp = 0.35f, .attack = 0.002f, .decay = 0.018f});
    addNoise(s, rate, {.len = 0.02, .amp = 0.2f, .decay = 0.006f, .lowCut = 500, .highCut = 2500, .seed = 6});
    return finish(std::move(s), rate);
}

// Notes start 0.09 s apart but last 0.2 s, so they overlap; the fourth starts at 0.27 s and rings
// until 0.82 s, inside the 0.86 s buffer.
Pcm unlock(int, int rate) {
    auto s = blank(0.86, rate);
    const float notes[] = {523.25f, 659.26f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        const double at = 0.09 * i, len = last ? 0.55 : 0.2;
        const float decay = last ? 0.3f : 0.1f;
        addTone(s, rate, {.at = at, .len = len, .f0 = notes[i], .amp = 0.7f, .decay = decay, .release = 0.05f});
        addTone(s, rate, {.at = at, .len = len, .f0 = notes[i], .amp = 0.25f, .decay = decay * 0.6f,
                          .release = 0.05f, .wave = Wave::Triangle});
    }
    return finish(std::move(s), rate);
}

Pcm upgrade(int, int rate) {
    auto s = blank(0.52, rate);
    addTone(s, rate, {.len = 0.35, .f0 = 500, .f1 = 2000, .amp = 0.6f, .attack = 0.01f, .decay = 0.2f,
                      .release = 0.08f});
    // Seven short notes in whole tones climb one octave, from 1500 to 3000 Hz at k = 6.
    for (int k = 0; k < 7; ++k)
        addTone(s, rate, {.at = 0.05 + 0.045 * k, .len = 0.12, .f0 = 1500.0f * std::pow(2.0f, float(k) / 6.0f),
                          .amp = 0.3f, .attack = 0.002f, .decay = 0.04f, .release = 0.03f});
    return finish(std::move(s), rate);
}

// Two falling notes with a rough 22 Hz vibrato. The first ends at 0.15 s, before the second starts
// at 0.16 s.
Pcm nomoney(int, int rate) {
    auto s = blank(0.36, rate);
    const float f[] = {233.08f, 185.0f};
    for (int i = 0; i < 2; ++i) {
        const double at = 0.16 * i;
        addTone(s, rate, {.at = at, .len = 0.15 + 0.04 * i, .f0 = f[i], .amp = 0.8f, .attack = 0.006f,
                          .decay = 0.12f, .release = 0.04f, .wave = Wave::Triangle, .vibDepth = 0.02f,
                          .vibRate = 22});
        addTone(s, rate, {.at = at, .len = 0.12 + 0.04 * i, .f0 = f[i] * 2, .amp = 0.15f, .attack = 0.006f,
                          .decay = 0.08f, .release = 0.04f});
    }
    return finish(std::move(s), rate);
}

Pcm hire(int, int rate) {
    auto s = blank(0.23, rate);
    const float f[] = {880, 1318.5f};
    for (int i = 0; i < 2; ++i) {
        const double at = 0.1 * i, len = 0.08 + 0.02 * i;
        addTone(s, rate, {.at = at, .len = len, .f0 = f[i], .amp = 0.7f, .attack = 0.003f, .decay = 0.06f,
                          .release = 0.02f, .vibDepth = 0.03f, .vibRate = 40});
        addTone(s, rate, {.at = at, .len = len, .f0 = f[i] / 2, .amp = 0.2f, .attack = 0.003f, .decay = 0.05f,
                          .release = 0.02f, .wave = Wave::Triangle});
    }
    return finish(std::move(s), rate);
}

// Adds one struck-bell note to s. The fourth ratio, 4.16, is off the whole-number series, which
// gives a metallic edge, and higher partials are quieter and shorter.
void bell(std::vector<float>& s, int rate, double at, float f) {
    const float ratio[] = {1.0f, 2.0f, 3.0f, 4.16f}, amp[] = {0.6f, 0.25f, 0.12f, 0.06f},
                decay[] = {0.5f, 0.3f, 0.18f, 0.1f};
    for (int i = 0; i < 4; ++i)
        addTone(s, rate, {.at = at, .len = 1.1, .f0 = f * ratio[i], .amp = amp[i], .attack = 0.003f,
                          .decay = decay[i], .release = 0.1f});
}

Pcm vip(int, int rate) {
    auto s = blank(1.45, rate);
    bell(s, rate, 0.0, 659.26f);
    // Starts while the first bell still rings; finish scales the sum, so the overlap cannot clip.
    bell(s, rate, 0.32, 523.25f);
    return finish(std::move(s), rate);
}

Pcm handfull(int, int rate) {
    auto s = blank(0.18, rate);
    addTone(s, rate, {.len = 0.16, .f0 = 320, .f1 = 170, .amp = 0.9f, .attack = 0.003f, .decay = 0.05f,
                      .release = 0.03f});
    addTone(s, rate, {.len = 0.1, .f0 = 640, .f1 = 340, .amp = 0.2f, .attack = 0.003f, .decay = 0.03f,
                      .wave = Wave::Triangle});
    return finish(std::move(s), rate);
}

// The variants differ in noise seed, upper cutoff and thump pitch. Audio plays them in turn, so
// two repeats in a row do not sound identical.
Pcm step(int variant, int rate) {
    auto s = blank(0.045, rate);
    addNoise(s, rate, {.len = 0.035, .decay = 0.008f, .lowCut = 150, .highCut = variant ? 900.0f : 1200.0f,
                       .seed = std::uint32_t(11 + variant)});
    addTone(s, rate, {.len = 0.03, .f0 = variant ? 95.0f : 110.0f, .amp = 0.3f, .attack = 0.002f, .decay = 0.01f});
    return finish(std::move(s), rate);
}

float flat(float) { return 1.0f; }
// 1 item or none plays at 1, 5 items at 1.1, and 11 or more at 1.25.
float stackPitch(float items) { return 1.0f + 0.025f * std::clamp(items - 1.0f, 0.0f, 10.0f); }
// A semitone a tick, topped out after an octave so a long run stays a pleasant pitch.
float runPitch(float index) { return std::exp2(std::clamp(std::round(index), 0.0f, 12.0f) / 12.0f); }

// A cue's place in this table is the index findCue returns and Audio keeps its limits and buffers
// by. The samples are scaled to the same kPeak, so gain sets how the cues' peaks compare. More
// than one variant is useful only if the synth function reads its first argument.
constexpr Cue kCues[] = {
    {"pickup", pickup, 0.5f, 3, 0.04f, 1, stackPitch},
    {"serve", serve, 0.6f, 2, 0.08f, 1, flat},
    {"bill", bill, 0.45f, 3, 0.04f, 1, flat},
    {"money", money, 0.4f, 4, 0.035f, 1, runPitch},
    {"pay", pay, 0.35f, 2, 0.06f, 1, flat},
    {"unlock", unlock, 0.6f, 1, 0.3f, 1, flat},
    {"upgrade", upgrade, 0.55f, 2, 0.1f, 1, flat},
    {"nomoney", nomoney, 0.5f, 1, 0.25f, 1, flat},
    {"hire", hire, 0.5f, 1, 0.2f, 1, flat},
    {"vip", vip, 0.6f, 1, 0.5f, 1, flat},
    {"handfull", handfull, 0.45f, 1, 0.4f, 1, flat},
    {"step", step, 0.12f, 1, 0.12f, 2, flat},
};

// ---- Music ---------------------------------------------------------------------------------------

// A melody bar is eight eighths: a digit is a degree of the major scale from the melody's root ('8' the
// octave up), a letter the fifth to seventh below, '-' holds the note before, '.' rests.
int degree(char c) {
    static constexpr int scale[] = {0, 2, 4, 5, 7, 9, 11};
    // Semitones above the root: '3' gives 4, '8' gives 0 + 12 and '9' gives 14.
    if (c >= '1' && c <= '9') return scale[(c - '1') % 7] + 12 * ((c - '1') / 7);
    // 'a' gives 7 - 12 = -5 and 'c' gives -1.
    if (c >= 'a' && c <= 'c') return scale[4 + (c - 'a')] - 12;
    return 0;
}

// One entry per bar in each array. Chords and bass are midi notes, and a melody line must have
// eight characters, since synthMusic reads all eight.
struct Song {
    float bpm;
    int melodyRoot;  // midi
    std::array<std::array<int, 3>, 8> chords;
    std::array<int, 8> bass;
    std::array<std::string_view, 8> melody;
    bool padChords;  // held pad, else off-beat stabs
};

constexpr Song kSongs[kMusicLoops] = {
    {120, 72,
     {{{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {60, 64, 67}, {57, 60, 64}, {57, 62, 65},
       {55, 59, 62}}},
     {48, 45, 41, 43, 48, 45, 38, 43},
     {"3-5-6-5-", "3-12-3--", "4-6-8-6-", "5---4-2-", "3-5-8-7-", "6-5-3-1-", "2-4-6-4-", "5-4-3-2-"},
     true},
    {128, 65,
     {{{65, 69, 72}, {64, 67, 72}, {62, 65, 69}, {62, 65, 70}, {65, 69, 72}, {64, 67, 72}, {62, 65, 70},
       {64, 67, 70}}},
     {41, 36, 38, 46, 41, 36, 46, 36},
     {"5.5.6-5-", "3-2-1---", "3.4.5-6-", "4---2---", "5.5.8-7-", "6-5-3---", "4.4.6-5-", "2-3-2-c-"},
     false},
};

// Note 69 is 440 Hz and 12 notes up double it: 60 gives about 261.6.
double midiHz(int m) { return 440.0 * std::exp2((m - 69) / 12.0); }

}  // namespace

std::span<const Cue> cues() { return kCues; }

int findCue(std::string_view name) {
    for (size_t i = 0; i < std::size(kCues); ++i)
        if (kCues[i].name == name) return int(i);
    return -1;
}

MusicLoop synthMusic(int loop, int rate) {
    const Song& song = kSongs[std::clamp(loop, 0, kMusicLoops - 1)];
    MusicLoop m{{}, song.bpm, 8, 4};
    // At 120 bpm a beat is 0.5 s, a bar 2 s and the whole loop 16 s; at 128 the loop is 15 s.
    const double beat = 60.0 / song.bpm, eighth = beat / 2, bar = beat * m.beatsPerBar;
    std::vector<float> s(size_t(std::lround(bar * m.bars * rate)));
    const bool first = loop == 0;

    for (int b = 0; b < m.bars; ++b) {
        const double t0 = b * bar;
        const int root = song.bass[size_t(b)];
        const auto& chord = song.chords[size_t(b)];

        // Bass: a walking root-fifth-octave figure on the first loop, a legato octave bounce on the second.
        for (int e = 0; e < 8; ++e) {
            int note = -1;
            if (first) {
                // Semitones above the bar's bass note by eighth, -1 for a rest: root, root again
                // on the fourth eighth, fifth on the fifth, octave on the seventh.
                const int fig[8] = {0, -1, -1, 0, 7, -1, 12, -1};
                note = fig[e];
            } else {
                note = e % 2 ? 12 : 0;
            }
            if (note < 0) continue;
            addTone(s, rate, {.at = t0 + e * eighth, .len = eighth * (first ? 0.9 : 1.15), .f0 = float(midiHz(root + note)),
                              .amp = first ? 0.5f : 0.42f, .attack = 0.005f, .decay = 0.25f, .release = 0.03f,
                              .wave = first ? Wave::Triangle : Wave::Sine},
                    true);
        }

        if (song.padChords) {
            for (int n : chord)
                // Each chord rings into the next one's attack, the last one into the first.
                addTone(s, rate, {.at = t0, .len = bar + 0.12, .f0 = float(midiHz(n)), .amp = 0.1f, .attack = 0.08f,
                                  .decay = 3.0f, .release = 0.2f},
                        true);
        } else {
            for (int q = 0; q < 4; ++q)
                for (int n : chord)
                    addTone(s, rate, {.at = t0 + q * beat + eighth, .len = 0.14, .f0 = float(midiHz(n)), .amp = 0.09f,
                                      .attack = 0.004f, .decay = 0.07f, .release = 0.03f, .wave = Wave::Triangle},
                            true);
        }

        const std::string_view line = song.melody[size_t(b)];
        for (int e = 0; e < 8; ++e) {
            const char c = line[size_t(e)];
            if (c == '-' || c == '.') continue;
            // A note lasts through the dashes after it, up to the bar's end: "3-12-3--" holds its
            // notes for 2, 1, 2 and 3 eighths.
            int held = 1;
            while (e + held < 8 && line[size_t(e + held)] == '-') ++held;
            const double len = held * eighth * 0.92;
            const float f = float(midiHz(song.melodyRoot + degree(c)));
            if (first) {
                addTone(s, rate, {.at = t0 + e * eighth, .len = len, .f0 = f, .amp = 0.3f, .attack = 0.006f,
                                  .decay = 0.35f, .release = 0.04f},
                        true);
                addTone(s, rate, {.at = t0 + e * eighth, .len = len, .f0 = 2 * f, .amp = 0.06f, .attack = 0.006f,
                                  .decay = 0.15f, .release = 0.04f},
                        true);
            } else {
                addTone(s, rate, {.at = t0 + e * eighth, .len = len, .f0 = f, .amp = 0.26f, .attack = 0.005f,
                                  .decay = 0.4f, .release = 0.04f, .wave = Wave::Triangle, .vibDepth = 0.004f,
                                  .vibRate = 5.5f},
                        true);
            }
        }

        // Drums: kick, hats or a shaker, and a soft snare or clap on the back beats.
        const std::uint32_t seed = std::uint32_t(100 * (b + 1) + 17 * loop);
        for (int q = 0; q < 4; ++q) {
            const double tq = t0 + q * beat;
            // Beats 0 and 2 on the first loop; 0, 1 and 2 on the other, with an extra kick half a
            // beat after beat 1.
            const bool kick = first ? q % 2 == 0 : q != 3;
            if (kick)
                addTone(s, rate, {.at = tq, .len = 0.16, .f0 = 120, .f1 = 45, .amp = 0.55f, .attack = 0.002f,
                                  .decay = 0.06f, .release = 0.03f},
                        true);
            if (!first && q == 1)
                addTone(s, rate, {.at = tq + eighth, .len = 0.16, .f0 = 120, .f1 = 45, .amp = 0.4f, .attack = 0.002f,
                                  .decay = 0.06f, .release = 0.03f},
                        true);
            if (q % 2 == 1) {
                addNoise(s, rate, {.at = tq, .len = 0.12, .amp = 0.35f, .attack = 0.002f, .decay = 0.045f,
                                   .release = 0.02f, .lowCut = first ? 1000.0f : 1400.0f,
                                   .highCut = first ? 5000.0f : 3200.0f, .seed = seed + std::uint32_t(q)},
                         true);
                if (first)
                    addTone(s, rate, {.at = tq, .len = 0.08, .f0 = 190, .amp = 0.2f, .attack = 0.002f, .decay = 0.035f},
                            true);
            }
            // One hat on the off-beat, or four sixteenths a beat with the second and fourth
            // louder.
            const int ticks = first ? 1 : 4;
            for (int k = 0; k < ticks; ++k) {
                const double tt = first ? tq + eighth : tq + k * beat / 4;
                const float amp = first ? 0.2f : (k % 2 ? 0.12f : 0.06f);
                // Tick seeds run from seed + 10 to at most seed + 25, clear of the back-beat seeds
                // at + 1 and + 3.
                addNoise(s, rate, {.at = tt, .len = 0.04, .amp = amp, .attack = 0.001f, .decay = first ? 0.012f : 0.008f,
                                   .release = 0.005f, .lowCut = 6000, .highCut = 12000,
                                   .seed = seed + 10u + std::uint32_t(q * 4 + k)},
                         true);
            }
        }
    }
    m.pcm.samples = std::move(s);
    // finish is not used here: its end ramps would put a dip at the loop's seam.
    normalize(m.pcm);
    return m;
}

}  // namespace mc::audio
