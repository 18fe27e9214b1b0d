/*
 * Registers a marker component with the engine and defines nothing else.
 */
#include "game/customers/MainTableManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(MainTableManager);

}  // namespace mc
