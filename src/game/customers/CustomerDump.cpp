// The runner's view of the court: every customer with what it is doing, every seat's condition and every
// unlock spot's paid total, so a scripted run can be checked from its dump alone.
#include "engine/Dump.h"
#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/AImoneyDrop.h"
#include "game/customers/AItableEat.h"
#include "game/customers/AItruckEat.h"
#include "game/customers/SeatData.h"
#include "game/customers/TableManager.h"
#include "game/money/TableUnlock.h"

namespace mc {
namespace {

// Makes one pass over the world for each list, taking customers from AIcontroller, seats from
// TableManager and unlock spots from TableUnlock.
eng::json courtSummary(eng::World& w) {
    eng::json customers = eng::json::array(), seats = eng::json::array(), spots = eng::json::array();
    w.each<AIcontroller>([&](AIcontroller& c) {
        eng::json j{{"path", c.gameObject()->path()}};
        auto* pay = c.gameObject()->GetComponent<AImoneyDrop>();
        // A customer without an AImoneyDrop is reported as not a VIP.
        j["VIP"] = pay && pay->VIP;
        // The table behaviour is looked for first. A customer with neither behaviour has no
        // behaviour or state key, only its path, VIP and leaving.
        if (AItableEat* t = c.tableEat()) {
            j["behaviour"] = "AItableEat";
            j["state"] = eng::enumName(t->_tableEvent);
            j["table"] = t->MySeatID();
            // The source is held as an interface, so the cast tells whether it is a seat; for
            // another kind of source the key is left out.
            if (auto* seat = dynamic_cast<SeatData*>(c.source())) j["seat"] = seat->gameObject()->path();
        } else if (AItruckEat* q = c.truckEat()) {
            j["behaviour"] = "AItruckEat";
            j["state"] = eng::enumName(q->_aItruckEatEvents);
            j["place"] = q->queueIndex();
        }
        j["leaving"] = c.leaving();
        customers.push_back(std::move(j));
    });
    w.each<TableManager>([&](TableManager& t) {
        // The same index reads Seats and conditions(), so the loop stops at the shorter of the
        // seat list and kMaxSeats.
        for (size_t i = 0; i < t.Seats.size() && i < size_t(TableManager::kMaxSeats); ++i) {
            eng::Object* s = t.Seats[i].get();
            // An empty slot is still listed, with an empty path, so the entries of a table stay in
            // slot order.
            seats.push_back(
                {{"seat", s ? s->path() : ""}, {"table", t.TableID}, {"condition", t.conditions()[i]}});
        }
    });
    w.each<TableUnlock>([&](TableUnlock& u) {
        spots.push_back({{"path", u.gameObject()->path()},
                         {"tableID", u.tableID},
                         {"paid", u.paid()},
                         {"price", u.moneyToUnlock},
                         {"shown", u.realTable && u.realTable->activeSelf()}});
    });
    // With nothing to report the result is null rather than an object holding three empty lists.
    if (customers.empty() && seats.empty() && spots.empty()) return nullptr;
    return {{"customers", customers}, {"seats", seats}, {"unlockSpots", spots}};
}

}  // namespace

ENG_REGISTER_DUMP_SECTION(court, courtSummary);

}  // namespace mc
