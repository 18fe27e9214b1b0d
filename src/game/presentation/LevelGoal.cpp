/*
 * Tells the player what to buy next and sums the level up once its exit is bought. The save record
 * decides what counts as bought: the goal line, the table count and the exit check all ask paid(),
 * which reads it. Update runs the play clock, shows the card in the frame the exit turns paid,
 * times the card out, then refreshes the goal line. Start reads the exit's state beforehand, so an
 * exit bought earlier does not bring the card up again.
 */
#include "game/presentation/LevelGoal.h"

#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"
#include "game/core/SceneRules.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/presentation/Tutorial.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"
#include "game/upgrades/UpgradeController.h"

namespace mc {

ENG_REGISTER_COMPONENT(LevelGoal);
// Tables are numbered from the scene's block of the record.
MC_READS_SCENE_REGISTRY(LevelGoal);

// Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
// 1234,567 and then 1,234,567. The sign is put before the dollar, as in -$1,200.
std::string LevelGoal::money(std::int64_t amount) {
    std::string digits = std::to_string(amount < 0 ? -amount : amount);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return (amount < 0 ? "-$" : "$") + digits;
}

// Rounds to whole seconds, with negatives shown as 0:00. Hours appear from 3600 on: 65 gives 1:05
// and 3725 gives 1:02:05.
std::string LevelGoal::clock(float seconds) {
    long long s = std::max(0LL, (long long)std::lround(seconds));
    auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (s >= 3600) return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
    return std::to_string(s / 60) + ":" + two(s % 60);
}

// An entry of -1 means not bought, and any other value means bought. A null spot, no record yet or
// an ID outside the record also counts as not bought.
bool LevelGoal::paid(const TableUnlock* spot) {
    const SaveLoadSystem* record = SaveLoadSystem::instance.get();
    if (!spot || !record || spot->tableID < 0 || size_t(spot->tableID) >= record->TableUnlock.size())
        return false;
    return record->TableUnlock[size_t(spot->tableID)] != -1;
}

int LevelGoal::tablesOpen() const {
    int n = openFromStart;
    for (const auto& s : spots) n += paid(s.get()) ? 1 : 0;
    return n;
}

std::string LevelGoal::goal() const {
    std::string line;
    goalInto(line);
    return line;
}

void LevelGoal::goalInto(std::string& out) const {
    // Into a kept string, as it is asked every frame.
    out.clear();
    // The exit bought, the level is done whatever is left.
    if (paid(exitSpot.get())) return;
    // The order of spots is the order of the goals: the first unpaid one is named, and empty
    // references are passed over.
    for (const auto& ref : spots) {
        const TableUnlock* spot = ref.get();
        if (!spot || paid(spot)) continue;
        // Numbered as the player counts the level's tables, from 1.
        int table = spot->tableID - UpgradeSlots::currentSceneIndex() * UpgradeController::kTablesPerScene;
        out += "Next: table ";
        out += std::to_string(table + 1);
        out += " — ";
        // What is left to pay, not the full price: 500 with 120 paid in reads $380.
        out += money(spot->moneyToUnlock - spot->paid());
        return;
    }
    // Reached once no spot is left unpaid. Without an exit the line stays empty, which hides it.
    const TableUnlock* exit = exitSpot.get();
    if (!exit || paid(exit)) return;
    out += "Next: exit — ";
    out += money(exit->moneyToUnlock - exit->paid());
}

bool LevelGoal::cardShowing() const {
    const eng::Object* c = card.get();
    return c && c->activeInHierarchy();
}

void LevelGoal::Start() {
    exitPaid_ = paid(exitSpot.get());
    if (eng::Object* c = card.get()) c->SetActive(false);
}

void LevelGoal::showCard() {
    eng::Object* c = card.get();
    if (!c) return;
    if (eng::Text* t = cardTime.get()) t->text = "Time " + clock(played_);
    if (eng::Text* t = cardTables.get())
        t->text = "Tables " + std::to_string(tablesOpen()) + "/" + std::to_string(tablesInLevel());
    if (eng::Text* t = cardEarned.get()) {
        const PlayerMoneyData* wallet = PlayerMoneyData::instance.get();
        t->text = "Earned " + money(wallet ? wallet->earnedHere() : 0);
    }
    c->SetActive(true);
    // Starts the countdown that Update runs. At 0 seconds it never starts, and the card stays up.
    cardLeft_ = cardSeconds;
}

void LevelGoal::Update() {
    // The time a player spent here, whatever the development keys did to the clock.
    float scale = eng::Time::timeScale();
    // Dividing by the scale undoes it: at double speed a delta of 0.04 adds 0.02. A stopped clock
    // adds nothing, which also avoids dividing by zero.
    played_ += scale > 0 ? eng::Time::deltaTime() / scale : 0;
    if (!exitPaid_ && paid(exitSpot.get())) {
        exitPaid_ = true;
        showCard();
    }
    if (cardLeft_ > 0 && (cardLeft_ -= eng::Time::deltaTime()) <= 0)
        if (eng::Object* c = card.get()) c->SetActive(false);

    const Tutorial* guide = tutorial.get();
    // The goal line stays hidden until the tutorial has gone through its stages.
    if (guide && guide->stage() < Tutorial::kStages)
        line_.clear();
    else
        goalInto(line_);
    const std::string& line = line_;
    eng::Object* holder = goalLine.get();
    if (!holder) return;
    if (holder->activeSelf() != !line.empty()) holder->SetActive(!line.empty());
    if (line.empty()) return;
    if (eng::Text* t = goalText.get(); t && t->text != line) t->text = line;
    int open = tablesOpen(), all = tablesInLevel();
    // A level with no tables shows a full bar instead of dividing by zero.
    if (eng::Image* bar = goalBar.get()) bar->fillAmount = all > 0 ? float(open) / float(all) : 1;
    if (eng::Text* t = goalCount.get()) {
        std::string count = std::to_string(open) + "/" + std::to_string(all);
        if (t->text != count) t->text = count;
    }
}

void LevelGoal::reflect(eng::FieldIO& io) {
    io("spots", spots)("exitSpot", exitSpot)("openFromStart", openFromStart, {0, 100})("tutorial", tutorial);
    io("goalLine", goalLine)("goalText", goalText)("goalBar", goalBar)("goalCount", goalCount);
    io("card", card)("cardTime", cardTime)("cardTables", cardTables)("cardEarned", cardEarned);
    io("cardSeconds", cardSeconds, {0, 60});
    // Written out but not read back, so loading the fields leaves the running clock and countdown
    // alone.
    if (!io.reading()) io("played", played_)("cardLeft", cardLeft_);
}

void LevelGoal::validate(std::vector<std::string>& problems) const {
    for (size_t i = 0; i < spots.size(); ++i)
        if (!spots[i]) problems.push_back("spots[" + std::to_string(i) + "] names no TableUnlock");
    if (goalLine && !goalText) problems.push_back("goalText names no Text: the goal line would read nothing");
    if (card && !exitSpot) problems.push_back("exitSpot names no TableUnlock: the card would never show");
}

}  // namespace mc
