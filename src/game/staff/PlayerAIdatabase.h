#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"
#include "game/staff/PlayerAIMove.h"

namespace mc {

// The scene's list of waiter bots, in hiring order. Passes every order announcement to every listed bot;
// each bot keeps only those of its own tables. Tables and carriers reach it as IStaffRegistry.
class PlayerAIdatabase : public eng::Component, public IStaffRegistry {
    ENG_COMPONENT(PlayerAIdatabase)
public:
    static eng::Instance<PlayerAIdatabase> instance;

    std::vector<eng::Ref<PlayerAIMove>> AllPlayerAIlist;

    void AddMeToDictionary(AItableEat* _aItableEat, int _seatID, int _botIndex) override;
    void DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex) override;
    void CheckIfOrderStillNeed() override;

    void Awake() override;
    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
