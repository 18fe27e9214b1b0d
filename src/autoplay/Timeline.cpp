/*
 * Gives each milestone kind its lower-case word as a string literal, so callers never free it; a
 * value outside the enum yields "?".
 */
#include "autoplay/Timeline.h"

namespace mc::autoplay {

const char* kindName(Milestone::Kind k) {
    switch (k) {
        case Milestone::Kind::Unlock: return "unlock";
        case Milestone::Kind::Upgrade: return "upgrade";
        case Milestone::Kind::Hire: return "hire";
        case Milestone::Kind::Exit: return "exit";
        case Milestone::Kind::Renovate: return "renovation";
    }
    return "?";
}

}  // namespace mc::autoplay
