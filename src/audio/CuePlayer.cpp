/*
 * Passes a stepped world's cues on to Audio, sets the music when the level changes, and numbers
 * the bills of a run.
 */
#include "audio/CuePlayer.h"

#include <algorithm>
#include <cstring>

#include "audio/Audio.h"
#include "game/core/Cues.h"

namespace mc::audio {

void CuePlayer::play(const eng::World& world, double clock) {
    if (int music = std::max(0, world.buildIndex); music != music_) Audio::setMusic(music_ = music);
    for (const eng::World::Cue& c : world.cues()) {
        float value = c.value;
        if (std::strcmp(c.name, cue::Money) == 0) {
            // Bills at 1.0, 1.3 and 2.0 seconds play as 0, 1 and 0; several in one call share the
            // clock and keep counting.
            run_ = clock - lastMoneyAt_ < kRunGap ? run_ + 1 : 0;
            lastMoneyAt_ = clock;
            value = float(run_);
        }
        Audio::play(c.name, value);
    }
}

}  // namespace mc::audio
