/*
 * Claims the shared instance on Awake and reflects both bot speeds with a range of 0 to 100.
 */
#include "game/core/GameData.h"

namespace mc {

ENG_REGISTER_COMPONENT(GameData);

eng::Instance<GameData> GameData::instance;

void GameData::Awake() { instance.claim(this); }

void GameData::reflect(eng::FieldIO& io) {
    io("BotMoveSpeed", BotMoveSpeed, {0, 100})("BotEatSpeed", BotEatSpeed, {0, 100});
}

}  // namespace mc
