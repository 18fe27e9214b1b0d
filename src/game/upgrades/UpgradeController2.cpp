/*
 * Sells the restaurant's and the player's upgrades from a ten-row canvas, with levels kept in the
 * save record's second upgrade array. Each selling button goes through purchase, which pays, tells
 * the affected part of the game through notify, reloads the record and redraws the rows. As long
 * as the first carry level has not been taken, the other rows are blocked. The canvas follows the
 * player: entering the pad opens it, walking about closes it, and stopping again on the pad
 * reopens it. Two references drive that: playerInside_ for who stands on the pad, player for whom
 * the canvas was last opened.
 */
#include "game/upgrades/UpgradeController2.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/Cues.h"
#include "game/core/SceneData.h"
#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterMover.h"
#include "game/save/SaveLoadSystem.h"
#include "game/upgrades/PlayerUpgradeController.h"
#include "game/upgrades/UpgradeRows.h"
#include "game/upgrades/UpgradeStation.h"

namespace mc {

ENG_REGISTER_COMPONENT(UpgradeController2);

eng::Instance<UpgradeController2> UpgradeController2::instance;

void UpgradeController2::Awake() {
    instance.claim(this);
    // Done in Awake because the staff station asks UpgradeSlots for the current scene in its
    // Start. The address of the field is handed over, not its value.
    UpgradeSlots::claimScene(this, &SceneIndex);
}

// The one place that ties a row number to its prices. The order must match the labels in
// allUpgrades and the names in validate, or a row would show or report another row's prices.
const std::vector<int>& UpgradeController2::priceTable(int k) const {
    switch (k) {
        case 0: return characterCarryCapacityMoney;
        case 1: return CollectChargeSpeedIncreaseMoney;
        case 2: return HotDogLineCapacityIncreaseMoney;
        case 3: return VIPtipsMoney;
        case 4: return PizzaLineCapacityIncreaseMoney;
        case 5: return HotDogTruckDecorationUpgradeMoney;
        case 6: return HamburgerTruckDecorationUpgradeMoney;
        case 7: return PizzaTruckDecorationUpgradeMoney;
        case 8: return CustomerEatSpeedIncreaseMoney;
        case 9: return CustomerMoveSpeedIncreaseMoney;
        default: throw std::out_of_range("UpgradeController2 has rows 0 to 9, not " + std::to_string(k));
    }
}

int UpgradeController2::highestLevelOfRow(int row) const {
    // Each price buys one level, so three prices give a highest level of 3. The range test comes
    // first because priceTable throws on an unknown row.
    return row >= 0 && row < kRows ? int(priceTable(row).size()) : -1;
}

void UpgradeController2::CheckMaxOrNot() {
    const auto& slots = SaveLoadSystem::held().upgrades2;
    pressable_.fill(false);
    std::array<std::string, kRows> labels;
    for (int k = 0; k < kRows; ++k) {
        upgradestation::RowLabel label = upgradestation::rowLabel(slots, slotOfRow(k), priceTable(k));
        labels[size_t(k)] = label.text;
        pressable_[size_t(k)] = label.atMax;
    }
    // Read from the record and not from the wallet or the label, so the block lifts only when the
    // first level is really there.
    bool firstBought = upgraderows::levelIn(slots, slotOfRow(kCarryCapacityRow)) != 0;
    if (!firstBought) {
        // Nothing else sells until the free first carry level is taken, whatever the wallet holds.
        labels[0] = "FREE";
        for (int k = 1; k < kRows; ++k) pressable_[size_t(k)] = true;
    }
    // The hint is wanted exactly while the first level is not bought. Its state equal to
    // firstBought therefore means it is wrong, and SetActive is called only then, not on each
    // redraw.
    if (eng::Object* hint = clickImage.get())
        if (hint->activeSelf() == firstBought) hint->SetActive(!firstBought);
    upgradestation::showRows(allUpgrades, labels, pressable_);
}

void UpgradeController2::createDontEnoghMoneyText() {
    upgraderows::notEnoughMoney(*world(), notEnoughMoneyText, upgradeCanvas.get());
}

namespace {
upgradestation::Station restaurantStationOf(UpgradeController2& c) {
    // The callback refers to the controller itself, so the Station must not outlive the call that
    // builds it.
    return {*c.world(), c.notEnoughMoneyText, c.upgradeCanvas.get(), false, [&c] { c.CheckMaxOrNot(); }};
}
}  // namespace

// Returns true only after payment. With prices 0, 50, 120 and level 1 the charge is 50, since the
// current level is the index of the next price.
bool UpgradeController2::purchase(int k) {
    const upgradestation::Station at = restaurantStationOf(*this);
    const auto& prices = priceTable(k);
    int slot = slotOfRow(k);
    int level = upgradestation::levelOnSale(at, pressable_[size_t(k)], slot, prices);
    if (level < 0 || !upgradestation::pay(at, prices[size_t(level)], slot)) return false;
    upgradestation::cheer(*world(), cue::Upgrade, gameObject()->position());
    // The effect is passed on only after payment, when the purchase can no longer be refused.
    notify(k);
    SaveLoadSystem::Load();
    CheckMaxOrNot();
    return true;
}

// Each row reaches only the part that uses it: carry and collect go to the player's stack, line
// capacity to the trucks, the rest to the scene's shared data. A part not in the scene is passed
// over; the purchase stands.
void UpgradeController2::notify(int k) {
    switch (k) {
        case kCarryCapacityRow:
        case kCollectSpeedRow:
            if (PlayerUpgradeController* p = PlayerUpgradeController::instance) p->characterStackUpgradeChanged();
            break;
        case kLineCapacityRow:
            // The loop walks a copy of the truck list, so UpgradeOccured may change the original
            // without upsetting the iteration.
            if (SceneData* data = SceneData::instance)
                for (auto& truck : std::vector(data->allTruck))
                    if (HotDogQueuManager* t = truck.get()) t->UpgradeOccured();
            break;
        default:
            if (SceneData* data = SceneData::instance) data->CheckUpgrades();
            break;
    }
}

void UpgradeController2::CharacterCarryCapacityIncrease() { purchase(kCarryCapacityRow); }
void UpgradeController2::CollectChargeSpeedIncrease() { purchase(kCollectSpeedRow); }
void UpgradeController2::HotDogLineCapacityIncrease() { purchase(kLineCapacityRow); }
void UpgradeController2::VIPupgradeButton() { purchase(kVipTipsRow); }
// This row and the three truck decoration rows take no money whatever their price tables hold; a
// press is simply declined. Their tables still feed the labels and the content checks.
void UpgradeController2::PizzaLineCapacityIncrease() { eng::Button::declinePress(); }
void UpgradeController2::HotDogTruckDecorationUpgrade() { eng::Button::declinePress(); }
void UpgradeController2::HamburgerTruckDecorationUpgrade() { eng::Button::declinePress(); }
void UpgradeController2::PizzaTruckDecorationUpgrade() { eng::Button::declinePress(); }
void UpgradeController2::CustomerEatSpeedIncrease() { purchase(kEatSpeedRow); }
void UpgradeController2::CustomerMoveSpeedIncrease() { purchase(kMoveSpeedRow); }

// Leaves player set on purpose of the reopening logic: after a close by button, Update sees the
// same shopper still near the opening spot and does not open the canvas again until they have
// walked off and stopped.
void UpgradeController2::CloseCanvas() { upgradestation::showCanvas(upgradeCanvas.get(), false); }

void UpgradeController2::Start() {
    // The record is loaded before the rows are drawn from it, and the canvas is closed last, so
    // the scene starts with it hidden even if it was left visible in the content.
    SaveLoadSystem::Load();
    CheckMaxOrNot();
    CloseCanvas();
}

void UpgradeController2::OnTriggerEnter(eng::Collider* other) {
    eng::Object* o = upgradestation::playerOf(other);
    if (!o) return;
    // Remembered apart from player, which Update clears when the shopper walks about while still
    // on the pad.
    playerInside_.reset(o);
    openFor(o);
    eng::Debug::Log("PlayerCame");
}

void UpgradeController2::openFor(eng::Object* o) {
    upgradestation::showCanvas(upgradeCanvas.get(), true);
    player.reset(o);
    // The anchor for the closing distance. It is set only on opening, so Update measures the way
    // from this spot and not from the previous frame: many small steps add up to a close.
    LastIntersactionPos = o->position();
}

void UpgradeController2::OnTriggerExit(eng::Collider* other) {
    eng::Object* o = upgradestation::playerOf(other);
    if (!o) return;
    // Cleared before the canvas closes, so Update has nobody to reopen it for. Another player
    // object leaving does not clear the one remembered.
    if (playerInside_.get() == o) playerInside_.reset();
    CloseCanvas();
}

void UpgradeController2::Update() {
    if (eng::Object* p = player.get()) {
        // Walking about on the pad closes the canvas: it is for a player who stopped to shop.
        if (glm::distance(LastIntersactionPos, p->position()) > kCloseDistance) {
            CloseCanvas();
            player.reset();
        }
        // While a shopper is held the reopening below is skipped, so the canvas cannot close and
        // open in one frame.
        return;
    }
    // Stopped to shop after all: the canvas opens again where the player stands, as at the enter (no
    // "PlayerCame": that line means a step onto the pad).
    eng::Object* inside = playerInside_.get();
    if (!inside) return;
    const CharacterMover* mover = inside->GetComponent<CharacterMover>();
    // An object without a CharacterMover cannot be seen to walk, so it counts as standing.
    if (!mover || !mover->moved()) openFor(inside);
}

bool UpgradeController2::invoke(const std::string& method, const std::vector<float>&) {
    using Op = void (UpgradeController2::*)();
    // Button names as the scene's content spells them; the strings must stay as they are even if a
    // method is renamed. Arguments are ignored.
    static const std::pair<const char*, Op> ops[] = {
        {"CharacterCarryCapacityIncrease", &UpgradeController2::CharacterCarryCapacityIncrease},
        {"CollectChargeSpeedIncrease", &UpgradeController2::CollectChargeSpeedIncrease},
        {"HotDogLineCapacityIncrease", &UpgradeController2::HotDogLineCapacityIncrease},
        {"VIPupgradeButton", &UpgradeController2::VIPupgradeButton},
        {"PizzaLineCapacityIncrease", &UpgradeController2::PizzaLineCapacityIncrease},
        {"HotDogTruckDecorationUpgrade", &UpgradeController2::HotDogTruckDecorationUpgrade},
        {"HamburgerTruckDecorationUpgrade", &UpgradeController2::HamburgerTruckDecorationUpgrade},
        {"PizzaTruckDecorationUpgrade", &UpgradeController2::PizzaTruckDecorationUpgrade},
        {"CustomerEatSpeedIncrease", &UpgradeController2::CustomerEatSpeedIncrease},
        {"CustomerMoveSpeedIncrease", &UpgradeController2::CustomerMoveSpeedIncrease},
        {"CloseCanvas", &UpgradeController2::CloseCanvas},
        {"CheckMaxOrNot", &UpgradeController2::CheckMaxOrNot},
    };
    return upgradestation::runNamed(*this, method, ops);
}

// Slots are SceneIndex × 10 + row in the save record's upgrade arrays.
void UpgradeController2::reflect(eng::FieldIO& io) {
    // The range accepts numbers beyond the record's scenes, which validate then reports by name.
    io("SceneIndex", SceneIndex, {0, 1000});
    if (!io.reading()) {
        io.written("pressable", eng::json(pressable_));
    }
    io("upgradeCanvas", upgradeCanvas)("notEnoughMoneyText", notEnoughMoneyText)("clickImage", clickImage);
    io("allUpgrades", allUpgrades);
    const eng::Range money{0, 1000000000};
    io("characterCarryCapacityMoney", characterCarryCapacityMoney, money);
    io("CollectChargeSpeedIncreaseMoney", CollectChargeSpeedIncreaseMoney, money);
    io("HotDogLineCapacityIncreaseMoney", HotDogLineCapacityIncreaseMoney, money);
    io("VIPtipsMoney", VIPtipsMoney, money);
    io("PizzaLineCapacityIncreaseMoney", PizzaLineCapacityIncreaseMoney, money);
    io("HotDogTruckDecorationUpgradeMoney", HotDogTruckDecorationUpgradeMoney, money);
    io("HamburgerTruckDecorationUpgradeMoney", HamburgerTruckDecorationUpgradeMoney, money);
    io("PizzaTruckDecorationUpgradeMoney", PizzaTruckDecorationUpgradeMoney, money);
    io("CustomerEatSpeedIncreaseMoney", CustomerEatSpeedIncreaseMoney, money);
    io("CustomerMoveSpeedIncreaseMoney", CustomerMoveSpeedIncreaseMoney, money);
    // Labels, the current shopper and the opening spot belong to the running scene, so they are
    // written out only.
    if (!io.reading()) {
        std::vector<std::string> labels = upgradestation::labelTexts(allUpgrades);
        io("labels", labels)("player", player)("LastIntersactionPos", LastIntersactionPos);
    }
}

void UpgradeController2::validate(std::vector<std::string>& problems) const {
    // Beyond this limit a level would have no slot of its own to be kept in.
    if (SceneIndex >= kScenesInRecord)
        problems.push_back("SceneIndex " + std::to_string(SceneIndex) +
                           " has no block of upgrade slots in the save record, which holds scenes 0 to " +
                           std::to_string(kScenesInRecord - 1));
    // A station that only carries the scene's number sells nothing; one with a canvas or prices sells.
    bool sells = bool(upgradeCanvas);
    // One non-empty table is enough to be checked as a shop, even without a canvas, so a forgotten
    // canvas is still reported.
    for (int k = 0; k < kRows; ++k) sells = sells || !priceTable(k).empty();
    if (!sells) return;
    static const char* const kNames[kRows] = {
        "characterCarryCapacityMoney", "CollectChargeSpeedIncreaseMoney", "HotDogLineCapacityIncreaseMoney",
        "VIPtipsMoney", "PizzaLineCapacityIncreaseMoney", "HotDogTruckDecorationUpgradeMoney",
        "HamburgerTruckDecorationUpgradeMoney", "PizzaTruckDecorationUpgradeMoney",
        "CustomerEatSpeedIncreaseMoney", "CustomerMoveSpeedIncreaseMoney"};
    // The last argument is true for row 0 alone, the one table that has to begin with a price of
    // 0.
    for (int k = 0; k < kRows; ++k) upgraderows::checkPrices(problems, kNames[k], priceTable(k), k == 0);
    // An empty table is refused too: with no first level to take, the other rows could not be
    // unblocked.
    if (characterCarryCapacityMoney.empty() || characterCarryCapacityMoney[0] != 0)
        problems.push_back(
            "characterCarryCapacityMoney must start with 0: its first level reads FREE, and until it is "
            "bought every other row stays blocked");
    upgradestation::checkParts(problems, allUpgrades, kRows, std::to_string(kRows), notEnoughMoneyText,
                               "upgradeCanvas", upgradeCanvas);
}

}  // namespace mc
