/*
 * Decides what a waiter bot does next by setting states on two sibling components, the fetch leg
 * and the table leg, which walk in their own updates. While they work the brain sits in Idle, and
 * it decides again once its state is WaitingCustomer: a waiting order starts the table leg, an
 * empty stack starts the fetch leg, and both can start in the same frame. Orders come in through
 * AddMeToDictionary to waiting_, which steers both the choice of a table and the redirecting of a
 * bot already on its way.
 */
#include "game/staff/PlayerAIMove.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/core/Tables.h"
#include "game/customers/AItableEat.h"
#include "game/customers/TableManager.h"
#include "game/player/AnimationController.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"
#include "game/staff/BotWalk.h"
#include "game/staff/PlayerAISendTable.h"
#include "game/staff/PlayerAITakeOrder.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerAIMove);

// Both legs are looked up on each call and may be null, so callers test the result.
PlayerAITakeOrder* PlayerAIMove::fetchLeg() const { return gameObject()->GetComponent<PlayerAITakeOrder>(); }
PlayerAISendTable* PlayerAIMove::tableLeg() const { return gameObject()->GetComponent<PlayerAISendTable>(); }

// Going Idle hands control to the leg: EventController does nothing until the state is
// WaitingCustomer again. The table leg also calls this when it reaches a table with an empty
// stack.
void PlayerAIMove::SendCharacterToTakeOrder() {
    if (PlayerAITakeOrder* leg = fetchLeg()) leg->_takeOrderEvents = PlayerAITakeOrder::TakeOrderEvents::MovingToMiddle;
    _playerAIevents = PlayerAIevents::Idle;
}

void PlayerAIMove::SendAItoGiveOrder() {
    if (PlayerAISendTable* leg = tableLeg()) {
        leg->_sendTableEvent = PlayerAISendTable::SendTableEvent::MovingToTable;
        // Entry 0 of MovePaths is the holding point, so tables are shifted by one: TableID 4 is
        // served from entry 5.
        leg->CurrentTableID = selectedTable + 1;
    }
    _playerAIevents = PlayerAIevents::Idle;
}

void PlayerAIMove::CharacterReadyWithOrder() { _playerAIevents = PlayerAIevents::WaitingCustomer; }

void PlayerAIMove::EnableAI() {
    eng::Debug::Log("AIEnabled");
    hired_ = true;
    // Filled on hiring, not in Start, so EventController has to allow for a null reference.
    _animationController.reset(gameObject()->GetComponent<AnimationController>());
    SendCharacterToTakeOrder();
    if (eng::Object* body = RealAI.get()) body->SetActive(true);
}

void PlayerAIMove::CheckUpgrades() {
    const SaveLoadSystem& record = SaveLoadSystem::current();
    // A scene without the registry or the station's scene number has no staff levels to read.
    SceneData* data = SceneData::instance;
    // currentSceneIndex throws when no station has claimed the scene, so this test must come
    // before it.
    if (!data || !UpgradeSlots::sceneKnown()) return;
    const auto& slots = record.upgrades;
    int s = UpgradeSlots::currentSceneIndex();
    // In scene 1 the speed level (row 2) is slot 1 × 10 + 2 = 12 and the capacity level (row 1) is
    // slot 11.
    int speedLevel = upgradeLevel(slots, UpgradeSlots::staffSlot(s, UpgradeSlots::kSpeedRow));
    int capacityLevel = upgradeLevel(slots, UpgradeSlots::staffSlot(s, UpgradeSlots::kCapacityRow));
    if (auto* agent = gameObject()->GetComponent<eng::NavMeshAgent>())
        agent->speed = atLevel(data->stuffMoveSpeed, speedLevel, agent->speed);
    if (CharacterStackManager* stack = _characterStackManager.get())
        stack->TotalStack(atLevel(data->stuffMaxStack, capacityLevel, stack->TotalStack()));
}

void PlayerAIMove::Start() {
    // The carry stack first: reading the upgrades writes its capacity.
    _characterStackManager.reset(gameObject()->GetComponent<CharacterStackManager>());
    CheckUpgrades();
}

// Runs just before a decision that depends on waiting_, not every frame. Between runs an entry's
// customer may be gone, so other readers test the reference first.
void PlayerAIMove::forgetGone() {
    std::erase_if(waiting_, [](const auto& e) { return !e.first; });
}

void PlayerAIMove::AddMeToDictionary(AItableEat* _aItableEat, int TableID, int _botIndex) {
    // The registry passes each announcement to every listed bot; this test keeps only the orders
    // of this bot's own tables.
    if (_botIndex != botIndex) return;
    eng::Debug::Log("Sipariş alındı" + std::to_string(_botIndex));
    // A repeated order changes the table in place, so the customer keeps its position in the queue
    // that SelectNewTable serves from the front.
    for (auto& [customer, table] : waiting_)
        if (customer.get() == _aItableEat) {
            table = TableID;  // at most once per customer
            return;
        }
    waiting_.emplace_back(eng::Ref<AItableEat>(_aItableEat), TableID);
}

void PlayerAIMove::DeleteMeFromDictionary(AItableEat* _aItableEat, int _botIndex) {
    if (_botIndex != botIndex) return;
    std::erase_if(waiting_, [&](const auto& e) { return e.first.get() == _aItableEat; });
}

void PlayerAIMove::CheckIfOrderStillNeed() {
    PlayerAISendTable* leg = tableLeg();
    // MovingToTable also covers a table leg still held back by fetching, so the target can change
    // before the walk starts. A bot already returning to the holding point is left alone.
    if (!leg || leg->_sendTableEvent != PlayerAISendTable::SendTableEvent::MovingToTable) return;
    // Without this, a customer that no longer exists could keep its table looking needed.
    forgetGone();
    orderIsAvailable = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&](const auto& e) { return e.second == selectedTable; });
    if (!orderIsAvailable) SelectNewTable();
}

// Takes the oldest order, not a weighted pick. With none left, WaitingCustomer lets
// EventController redirect the walk as soon as a new order arrives, or start a fetch if the stack
// is empty.
void PlayerAIMove::SelectNewTable() {
    if (!waiting_.empty()) {
        selectedTable = waiting_.front().second;
        SendAItoGiveOrder();
    } else {
        // The table leg keeps walking to where it was sent and comes back as usual.
        _playerAIevents = PlayerAIevents::WaitingCustomer;
    }
}

void PlayerAIMove::PickOneTable() {
    // One entry per waiting customer: a table with more of them is proportionally likelier.
    for (const auto& e : waiting_) pickRandomTable.push_back(e.second);
    // The caller makes sure waiting_ is not empty; otherwise there would be nothing to index.
    // Orders for tables 3, 3 and 5 give the list {3, 3, 5}, so table 3 is twice as likely as table
    // 5.
    int i = world()->random().Range(0, int(pickRandomTable.size()));
    selectedTable = pickRandomTable[size_t(i)];
    SendAItoGiveOrder();
    pickRandomTable.clear();
}

void PlayerAIMove::EventController() {
    switch (_playerAIevents) {
        case PlayerAIevents::Idle:
        case PlayerAIevents::GoingForTakingOrder:
        case PlayerAIevents::GoingForCustomer:
            break;
        case PlayerAIevents::WaitingCustomer: {
            forgetGone();
            if (waiting_.empty()) {
                if (AnimationController* a = _animationController.get()) a->playAnim(0, botwalk::kIdleAnimSpeed);
            } else {
                PickOneTable();
            }
            CharacterStackManager* stack = _characterStackManager.get();
            // Checked after a pick too: with orders waiting and no meals, both legs are started
            // and the table leg holds until the fetch leg is Idle. With meals but no orders, the
            // state stays WaitingCustomer and this case repeats on the next update.
            if (!stack || stack->currentStack <= 0) SendCharacterToTakeOrder();
            break;
        }
        default:
            eng::throwEnumOutOfRange("PlayerAIevents", int(_playerAIevents));
    }
}

void PlayerAIMove::Update() {
    if (world()->input().GetKeyDown("D"))
        for (const auto& [customer, table] : waiting_)
            eng::Debug::Log("var" + std::to_string(customer ? customer->MySeatID() : -1) + " value:" +
                            std::to_string(table));
    EventController();
}

void PlayerAIMove::reflect(eng::FieldIO& io) {
    io("RealAI", RealAI)("botIndex", botIndex, {0, 1000})("_playerAIevents", _playerAIevents);
    // Loading takes only the three fields above; what follows is run-time state that is written
    // but not read back.
    if (!io.reading()) {
        eng::json orders = eng::json::array();
        for (const auto& [customer, table] : waiting_) {
            eng::Object* o = customer ? customer->gameObject() : nullptr;
            orders.push_back({{"customer", o ? eng::json(o->path()) : eng::json()}, {"table", table}});
        }
        // Dumps only: the map is built at run time from the customers' orders.
        io.written("waitingCustomers", std::move(orders));
        io("selectedTable", selectedTable)("hired", hired_)("_characterStackManager", _characterStackManager);
        io("_animationController", _animationController);
    }
}

void PlayerAIMove::validate(std::vector<std::string>& problems) const {
    auto* self = gameObject();
    auto* stack = self->GetComponent<CharacterStackManager>();
    if (!stack) {
        problems.push_back("a waiter bot needs a CharacterStackManager to carry meals");
    } else {
        if (stack->RealPlayer) problems.push_back("a waiter bot's CharacterStackManager must have RealPlayer false");
        // Full must mean the same to the stack and to the fetch leg waiting for it.
        int largest = 0;
        // The largest capacity over all levels counts, since the stack may be upgraded that far.
        world()->each<SceneData>([&](const SceneData& d) {
            for (int c : d.stuffMaxStack) largest = std::max(largest, c);
        });
        if (size_t(largest) > stack->StackPlaces.size())
            problems.push_back("stuffMaxStack reaches " + std::to_string(largest) + " but this bot has only " +
                               std::to_string(stack->StackPlaces.size()) +
                               " StackPlaces: its stack could never count as full");
    }
    // The negated comparison also reports a stoppingDistance that is NaN.
    if (auto* agent = self->GetComponent<eng::NavMeshAgent>()) {
        // The legs count a point reached within kArrival; an agent that stops short of that never gets there.
        if (!(agent->stoppingDistance < botwalk::kArrival))
            problems.push_back("the NavMeshAgent's stoppingDistance is " + eng::formatNumber(agent->stoppingDistance) +
                               ": a waiter bot's must be below " + eng::formatNumber(botwalk::kArrival) +
                               ", or it stops short of every point it walks to");
    } else {
        problems.push_back("a waiter bot needs a NavMeshAgent to walk");
    }
    if (!fetchLeg()) problems.push_back("a waiter bot needs its fetch leg, PlayerAITakeOrder");
    PlayerAISendTable* leg = tableLeg();
    if (!leg) {
        problems.push_back("a waiter bot needs its table leg, PlayerAISendTable");
        return;
    }
    // Every table this bot serves needs a serving point.
    world()->each<TableManager>([&](const TableManager& t) {
        if (t.botIndex != botIndex) return;
        // Same shift as in SendAItoGiveOrder: TableID 4 needs entry 5, so MovePaths must hold at
        // least six entries.
        size_t entry = size_t(t.TableID) + 1;
        if (entry >= leg->MovePaths.size() || !leg->MovePaths[entry])
            problems.push_back("table \"" + t.gameObject()->path() + "\" (TableID " + std::to_string(t.TableID) +
                               ") is served by bot " + std::to_string(botIndex) + " but PlayerAISendTable.MovePaths " +
                               (entry >= leg->MovePaths.size() ? "has no entry " : "names no object at entry ") +
                               std::to_string(entry) + " for it");
    });
}

}  // namespace mc
