/*
 * Declares a component with two bot speeds, zero until set, and the one shared instance that Awake
 * claims.
 */
#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"

namespace mc {

// Scene-wide bot tuning values.
class GameData : public eng::Component {
    ENG_COMPONENT(GameData)
public:
    static eng::Instance<GameData> instance;

    float BotMoveSpeed = 0;
    float BotEatSpeed = 0;

    void Awake() override;
    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
