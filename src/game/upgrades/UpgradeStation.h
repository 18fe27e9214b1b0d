#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Prefab.h"

namespace eng {
class Collider;
class Object;
class Text;
class World;
}  // namespace eng

namespace mc {

// What the staff station (UpgradeController) and the restaurant station (UpgradeController2) do alike
// around their rows: the canvas the player's steps open and close, the labels, a press's way to a bought
// level, and the checks of their parts. What a row does once bought stays with its station.
namespace upgradestation {

// The station a press is made at: where its notices go, which of the record's arrays its rows write
// (`staff`: `upgrades`, otherwise `upgrades2`) and how it redraws its rows.
struct Station {
    eng::World& world;
    const eng::Prefab& notice;  // the not-enough-money notice
    eng::Object* canvas;
    bool staff;
    std::function<void()> redraw;
};

// `other`'s object when it is the player, whose steps open and close a canvas; otherwise none.
eng::Object* playerOf(eng::Collider* other);

void showCanvas(eng::Object* canvas, bool on);

// A row's label for the level the record holds: the next level's price, or "MAX" past the last one.
struct RowLabel {
    std::string text;
    bool atMax = false;
};
RowLabel rowLabel(const std::vector<std::int32_t>& slots, int slot, const std::vector<int>& prices);

// Writes each row's label (as many as there are labels and texts), greying the blocked rows' buttons.
void showRows(const std::vector<eng::Ref<eng::Text>>& labels, std::span<const std::string> texts,
              std::span<const bool> blocked);

// The labels' texts as the dumps show them.
std::vector<std::string> labelTexts(const std::vector<eng::Ref<eng::Text>>& labels);

// The level a press on a row buys, from the record read just now. -1 declines the press: the row is
// blocked, or the record moved past the row's last price since its label was drawn (the rows are then
// redrawn as the record stands).
int levelOnSale(const Station& at, bool blocked, int slot, const std::vector<int>& prices);

// Pays `price` and writes the level into `slot`, in one save; a wallet short of it puts the notice on the
// canvas. False, with the press declined, when nothing was bought.
bool pay(const Station& at, int price, int slot);

// A purchase felt: the haptic pulse, then the cue at `where`.
void cheer(eng::World& world, const char* cue, const eng::Vec3& where);

// Runs the operation of `ops` (pairs of a name and a member function) named `method`; false when none
// has that name.
template <class C, class Ops>
bool runNamed(C& self, const std::string& method, const Ops& ops) {
    for (const auto& [name, op] : ops)
        if (method == name) {
            (self.*op)();
            return true;
        }
    return false;
}

// The parts a selling station cannot do without: one label per row (`rows`, described in `rowsNote`), the
// notice and the canvas (named `canvasField`).
void checkParts(std::vector<std::string>& problems, const std::vector<eng::Ref<eng::Text>>& labels, int rows,
                const std::string& rowsNote, const eng::Prefab& notice, const char* canvasField,
                const eng::ObjRef& canvas);

}  // namespace upgradestation
}  // namespace mc
