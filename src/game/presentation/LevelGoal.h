#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

class TableUnlock;
class Tutorial;

// What the player is saving up for, once the tutorial has let go: a line in the HUD naming the next
// table's spot (or the exit once every table is open) with what is left to pay, over a bar of the tables
// opened in this level; and, when the exit is bought, a card of how the level went.
class LevelGoal : public eng::Component {
    ENG_COMPONENT(LevelGoal)
public:
    // The level's table spots in the order they open, and its exit's.
    std::vector<eng::Ref<TableUnlock>> spots;
    eng::Ref<TableUnlock> exitSpot;
    int openFromStart = 1;        // tables open before any spot is bought
    eng::Ref<Tutorial> tutorial;  // none: the line shows from the start

    eng::ObjRef goalLine;
    eng::Ref<eng::Text> goalText;
    eng::Ref<eng::Image> goalBar;
    eng::Ref<eng::Text> goalCount;

    eng::ObjRef card;
    eng::Ref<eng::Text> cardTime;
    eng::Ref<eng::Text> cardTables;
    eng::Ref<eng::Text> cardEarned;
    float cardSeconds = 3.5f;

    int tablesOpen() const;
    int tablesInLevel() const { return openFromStart + int(spots.size()); }
    // The line as it reads now, "" once nothing is left to buy.
    std::string goal() const;
    void goalInto(std::string& out) const;
    bool cardShowing() const;

    // "$1,200": the thousands apart, as prices read in a sentence.
    static std::string money(std::int64_t amount);
    // "4:05", or "1:02:03" past the hour.
    static std::string clock(float seconds);

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    static bool paid(const TableUnlock* spot);
    void showCard();

    float played_ = 0;
    float cardLeft_ = 0;
    bool exitPaid_ = false;
    std::string line_;  // this frame's goal line
};

}  // namespace mc
