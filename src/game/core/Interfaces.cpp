#include "game/core/Interfaces.h"

namespace mc {

eng::Instance<IStaffRegistry> IStaffRegistry::instance;
eng::Instance<ICameraDirector> ICameraDirector::instance;

}  // namespace mc
