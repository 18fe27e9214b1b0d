#include "game/staff/PlayerAIMove.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerAIMove);

}  // namespace mc
