#include "game/core/GameData.h"

namespace mc {

ENG_REGISTER_COMPONENT(GameData);

GameData* GameData::instance = nullptr;

void GameData::Awake() { instance = this; }

void GameData::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameData::reflect(eng::FieldIO& io) { io("BotMoveSpeed", BotMoveSpeed)("BotEatSpeed", BotEatSpeed); }

}  // namespace mc
