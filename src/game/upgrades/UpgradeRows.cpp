/*
 * Turns saved levels and price tables into what a row shows, and a press into a paid level. A
 * purchase takes two calls in order: canPay compares the wallet with the price and handles the
 * refusal, then buyLevel spends and writes the level without looking at the balance itself. Both
 * decline the press when they return false, so a caller has only to stop.
 */
#include "game/upgrades/UpgradeRows.h"

#include "engine/Object.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/core/Cues.h"
#include "game/core/Tables.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveLoadSystem.h"

namespace mc::upgraderows {

int levelIn(const std::vector<std::int32_t>& slots, int slot) { return upgradeLevel(slots, slot); }

std::string priceLabel(int price) { return "$" + std::to_string(price); }

void showRow(eng::Text* label, const std::string& text, bool blocked) {
    if (!label) return;
    label->text = text;
    // The climb starts at the label's own object and ends at the first button met, so a button
    // further out keeps its state.
    for (eng::Object* o = label->gameObject(); o; o = o->parent())
        if (auto* button = o->GetComponent<eng::Button>()) {
            button->interactable = !blocked;
            return;
        }
}

void notEnoughMoney(eng::World& world, const eng::Prefab& notice, eng::Object* canvas) {
    if (notice) world.Instantiate(notice, canvas);
    world.cue(cue::NoMoney);
}

bool canPay(PlayerMoneyData* wallet, int price, eng::World& world, const eng::Prefab& notice,
            eng::Object* canvas) {
    // A balance equal to the price is enough: 50 pays for 50.
    if (wallet && wallet->TotalMoney() >= price) return true;
    notEnoughMoney(world, notice, canvas);
    eng::Button::declinePress();
    return false;
}

bool buyLevel(PlayerMoneyData& wallet, int price, bool staff, int slot) {
    // Checked before the money goes: it must not leave the wallet for a level that is not written.
    if (slot < 0) {
        eng::Button::declinePress();
        return false;
    }
    wallet.spend(price, [&](SaveLoadSystem& record) {
        auto& slots = staff ? record.upgrades : record.upgrades2;
        int level = levelIn(slots, slot);
        // With 10 entries and slot 12 the array grows to 13, the new entries at 0, before the
        // write below indexes it.
        if (std::size_t(slot) >= slots.size()) slots.resize(std::size_t(slot) + 1, 0);
        // From the level the price was read at, so a damaged negative level is not paid for again.
        slots[std::size_t(slot)] = level + 1;
    });
    return true;
}

void checkPrices(std::vector<std::string>& problems, const char* field, const std::vector<int>& prices,
                 bool freeFirst) {
    for (std::size_t i = 0; i < prices.size(); ++i) {
        // An entry gets at most one message, and each is compared only with its neighbour: 50, 40,
        // 45 reports index 1 alone.
        if (prices[i] <= 0 && !(freeFirst && i == 0))
            problems.push_back(std::string(field) + "[" + std::to_string(i) + "] is " + std::to_string(prices[i]) +
                               ": every level on sale costs something");
        else if (i > 0 && prices[i] < prices[i - 1])
            problems.push_back(std::string(field) + "[" + std::to_string(i) + "] is " + std::to_string(prices[i]) +
                               ", below the level before it (" + std::to_string(prices[i - 1]) +
                               "): prices rise along a row");
    }
}

}  // namespace mc::upgraderows
