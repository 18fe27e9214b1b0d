#pragma once
#include "engine/World.h"

namespace mc::audio {

// The sound of a world's step: each of its cues (World::cue) and the music of its level (a scene outside
// the build's list plays the first level's). A run of bills collected climbs in pitch, tick by tick, and a
// pause in the collecting starts it again.
class CuePlayer {
public:
    static constexpr float kRunGap = 0.4f;  // seconds without a bill that end a run
    // `clock`: seconds, any origin, never going back.
    void play(const eng::World& world, double clock);

private:
    double lastMoneyAt_ = -1e9;
    int run_ = 0;
    int music_ = -2;
};

}  // namespace mc::audio
