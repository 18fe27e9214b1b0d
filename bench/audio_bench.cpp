// The sound's two costs that land on a frame: building every buffer before the first one (the browser
// waits for it), and a frame where ten cues start at once, through the voice policy as Audio::play
// takes it, without a device.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "audio/Synth.h"
#include "audio/VoicePolicy.h"

namespace {

using namespace mc::audio;

void BM_AudioSynthesizeEverything(benchmark::State& state) {
    for (auto _ : state) {
        size_t samples = 0;
        for (const Cue& c : cues())
            for (int v = 0; v < c.variants; ++v) samples += c.synth(v, kSynthRate).samples.size();
        for (int loop = 0; loop < kMusicLoops; ++loop) samples += synthMusic(loop).pcm.samples.size();
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(BM_AudioSynthesizeEverything)->Unit(benchmark::kMillisecond);

void BM_AudioTenCuesInOneFrame(benchmark::State& state) {
    std::vector<VoicePolicy::Limits> limits;
    std::vector<float> seconds;
    for (const Cue& c : cues()) {
        limits.push_back({c.maxVoices, c.minInterval});
        seconds.push_back(c.synth(0, kSynthRate).seconds());
    }
    VoicePolicy policy(24, limits);
    policy.setReserve(0.24f);
    constexpr std::string_view frame[] = {"pickup", "money", "money", "bill", "serve",
                                          "step",   "pay",   "money", "upgrade", "vip"};
    double now = 0;
    int run = 0;
    for (auto _ : state) {
        for (std::string_view name : frame) {
            const int c = findCue(name);
            const Cue& cue = cues()[size_t(c)];
            const float pitch = cue.pitch(float(run++ % 16));
            benchmark::DoNotOptimize(policy.start(c, cue.gain, kPeak, seconds[size_t(c)] / pitch, now));
        }
        for (int v = 0; v < policy.voiceCount(); ++v) benchmark::DoNotOptimize(policy.takeChanged(v));
        now += 1.0 / 60;
        policy.update(now);
    }
}
BENCHMARK(BM_AudioTenCuesInOneFrame);

}  // namespace
