/*
 * Checks the sound system without a device, where settings are kept but nothing plays, and through
 * a loopback device whose samples can be measured. Audio is used through static functions, so its
 * switches, music and device carry over from test to test and have to be reset. The loopback tests
 * set a state, render some time and then look at both the samples and Audio::state(). Rendering
 * moves the mixer on while Audio::update moves fades and voices on, so the two must advance
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/Audio.h"
#include "audio/Synth.h"

namespace {

using mc::audio::Audio;

// Divides evenly by 60, giving 800 samples a frame, so sixty rendered frames are exactly one
// second.
constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;  // one drawn frame of samples

// Every test leaves the switches on and the music off, as a fresh start has them.
void resetSettings() {
    Audio::setSoundOn(true);
    Audio::setMusicOn(true);
    Audio::setMusic(-1);
}

TEST(Audio, WithoutADeviceEverythingIsQuietlyRememberedAndNothingPlays) {
    // An earlier test may have left a device open; closing it makes this test independent of
    // order.
    Audio::shutdown();
    resetSettings();
    Audio::play("pickup", 3);
    Audio::play("not a cue");
    Audio::update(0.1f);
    Audio::setMusic(5);
    auto s = Audio::state();
    EXPECT_FALSE(s.device);
    EXPECT_FALSE(Audio::available());
    EXPECT_EQ(s.playingVoices, 0);
    EXPECT_FALSE(s.musicPlaying);
    EXPECT_EQ(s.music, 5 % mc::audio::kMusicLoops) << "a level past the loops wraps onto them";
    EXPECT_FLOAT_EQ(s.listenerGain, Audio::kMasterGain);

    // The listener gain falls to zero only once both switches are off; either one alone leaves it
    // at the master gain.
    Audio::setSoundOn(false);
    EXPECT_FLOAT_EQ(Audio::state().listenerGain, Audio::kMasterGain) << "the music still sounds";
    Audio::setMusicOn(false);
    s = Audio::state();
    EXPECT_FALSE(s.soundOn);
    EXPECT_FALSE(s.musicOn);
    EXPECT_FLOAT_EQ(s.listenerGain, 0.0f);
    // -1 means no music and must not be wrapped onto a loop as 5 was.
    Audio::setMusic(-1);
    EXPECT_EQ(Audio::state().music, -1);
    resetSettings();
}

// A device that mixes into memory: what the speaker would get, sample by sample.
class AudioLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        // A skip here still runs TearDown, so shutdown is also called when no device was opened.
        if (!Audio::initLoopback(kRate)) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
    }
    void TearDown() override {
        Audio::shutdown();
        resetSettings();
    }

    struct Level {
        float peak = 0;
        double rms = 0;
        bool silent = true;  // every sample exactly zero
    };
    // Renders `seconds` a frame at a time, updating as the game does between frames.
    static Level render(double seconds) {
        // Two floats for each of the kFrame samples, one per channel; renderLoopback is given the
        // count per channel.
        std::vector<float> buf(2 * kFrame);
        Level l;
        double sum = 0;
        long count = 0;
        // Only whole frames are rendered: 0.05 s gives 3. Below one frame nothing is, and the max
        // under the root avoids a division by zero.
        for (int f = 0; f < int(seconds * 60); ++f) {
            Audio::renderLoopback(buf.data(), kFrame);
            for (float x : buf) {
                l.peak = std::max(l.peak, std::abs(x));
                sum += double(x) * x;
                l.silent = l.silent && x == 0.0f;
            }
            count += long(buf.size());
            Audio::update(1.0f / 60);
        }
        l.rms = std::sqrt(sum / double(std::max(1L, count)));
        return l;
    }

    // Plays twelve different cues and then "money" three more times, all without an update between
    // them. Repeats that come too close are dropped, so callers expect a minimum of voices and not
    // an exact number.
    static void burst() {
        for (const char* cue : {"pickup", "serve", "bill", "money", "pay", "unlock", "upgrade", "nomoney", "hire",
                                "vip", "handfull", "step"})
            Audio::play(cue, 1);
        for (int i = 1; i < 4; ++i) Audio::play("money", float(i));
    }
};

TEST_F(AudioLoopback, TwelveCuesAndTheMusicInOneFrameNeverReachFullScale) {
    Audio::setMusic(0);
    render(0.6);  // the music faded all the way in
    ASSERT_TRUE(Audio::state().musicPlaying);
    burst();
    EXPECT_GE(Audio::state().playingVoices, 10);
    const Level l = render(1.0);
    EXPECT_LT(l.peak, 0.99f);
    // A low peak alone would also fit a muted mix, so the level must be audible too.
    EXPECT_GT(l.rms, 0.01);

    // Again the next frame, on top of the first burst's tails.
    burst();
    // Time passes for Audio, but no samples are mixed between the two bursts.
    Audio::update(0.2f);
    burst();
    EXPECT_LT(render(1.0).peak, 0.99f);
}

TEST_F(AudioLoopback, SwitchingBothOffSilencesEverythingAndMusicComesBack) {
    Audio::setMusic(1);
    burst();
    EXPECT_FALSE(render(0.2).silent);

    Audio::setSoundOn(false);
    EXPECT_EQ(Audio::state().playingVoices, 0) << "effects stop at once";
    Audio::setMusicOn(false);
    auto s = Audio::state();
    EXPECT_FALSE(s.musicPlaying);
    EXPECT_FLOAT_EQ(s.listenerGain, 0.0f);
    render(0.05);  // what the device had in flight
    burst();
    EXPECT_EQ(Audio::state().playingVoices, 0) << "play() does nothing while sound is off";
    EXPECT_TRUE(render(1.0).silent);

    // The loop chosen before the switch went off resumes without another setMusic call. The
    // listener gain is back up as well, so from here on it is play() that keeps the effects quiet.
    Audio::setMusicOn(true);
    s = Audio::state();
    EXPECT_TRUE(s.musicPlaying);
    EXPECT_FLOAT_EQ(s.listenerGain, Audio::kMasterGain);
    EXPECT_FALSE(render(0.3).silent);
    burst();
    EXPECT_EQ(Audio::state().playingVoices, 0) << "sound is still off";
}

// The gain stays up and no loop is chosen, so the silence must come from the voice being stopped.
// The cue is cut after 0.1 s, long before its own end.
TEST_F(AudioLoopback, EffectsWithoutMusicStopAtOnceWhenSoundGoesOff) {
    Audio::play("vip");  // over a second long
    EXPECT_FALSE(render(0.1).silent);
    Audio::setSoundOn(false);
    EXPECT_FLOAT_EQ(Audio::state().listenerGain, Audio::kMasterGain) << "music may still be switched on";
    render(0.05);
    EXPECT_TRUE(render(0.5).silent);
    Audio::setSoundOn(true);
    Audio::play("vip");
    EXPECT_EQ(Audio::state().playingVoices, 1);
    EXPECT_FALSE(render(0.1).silent);
}

TEST_F(AudioLoopback, ChangingLevelFadesOverAndNoneFadesOutToSilence) {
    Audio::setMusic(0);
    const Level in = render(0.6);
    EXPECT_FALSE(in.silent);
    Audio::setMusic(1);
    EXPECT_EQ(Audio::state().music, 1);
    EXPECT_LT(render(0.6).peak, 0.99f);
    EXPECT_TRUE(Audio::state().musicPlaying);

    Audio::setMusic(-1);
    EXPECT_TRUE(Audio::state().musicPlaying) << "the old loop fades rather than stops";
    // Longer than the fade, so the old loop has stopped by the end.
    render(0.6);
    EXPECT_FALSE(Audio::state().musicPlaying);
    EXPECT_TRUE(render(0.2).silent);
}

TEST_F(AudioLoopback, RepeatsOfACueAreSpacedAndCapped) {
    // With no update in between, all ten fall at the same moment and only the first gets a voice.
    for (int i = 0; i < 10; ++i) Audio::play("step");
    EXPECT_EQ(Audio::state().playingVoices, 1);
    Audio::play("nonsense");
    EXPECT_EQ(Audio::state().playingVoices, 1);
    // No samples are rendered here: voices end by the time given to update, not by what the device
    // has mixed.
    Audio::update(1.0f);
    EXPECT_EQ(Audio::state().playingVoices, 0) << "a finished voice is freed";

    // Money faster than its ticks end: four ring at once at most.
    int most = 0;
    for (int i = 0; i < 20; ++i) {
        Audio::play("money", float(i));
        // Counted right after play, before update can free a finished voice, so the highest
        // overlap is seen.
        most = std::max(most, Audio::state().playingVoices);
        Audio::update(0.036f);
    }
    EXPECT_GE(most, 2);
    EXPECT_LE(most, 4);
}

}  // namespace
