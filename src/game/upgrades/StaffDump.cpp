// The runner's view of the upgrades and the staff: each station row's label and whether it is blocked, and
// each bot with its state, its legs, its stack, the table it serves and where its agent is heading.
#include "engine/Dump.h"
#include "engine/Nav.h"
#include "engine/World.h"
#include "game/player/CharacterStackManager.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAISendTable.h"
#include "game/staff/PlayerAITakeOrder.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"

namespace mc {
namespace {

// Serves both station types, which share the names kRows, allUpgrades and pressable without a
// common base.
template <class Station>
eng::json rowsOf(const Station& s) {
    eng::json rows = eng::json::array();
    for (int k = 0; k < Station::kRows; ++k) {
        // Goes by kRows, not by the list's length: a missing or unset Text gives a null label and
        // the row keeps its place.
        const eng::Text* t = size_t(k) < s.allUpgrades.size() ? s.allUpgrades[size_t(k)].get() : nullptr;
        // pressable(k) is true for a row that cannot be bought, which is why it goes out unchanged
        // as "blocked": a staff hire reading "MAX" or "LOCKED" has true here.
        rows.push_back({{"label", t ? eng::json(t->text) : eng::json()}, {"blocked", s.pressable(k)}});
    }
    return rows;
}

eng::json staffSummary(eng::World& w) {
    eng::json stations = eng::json::array(), bots = eng::json::array();
    w.each<UpgradeController2>([&](UpgradeController2& s) {
        // A station without a canvas may be there only to carry the scene's number, so it is left
        // out.
        if (s.upgradeCanvas) stations.push_back({{"path", s.gameObject()->path()}, {"rows", rowsOf(s)}});
    });
    w.each<UpgradeController>([&](UpgradeController& s) {
        stations.push_back({{"path", s.gameObject()->path()}, {"rows", rowsOf(s)}});
    });
    w.each<PlayerAIMove>([&](PlayerAIMove& b) {
        eng::Object* o = b.gameObject();
        // These keys are there for each bot, hired or not; the ones below appear only when the bot
        // has the component behind them.
        eng::json j{{"path", o->path()},
                    {"hired", b.hired()},
                    {"state", eng::enumName(b._playerAIevents)},
                    {"selectedTable", b.selectedTableId()},
                    {"waitingOrders", b.waitingCustomers().size()}};
        if (auto* f = o->GetComponent<PlayerAITakeOrder>()) j["fetch"] = eng::enumName(f->_takeOrderEvents);
        if (auto* t = o->GetComponent<PlayerAISendTable>()) j["tableLeg"] = eng::enumName(t->_sendTableEvent);
        if (auto* st = o->GetComponent<CharacterStackManager>())
            j["stack"] = {{"carried", st->currentStack}, {"capacity", st->capacity()}};
        if (auto* a = o->GetComponent<eng::NavMeshAgent>()) {
            eng::Vec3 d = a->destination();
            j["destination"] = {eng::dumpFloat(d.x), eng::dumpFloat(d.y), eng::dumpFloat(d.z)};
            j["speed"] = eng::dumpFloat(a->speed);
        }
        bots.push_back(std::move(j));
    });
    // A scene with neither stations nor bots gives null instead of two empty lists.
    if (stations.empty() && bots.empty()) return nullptr;
    return {{"stations", stations}, {"bots", bots}};
}

}  // namespace

ENG_REGISTER_DUMP_SECTION(staff, staffSummary);

}  // namespace mc
