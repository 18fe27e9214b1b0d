#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Prefab.h"

namespace eng {
class Object;
class Text;
class World;
}  // namespace eng

namespace mc {

class PlayerMoneyData;

// What both upgrade stations do alike with a row: its label, its look when blocked, the not-enough-money
// notice and the purchase itself.
namespace upgraderows {

// A saved level as a price table's index: the one reading of every level (upgradeLevel), so a damaged
// record's negative level counts as none bought.
int levelIn(const std::vector<std::int32_t>& slots, int slot);

// "$" and the price in decimal digits.
std::string priceLabel(int price);

// Sets the label's text and greys the row's button (on the label's object or its nearest ancestor) while
// the row is blocked, so a blocked row looks as dead as it is.
void showRow(eng::Text* label, const std::string& text, bool blocked);

// One notice on the canvas per failed press.
void notEnoughMoney(eng::World& world, const eng::Prefab& notice, eng::Object* canvas);

// Whether the wallet can pay `price`. When it cannot (or there is none), the not-enough-money notice goes
// on the canvas and the press is declined, so nothing bound after the purchase runs.
bool canPay(PlayerMoneyData* wallet, int price, eng::World& world, const eng::Prefab& notice,
            eng::Object* canvas);

// A price table as a player reads it along the row: every level costs something (`freeFirst`: the first may
// be 0, the carry row's FREE level) and no level costs less than the one before it.
void checkPrices(std::vector<std::string>& problems, const char* field, const std::vector<int>& prices,
                 bool freeFirst = false);

// Takes the price from the wallet and raises `slot` of the record's array (`staff`: `upgrades`, otherwise
// `upgrades2`) to one above the level it reads (levelIn), in one save. A record read from an older,
// shorter file grows to hold the slot. A slot no record has takes nothing: false.
bool buyLevel(PlayerMoneyData& wallet, int price, bool staff, int slot);

}  // namespace upgraderows
}  // namespace mc
