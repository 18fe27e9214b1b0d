#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>

#include "audio/Synth.h"

namespace {

using namespace mc::audio;

float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

double meanOf(const std::vector<float>& s) { return std::accumulate(s.begin(), s.end(), 0.0) / double(s.size()); }

double rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return std::sqrt(sum / double(s.size()));
}

TEST(Synth, EveryCueIsAShortNormalizedSoundThatStartsAndEndsInSilence) {
    for (const Cue& cue : cues())
        for (int variant = 0; variant < cue.variants; ++variant) {
            SCOPED_TRACE(std::string(cue.name) + " " + std::to_string(variant));
            const Pcm p = cue.synth(variant, kSynthRate);
            ASSERT_FALSE(p.samples.empty());
            EXPECT_GT(p.seconds(), 0.02f);
            EXPECT_LT(p.seconds(), 2.0f);
            for (float x : p.samples) ASSERT_TRUE(std::isfinite(x));
            // The mixer adds up the peaks it is told: the buffer's must be the one it reports.
            EXPECT_FLOAT_EQ(p.peak, kPeak);
            EXPECT_NEAR(peakOf(p.samples), kPeak, 1e-4f);
            EXPECT_LT(std::abs(p.samples.front()), 0.01f);
            EXPECT_LT(std::abs(p.samples.back()), 0.01f);
            // The ends ramp rather than jump, so no start or stop clicks.
            for (size_t i = 0; i < size_t(kSynthRate / 4000); ++i) {
                EXPECT_LT(std::abs(p.samples[i]), 0.5f * kPeak) << "sample " << i;
                EXPECT_LT(std::abs(p.samples[p.samples.size() - 1 - i]), 0.5f * kPeak) << "from the end " << i;
            }
            EXPECT_LT(std::abs(meanOf(p.samples)), 0.01) << "off centre";
        }
}

TEST(Synth, CueSynthesisFollowsTheRateItIsAskedFor) {
    for (const Cue& cue : cues()) {
        SCOPED_TRACE(std::string(cue.name));
        const Pcm a = cue.synth(0, kSynthRate), b = cue.synth(0, 2 * kSynthRate);
        EXPECT_NEAR(b.seconds(2 * kSynthRate), a.seconds(kSynthRate), 1e-3f);
    }
}

TEST(Synth, CueNamesAreUniqueAndFoundOthersAreNot) {
    std::set<std::string> names;
    for (size_t i = 0; i < cues().size(); ++i) {
        const Cue& c = cues()[i];
        EXPECT_TRUE(names.insert(std::string(c.name)).second) << c.name;
        EXPECT_EQ(findCue(c.name), int(i));
        EXPECT_GT(c.gain, 0.0f);
        EXPECT_LE(c.gain, 1.0f);
        EXPECT_GE(c.maxVoices, 1);
        EXPECT_GE(c.variants, 1);
    }
    for (const char* name : {"", "Pickup", "pickup ", "coin", "music"}) EXPECT_EQ(findCue(name), -1) << name;
}

TEST(Synth, StepsAlternateBetweenTwoDifferentSounds) {
    const Cue& step = cues()[size_t(findCue("step"))];
    ASSERT_EQ(step.variants, 2);
    EXPECT_NE(step.synth(0, kSynthRate).samples, step.synth(1, kSynthRate).samples);
    // A footstep is much quieter than the cues around it.
    for (const Cue& c : cues())
        if (c.name != "step") {
            EXPECT_LT(step.gain, 0.5f * c.gain) << c.name;
        }
}

TEST(Synth, MoneyTicksRiseASemitoneARunAndTopOut) {
    const Cue& money = cues()[size_t(findCue("money"))];
    EXPECT_FLOAT_EQ(money.pitch(0), 1.0f);
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(money.pitch(float(i)) / money.pitch(float(i - 1)), std::exp2(1.0f / 12), 1e-4f) << i;
    for (float i : {13.0f, 20.0f, 500.0f}) EXPECT_FLOAT_EQ(money.pitch(i), money.pitch(12)) << i;
    EXPECT_FLOAT_EQ(money.pitch(-3), 1.0f);

    const Cue& pickup = cues()[size_t(findCue("pickup"))];
    float last = 0;
    for (int items = 1; items <= 40; ++items) {
        const float p = pickup.pitch(float(items));
        EXPECT_GE(p, last);
        EXPECT_LE(p, 1.5f) << "only a little higher on a tall stack";
        last = p;
    }
}

TEST(Synth, MusicLoopsAreExactlyTheirBarsLongAndJoinWithoutAClick) {
    for (int rate : {kSynthRate, 48000})
        for (int loop = 0; loop < kMusicLoops; ++loop) {
            SCOPED_TRACE("loop " + std::to_string(loop) + " at " + std::to_string(rate));
            const MusicLoop m = synthMusic(loop, rate);
            const auto& s = m.pcm.samples;
            const double seconds = m.bars * m.beatsPerBar * 60.0 / m.bpm;
            EXPECT_EQ(s.size(), size_t(std::lround(seconds * rate)));
            EXPECT_GE(seconds, 8.0);
            EXPECT_LE(seconds, 16.0);
            EXPECT_NEAR(peakOf(s), kPeak, 1e-4f);
            EXPECT_GT(rmsOf(s), 0.05);
            EXPECT_LT(std::abs(meanOf(s)), 0.01);
            EXPECT_LT(std::abs(s.back() - s.front()), 0.06f);
            // Played on from the last sample, the first follows the curve the end was on: the error of a
            // straight-line guess there is no worse than just before or after. Notes ringing past the end
            // and cut there instead of going on at the start fail this by ten times.
            const long n = long(s.size());
            auto at = [&](long i) { return s[size_t((i % n + n) % n)]; };
            auto bend = [&](long k) { return std::abs(at(k) - (2 * at(k - 1) - at(k - 2))); };
            float around = 0;
            for (long k = 2; k < 48; ++k) around = std::max({around, bend(k), bend(1 - k)});
            EXPECT_LE(std::max(bend(0), bend(1)), 1.5f * around + 1e-5f);
            // And the quarter second either side of the join sounds as it does anywhere else: the tails
            // of the last bar go on at the start.
            const size_t q = size_t(rate / 4);
            std::vector<float> head(s.begin(), s.begin() + long(q)), tail(s.end() - long(q), s.end());
            EXPECT_GT(rmsOf(tail), 0.02);
            EXPECT_GT(rmsOf(head), 0.02);
        }
}

TEST(Synth, TheTwoLevelsHaveDifferentMusic) {
    const MusicLoop a = synthMusic(0), b = synthMusic(1);
    EXPECT_NE(a.bpm, b.bpm);
    EXPECT_NE(a.pcm.samples.size(), b.pcm.samples.size());
}

}  // namespace
