/*
 * Relays order news from tables and carriers to the listed waiter bots, skipping empty references
 * and leaving each bot to decide whether the news concerns it.
 */
#include "game/staff/PlayerAIdatabase.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerAIdatabase);

eng::Instance<PlayerAIdatabase> PlayerAIdatabase::instance;

void PlayerAIdatabase::AddMeToDictionary(AItableEat* _aItableEat, int _seatID, int _botIndex) {
    // Unfiltered: a bot not hired yet still hears about orders of its tables.
    for (auto& bot : AllPlayerAIlist)
        if (PlayerAIMove* b = bot.get()) b->AddMeToDictionary(_aItableEat, _seatID, _botIndex);
}

void PlayerAIdatabase::DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex) {
    for (auto& bot : AllPlayerAIlist)
        if (PlayerAIMove* b = bot.get()) b->DeleteMeFromDictionary(_aItableEat, _botIndex);
}

// Carries no bot index: each bot judges by its own table leg and selected table.
void PlayerAIdatabase::CheckIfOrderStillNeed() {
    for (auto& bot : AllPlayerAIlist)
        if (PlayerAIMove* b = bot.get()) b->CheckIfOrderStillNeed();
}

// Claims both access points, so lookups by class and by interface reach this same component.
void PlayerAIdatabase::Awake() {
    instance.claim(this);
    IStaffRegistry::instance.claim(this, this);
}

void PlayerAIdatabase::reflect(eng::FieldIO& io) { io("AllPlayerAIlist", AllPlayerAIlist); }

}  // namespace mc
