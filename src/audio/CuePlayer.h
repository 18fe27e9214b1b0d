#pragma once
#include "engine/World.h"

namespace mc::audio {

// Gives each of a step's cues (World::cue) its sound. A run of bills collected climbs in pitch, tick by
// tick, and a pause in the collecting starts it again.
class CuePlayer {
public:
    static constexpr float kRunGap = 0.4f;  // seconds without a bill that end a run
    // `clock`: seconds, any origin, never going back.
    void play(const eng::World& world, double clock);

private:
    double lastMoneyAt_ = -1e9;
    int run_ = 0;
};

}  // namespace mc::audio
