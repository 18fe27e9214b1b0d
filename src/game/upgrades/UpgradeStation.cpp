/*
 * Draws a station's rows from the saved levels and takes a press through to a paid level.
 * levelOnSale gives an index into the price table, and the price found there is what pay expects;
 * -1 is no index, so the press must end there. Labels and presses each read the level from the
 * slots afresh, which is how a press can find a row sold out while its label still shows a price.
 */
#include "game/upgrades/UpgradeStation.h"

#include "engine/Application.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveLoadSystem.h"
#include "game/upgrades/UpgradeRows.h"

namespace mc::upgradestation {

eng::Object* playerOf(eng::Collider* other) {
    // The tag is read from the collider's own object, so a differently tagged child of the player
    // does not count.
    eng::Object* o = other->gameObject();
    return o->tag == "Player" ? o : nullptr;
}

void showCanvas(eng::Object* canvas, bool on) {
    if (canvas) canvas->SetActive(on);
}

RowLabel rowLabel(const std::vector<std::int32_t>& slots, int slot, const std::vector<int>& prices) {
    int level = upgraderows::levelIn(slots, slot);
    // The level is both the number bought and the index of the next price: with prices 50 and 100,
    // level 0 shows $50, level 1 $100 and level 2 MAX. An empty table shows MAX at once.
    if (std::size_t(level) < prices.size())
        return {upgraderows::priceLabel(prices[std::size_t(level)]), false};
    return {"MAX", true};
}

void showRows(const std::vector<eng::Ref<eng::Text>>& labels, std::span<const std::string> texts,
              std::span<const bool> blocked) {
    for (std::size_t k = 0; k < texts.size() && k < blocked.size() && k < labels.size(); ++k)
        upgraderows::showRow(labels[k].get(), texts[k], blocked[k]);
}

std::vector<std::string> labelTexts(const std::vector<eng::Ref<eng::Text>>& labels) {
    std::vector<std::string> out;
    // An unset label still adds an empty entry, so entry k stays row k.
    for (const auto& t : labels) out.push_back(t ? t->text : std::string());
    return out;
}

int levelOnSale(const Station& at, bool blocked, int slot, const std::vector<int>& prices) {
    if (blocked) {
        eng::Button::declinePress();
        return -1;
    }
    const SaveLoadSystem& record = SaveLoadSystem::current();
    int level = upgraderows::levelIn(at.staff ? record.upgrades : record.upgrades2, slot);
    if (std::size_t(level) >= prices.size()) {
        // Calling an empty std::function throws, so the station must come with its redraw set.
        at.redraw();
        eng::Button::declinePress();
        return -1;
    }
    return level;
}

bool pay(const Station& at, int price, int slot) {
    PlayerMoneyData* wallet = PlayerMoneyData::instance;
    // Must come first: it returns false for a null wallet, which the next line dereferences.
    if (!upgraderows::canPay(wallet, price, at.world, at.notice, at.canvas)) return false;
    return upgraderows::buyLevel(*wallet, price, at.staff, slot);
}

void cheer(eng::World& world, const char* cue, const eng::Vec3& where) {
    eng::Haptics::MediumImpact();
    world.cue(cue, where);
}

void checkParts(std::vector<std::string>& problems, const std::vector<eng::Ref<eng::Text>>& labels, int rows,
                const std::string& rowsNote, const eng::Prefab& notice, const char* canvasField,
                const eng::ObjRef& canvas) {
    if (labels.size() != std::size_t(rows))
        problems.push_back("allUpgrades needs one label per row (" + rowsNote + "), has " +
                           std::to_string(labels.size()));
    if (!notice)
        problems.push_back(
            "notEnoughMoneyText names no template: a purchase the wallet cannot pay would "
            "show nothing");
    if (!canvas)
        problems.push_back(std::string(canvasField) + " names no object: the rows could not be shown");
}

}  // namespace mc::upgradestation
