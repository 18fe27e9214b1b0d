/*
 * Sells bot hires and two upgrades shared by the bots, with the levels kept in the save record's
 * staff array. The player's trigger enter opens the canvas, and its buttons arrive by name through
 * invoke. A purchase asks for the level on sale, pays, applies the effect and redraws the rows. A
 * row's level is also the index of its next price, and for the hire row the index of the next bot
 * in the registry. pressable_ reads the other way round: true means the row is blocked.
 */
#include "game/upgrades/UpgradeController.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/Cues.h"
#include "game/core/SceneData.h"
#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/upgrades/UpgradeController2.h"
#include "game/upgrades/UpgradeRows.h"
#include "game/upgrades/UpgradeStation.h"

namespace mc {

ENG_REGISTER_COMPONENT(UpgradeController);
MC_READS_SCENE_REGISTRY(UpgradeController);

namespace {
// Null for a missing registry, an index outside its list or an empty entry, so callers need only
// one test.
PlayerAIMove* botAt(int i) {
    PlayerAIdatabase* db = PlayerAIdatabase::instance;
    if (!db || i < 0 || size_t(i) >= db->AllPlayerAIlist.size()) return nullptr;
    return db->AllPlayerAIlist[size_t(i)].get();
}

upgradestation::Station staffStationOf(UpgradeController& c) {
    // The callback holds the controller by reference, so a Station is built for one call and not
    // kept.
    return {*c.world(), c.notEnoughMoneyText, c.UpgradeCanvas.get(), true, [&c] { c.UpdateText(); }};
}
}  // namespace

// The first hire needs no table. In scene 1 the hire after 2 bots looks at entry 1 × 20 + 10 = 30
// of TableUnlock, where -1 means still locked. An entry beyond the record's end counts as locked,
// and so does a hire past the last gate.
bool UpgradeController::gateOpen(int hired) const {
    if (hired <= 0) return true;
    if (hired > int(kHireGateTables.size())) return false;
    const auto& unlocked = SaveLoadSystem::held().TableUnlock;
    int table = SceneIndex * kTablesPerScene + kHireGateTables[size_t(hired - 1)];
    return size_t(table) < unlocked.size() && unlocked[size_t(table)] != -1;
}

void UpgradeController::UpdateText() {
    const auto& slots = SaveLoadSystem::held().upgrades;
    std::array<std::string, kRows> labels;
    int hired = upgraderows::levelIn(slots, slot(kHireRow));
    // Tested before the gate: gateOpen also refuses a fourth bot's successor, and a full staff
    // would otherwise read "LOCKED". With three prices, three hired bots already read "MAX".
    if (size_t(hired) >= HireStuffCosts.size() || hired >= kMaxBots) {
        labels[0] = "MAX";
        pressable_[0] = true;
    } else if (!gateOpen(hired)) {
        labels[0] = "LOCKED";
        pressable_[0] = true;
    } else {
        labels[0] = upgraderows::priceLabel(HireStuffCosts[size_t(hired)]);
        pressable_[0] = false;
    }
    // Capacity and speed have no gate, so the shared label helper is enough. The hire row above
    // sets its flag both ways, because a table unlocked between two calls opens it.
    auto row = [&](int k, const std::vector<int>& prices) {
        upgradestation::RowLabel label = upgradestation::rowLabel(slots, slot(k), prices);
        labels[size_t(k)] = label.text;
        if (label.atMax) pressable_[size_t(k)] = true;
    };
    row(kCapacityRow, MaxCapacityCost);
    row(kSpeedRow, StuffMoveSpeedCost);
    upgradestation::showRows(allUpgrades, labels, pressable_);
}

void UpgradeController::createDontEnoghMoneyText() {
    upgraderows::notEnoughMoney(*world(), notEnoughMoneyText, UpgradeCanvas.get());
}

void UpgradeController::EnableHotDogAI() {
    const upgradestation::Station at = staffStationOf(*this);
    // The level doubles as the number of bots hired: with 2 hired, the price is HireStuffCosts[2]
    // and the bot is entry 2 of the list. A negative result means nothing is on sale.
    int hired = upgradestation::levelOnSale(at, pressable_[kHireRow], slot(kHireRow), HireStuffCosts);
    if (hired < 0) return;
    PlayerAIMove* bot = botAt(hired);
    if (hired >= kMaxBots || !bot) {
        // Nothing to hire (content checks report a list shorter than the hires): take no money for it.
        UpdateText();
        eng::Button::declinePress();
        return;
    }
    // The bot starts work only once its hire is paid for and in the record.
    if (!upgradestation::pay(at, HireStuffCosts[size_t(hired)], slot(kHireRow))) return;
    upgradestation::cheer(*world(), cue::Hire, bot->gameObject()->position());
    bot->EnableAI();
    UpdateText();
}

// Nothing below the payment runs unless it succeeds, so a refused purchase changes neither the
// bots nor the labels.
void UpgradeController::raise(int k, const std::vector<int>& prices) {
    const upgradestation::Station at = staffStationOf(*this);
    int level = upgradestation::levelOnSale(at, pressable_[size_t(k)], slot(k), prices);
    if (level < 0 || !upgradestation::pay(at, prices[size_t(level)], slot(k))) return;
    // Scene-wide values are refreshed here, while the bots' own are refreshed one by one at the
    // end.
    if (SceneData* data = SceneData::instance) data->CheckUpgrades();
    upgradestation::cheer(*world(), cue::Upgrade, gameObject()->position());
    UpdateText();
    SaveLoadSystem::Load();
    // Bots not hired yet too, so a bot hired later starts with what was bought.
    if (PlayerAIdatabase* db = PlayerAIdatabase::instance)
        for (auto& bot : db->AllPlayerAIlist)
            if (PlayerAIMove* b = bot.get()) b->CheckUpgrades();
}

void UpgradeController::IncreaseMaxCapacity() { raise(kCapacityRow, MaxCapacityCost); }
void UpgradeController::IncreaseMoveSpeed() { raise(kSpeedRow, StuffMoveSpeedCost); }

void UpgradeController::CloseCanvas() { upgradestation::showCanvas(UpgradeCanvas.get(), false); }

void UpgradeController::CheckUpgrades() {
    // A damaged record may say any number: no more than the bots there are, four at most.
    int hired =
        std::min(upgraderows::levelIn(SaveLoadSystem::current().upgrades, slot(kHireRow)), int(kMaxBots));
    // Puts bots hired earlier back to work. A record of 2 enables entries 0 and 1, which works
    // because hires go in list order; reordering AllPlayerAIlist would change who comes back.
    // Empty entries are passed over.
    for (int i = 0; i < hired; ++i)
        if (PlayerAIMove* bot = botAt(i)) bot->EnableAI();
}

void UpgradeController::Start() {
    // Must come first: slot() and gateOpen() both compute from SceneIndex, so labels and hires
    // would otherwise be taken from scene 0.
    SceneIndex = UpgradeSlots::currentSceneIndex();
    UpdateText();
    CheckUpgrades();
    const auto& unlocked = SaveLoadSystem::held().TableUnlock;
    // Covers the tables of scenes 0 and 1, whichever scene is running. An entry the record does
    // not have is logged as -1, the same as a locked one.
    for (int i = 0; i < kLoggedTables; ++i)
        eng::Debug::Log("Table ID:" + std::to_string(i) + " " +
                        (size_t(i) < unlocked.size() ? std::to_string(unlocked[size_t(i)]) : "-1"));
}

void UpgradeController::OnTriggerEnter(eng::Collider* other) {
    if (!upgradestation::playerOf(other)) return;
    upgradestation::showCanvas(UpgradeCanvas.get(), true);
    // Redrawn on each visit, since a table unlocked since the last one may have opened the next
    // hire.
    UpdateText();
}

void UpgradeController::OnTriggerExit(eng::Collider* other) {
    if (upgradestation::playerOf(other)) CloseCanvas();
}

bool UpgradeController::invoke(const std::string& method, const std::vector<float>&) {
    using Op = void (UpgradeController::*)();
    // The names are what the scene's buttons call, so renaming a method must leave its string
    // alone. CheckUpgrades is not in the list and cannot be called this way.
    static const std::pair<const char*, Op> ops[] = {
        {"EnableHotDogAI", &UpgradeController::EnableHotDogAI},
        {"IncreaseMaxCapacity", &UpgradeController::IncreaseMaxCapacity},
        {"IncreaseMoveSpeed", &UpgradeController::IncreaseMoveSpeed},
        {"CloseCanvas", &UpgradeController::CloseCanvas},
        {"UpdateText", &UpgradeController::UpdateText},
    };
    return upgradestation::runNamed(*this, method, ops);
}

void UpgradeController::reflect(eng::FieldIO& io) {
    io("UpgradeCanvas", UpgradeCanvas)("notEnoughMoneyText", notEnoughMoneyText)("allUpgrades", allUpgrades);
    // Flags, labels and SceneIndex are results worked out at run time, so they are written but not
    // read.
    if (!io.reading()) {
        io.written("pressable", eng::json(pressable_));
    }
    const eng::Range money{0, 1000000000};
    io("HireStuffCosts", HireStuffCosts, money)("MaxCapacityCost", MaxCapacityCost, money)(
        "StuffMoveSpeedCost", StuffMoveSpeedCost, money);
    if (!io.reading()) {
        std::vector<std::string> labels = upgradestation::labelTexts(allUpgrades);
        io("labels", labels)("SceneIndex", SceneIndex);
    }
}

void UpgradeController::validate(std::vector<std::string>& problems) const {
    upgradestation::checkParts(problems, allUpgrades, kRows, "3: hire, capacity, speed", notEnoughMoneyText,
                               "UpgradeCanvas", UpgradeCanvas);
    upgraderows::checkPrices(problems, "HireStuffCosts", HireStuffCosts);
    upgraderows::checkPrices(problems, "MaxCapacityCost", MaxCapacityCost);
    upgraderows::checkPrices(problems, "StuffMoveSpeedCost", StuffMoveSpeedCost);
    // The registry must list a bot for every hire this station sells.
    size_t bots = 0;
    // Without a registry the count stays 0, which is a problem only if the station sells hires.
    world()->each<PlayerAIdatabase>([&](const PlayerAIdatabase& db) { bots = db.AllPlayerAIlist.size(); });
    // With five prices hireableBots() is 4, so a registry of 3 is reported and one of 4 passes. A
    // shorter list would leave a hire on sale with no bot behind it.
    if (bots < size_t(hireableBots()))
        problems.push_back("HireStuffCosts sells " + std::to_string(hireableBots()) +
                           " bots but the staff registry lists " + std::to_string(bots) +
                           " in AllPlayerAIlist");
}

}  // namespace mc
