/*
 * Drives a VoicePolicy with hand-written clock times and checks which starts get a voice, which
 * voice a start takes over and how loud it ends up. Each test builds its own policy through
 * makePolicy, so no state passes between tests, and time moves only through the last argument of
 * start and through update. The load compared with the headroom grows by gain times the third
 * argument of start, so 0.6 at 0.8 weighs 0.48. The fourth argument is how long the sound lasts,
 * in seconds.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "audio/VoicePolicy.h"

namespace {

using mc::audio::VoicePolicy;

// Held in float like the loads it is compared with; the comparisons add 1e-6 for the rounding of a
// sum of many voices.
constexpr float kHeadroom = 0.9f;

// Three kinds of cue: a busy one with a cap of four, a rate-limited one, and a solo one.
enum Cue { Busy, Limited, Solo, Other };

// The rules stand in the order of Cue, which indexes them: first the cap on voices, then the least
// seconds between starts. The caps add up to 4 + 2 + 1 + 8 = 15, so the default pool of 24 cannot
// fill and a steal there comes from a cue's cap. A test of the full pool has to pass a smaller
// number.
VoicePolicy makePolicy(int voices = 24) {
    return VoicePolicy(voices, {{4, 0.0f}, {2, 0.1f}, {1, 0.0f}, {8, 0.0f}}, kHeadroom);
}

// The gains of the sounding voices in slot order, not start order. A negative cue marks a free
// slot, whose gain says nothing about the mix.
std::vector<float> gains(const VoicePolicy& p) {
    std::vector<float> g;
    for (int v = 0; v < p.voiceCount(); ++v)
        if (p.voice(v).cue >= 0) g.push_back(p.voice(v).gain);
    return g;
}

TEST(VoicePolicy, ABurstInOneFrameStaysUnderTheHeadroomAndStaysBalanced) {
    for (float reserve : {0.0f, 0.24f, 0.6f}) {
        SCOPED_TRACE(reserve);
        VoicePolicy p = makePolicy();
        p.setReserve(reserve);
        const Cue kinds[] = {Busy, Limited, Solo, Other};
        int started = 0;
        for (int i = 0; i < 14; ++i) {
            const auto s = p.start(kinds[i % 4], 0.6f, 0.8f, 1.0f, 0.0);
            // A dropped start comes back with a negative voice; one that takes over a voice still
            // counts as started.
            started += s.voice >= 0;
            EXPECT_LE(p.load(), kHeadroom + 1e-6f) << "after start " << i;
        }
        // All starts fall at time 0, so Limited plays once and drops three. Busy gives 4, Solo 3
        // by replacing itself and Other 3, which makes 11 of the 14.
        EXPECT_GE(started, 10);
        // Every sound of the burst asked for the same gain, so all end at the same one, not the first
        // ones squeezed hardest.
        const auto g = gains(p);
        ASSERT_FALSE(g.empty());
        for (float x : g) EXPECT_NEAR(x, g.front(), 1e-5f);
        // Nine voices are left at the end, asking for 9 * 0.48 = 4.32 against 0.9, so the shared
        // gain has to lie below the one asked for.
        EXPECT_LT(g.front(), 0.6f);
    }
}

TEST(VoicePolicy, AGainNeverRisesWhileItsSoundPlays) {
    VoicePolicy p = makePolicy();
    p.setReserve(0.2f);
    std::map<std::uint64_t, float> last;  // by start order, so a reused source counts as a new sound
    double now = 0;
    for (int frame = 0; frame < 120; ++frame, now += 1.0 / 60) {
        // Finished voices are freed before the new starts of the frame, as a game loop would do
        // it.
        p.update(now);
        // Zero to four starts a frame with rising gains, each lasting 0.25 s or 15 frames, so
        // sounds of many frames overlap and voices are reused.
        for (int k = 0; k < frame % 5; ++k) p.start(Cue(k % 4), 0.3f + 0.1f * float(k), 0.8f, 0.25f, now);
        // More reserve forces the gains down in the middle of play. Giving it all back at frame 90
        // is the harder case: there is room again, yet sounds already turned down must stay down.
        if (frame == 60) p.setReserve(0.5f);
        if (frame == 90) p.setReserve(0.0f);
        for (int v = 0; v < p.voiceCount(); ++v) {
            const auto& x = p.voice(v);
            if (x.cue < 0) continue;
            // emplace leaves an existing entry alone, so the stored gain is still the one of the
            // frame before. It is overwritten below, which makes this a frame to frame check and
            // not one against the first gain.
            auto [it, fresh] = last.emplace(x.order, x.gain);
            if (!fresh) {
                EXPECT_LE(x.gain, it->second + 1e-7f) << "frame " << frame;
            }
            it->second = x.gain;
        }
        EXPECT_LE(p.load(), kHeadroom + 1e-6f) << "frame " << frame;
    }
}

TEST(VoicePolicy, StartsAfterABurstGetTheirFullGainAgain) {
    VoicePolicy p = makePolicy();
    // Six sounds are within the cap of eight for Other, so all play, and 6 * 0.48 = 2.88 has to be
    // squeezed under 0.9.
    for (int i = 0; i < 6; ++i) p.start(Other, 0.6f, 0.8f, 0.2f, 0.0);
    ASSERT_LT(gains(p).front(), 0.6f);

    // While the burst still sounds a newcomer shares its fate...
    auto during = p.start(Busy, 0.6f, 0.8f, 0.2f, 0.1);
    EXPECT_LT(p.voice(during.voice).gain, 0.6f);

    // ...once it has finished, the next sound is as loud as it asked.
    p.update(0.5);
    EXPECT_EQ(p.playing(), 0);
    auto after = p.start(Busy, 0.6f, 0.8f, 0.2f, 0.5);
    EXPECT_FLOAT_EQ(p.voice(after.voice).gain, 0.6f);
    auto second = p.start(Solo, 0.4f, 0.8f, 0.2f, 0.5);
    EXPECT_FLOAT_EQ(p.voice(second.voice).gain, 0.4f);  // 0.48 + 0.32 fits under 0.9
}

TEST(VoicePolicy, ACappedCueReplacesItsOwnOldestVoice) {
    VoicePolicy p = makePolicy();
    p.start(Other, 0.1f, 0.8f, 5.0f, 0.0);  // older than everything, but another cue's
    std::vector<int> voices;
    for (int i = 0; i < 4; ++i) voices.push_back(p.start(Busy, 0.1f, 0.8f, 5.0f, 0.01 * (i + 1)).voice);
    EXPECT_EQ(p.playing(Busy), 4);

    // The voice taken over becomes the youngest of its cue, so the next steal moves on to the
    // following one: voices 0, 1, 2 in turn. The older Other voice stays, because a cue at its cap
    // looks only among its own.
    for (int i = 0; i < 3; ++i) {
        const auto s = p.start(Busy, 0.1f, 0.8f, 5.0f, 0.1 + 0.01 * i);
        EXPECT_TRUE(s.stolen);
        EXPECT_EQ(s.voice, voices[size_t(i)]) << "start " << i << " should take the oldest of its cue";
        EXPECT_EQ(p.playing(Busy), 4);
        EXPECT_EQ(p.playing(Other), 1);
    }
    const auto solo1 = p.start(Solo, 0.1f, 0.8f, 5.0f, 0.2);
    // With a cap of one the newer sound wins: it is not refused, it takes the same slot.
    const auto solo2 = p.start(Solo, 0.1f, 0.8f, 5.0f, 0.3);
    EXPECT_FALSE(solo1.stolen);
    EXPECT_TRUE(solo2.stolen);
    EXPECT_EQ(solo1.voice, solo2.voice);
    EXPECT_EQ(p.playing(Solo), 1);
}

TEST(VoicePolicy, AFullPoolGivesUpItsOldestVoice) {
    VoicePolicy p = makePolicy(4);
    std::vector<int> voices;
    // Four voices of Other are under its cap of eight and Busy has none, so only the full pool can
    // cause the steal, and it crosses from one cue to another.
    for (int i = 0; i < 4; ++i) voices.push_back(p.start(Other, 0.1f, 0.8f, 5.0f, 0.01 * i).voice);
    const auto s = p.start(Busy, 0.1f, 0.8f, 5.0f, 0.1);
    EXPECT_TRUE(s.stolen);
    EXPECT_EQ(s.voice, voices[0]);
    EXPECT_EQ(p.playing(), 4);
}

TEST(VoicePolicy, StartsCloserThanTheCueIntervalAreDropped) {
    struct Case {
        double at;
        bool plays;
    };
    // Interval 0.1 s: measured from the last start that played, not from the dropped ones.
    const Case cases[] = {{0.0, true}, {0.05, false}, {0.099, false}, {0.1, true},
                          {0.15, false}, {0.21, true}, {0.3, false}, {0.32, true}};
    VoicePolicy p = makePolicy();
    for (const Case& c : cases) {
        const float before = p.load();
        const auto s = p.start(Limited, 0.2f, 0.8f, 0.05f, c.at);
        EXPECT_EQ(s.voice >= 0, c.plays) << "at " << c.at;
        if (!c.plays) {
            // Compared exactly, without a tolerance: a dropped start must not touch any gain, not
            // even by a rounding.
            EXPECT_EQ(p.load(), before) << "a dropped start changed the mix at " << c.at;
        }
    }
    // Other cues are not held back by it.
    EXPECT_GE(p.start(Busy, 0.2f, 0.8f, 0.05f, 0.32).voice, 0);
}

TEST(VoicePolicy, FinishedVoicesAreFreedAndStopAllEmptiesThePool) {
    VoicePolicy p = makePolicy();
    p.start(Busy, 0.2f, 0.8f, 0.1f, 0.0);
    p.start(Solo, 0.2f, 0.8f, 0.5f, 0.0);
    // A sound of 0.1 s still holds its voice at 0.09 and has given it up at exactly 0.1.
    p.update(0.09);
    EXPECT_EQ(p.playing(), 2);
    p.update(0.1);
    EXPECT_EQ(p.playing(), 1);
    EXPECT_EQ(p.playing(Solo), 1);
    p.stopAll();
    EXPECT_EQ(p.playing(), 0);
    EXPECT_FLOAT_EQ(p.load(), 0.0f);
}

TEST(VoicePolicy, MoreMusicTurnsDownWhatAlreadyPlays) {
    VoicePolicy p = makePolicy();
    const auto a = p.start(Busy, 0.5f, 0.8f, 1.0f, 0.0);
    const auto b = p.start(Solo, 0.5f, 0.8f, 1.0f, 0.0);
    EXPECT_FLOAT_EQ(p.voice(a.voice).gain, 0.5f);  // 0.8 fits
    // Clears what the two starts may have marked, so that a change reported further down can only
    // come from setReserve.
    for (int v = 0; v < p.voiceCount(); ++v) p.takeChanged(v);

    // The two sounds weigh 2 * 0.5 * 0.8 = 0.8. With 0.3 set aside that no longer fits under 0.9,
    // so both must be turned down at once, without waiting for a start or an update.
    p.setReserve(0.3f);
    EXPECT_LE(p.load(), kHeadroom + 1e-6f);
    EXPECT_LT(p.voice(a.voice).gain, 0.5f);
    EXPECT_TRUE(p.takeChanged(a.voice));
    EXPECT_TRUE(p.takeChanged(b.voice));
    EXPECT_FALSE(p.takeChanged(a.voice)) << "a change is reported once";
}

}  // namespace
