/*
 * Gives the static instance members their single definition, which the linker needs.
 */
#include "game/core/Interfaces.h"

namespace mc {

eng::Instance<IStaffRegistry> IStaffRegistry::instance;
eng::Instance<ICameraDirector> ICameraDirector::instance;
eng::Instance<IAwayMeter> IAwayMeter::instance;

}  // namespace mc
