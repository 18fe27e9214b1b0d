/*
 * Shows short upgrade notices on a canvas, either at once or one after another. Callers ask by id
 * or for the line-capacity text, and both ways end in createNotice, which shows the text or queues
 * it. Update later releases queued texts when turnIsOver allows. lastShown_ and last_, set on each
 * showing, are what that test reads.
 */
#include "game/upgrades/PlayerUpgradeController.h"

#include "engine/UI.h"
#include "engine/World.h"
#include "game/core/Interfaces.h"
#include "game/player/CharacterStackManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerUpgradeController);

eng::Instance<PlayerUpgradeController> PlayerUpgradeController::instance;

void PlayerUpgradeController::Awake() {
    // Bots carry this component too, so a copy that claimed the instance could draw the player's
    // notices to a bot.
    if (!playerAI) instance.claim(this);
}

std::string PlayerUpgradeController::noticeText(int id) {
    switch (id) {
        case 0:
            return "Your Capacity +1";
        case 1:
            return "Your Charge Speed + 10%";
        case 2:
            return "Customer Eat Speed +10%";
        case 3:
            return "Customer Move Speed +10%";
        case 4:
            return "VIP tip increased";
        case 5:
            return "Stuff Capacity +1";
        case 6:
            return "Stuff Speed +10%";
        default:
            return "Null";
    }
}

void PlayerUpgradeController::characterStackUpgradeChanged() {
    // Looks on its own object only; without a carry stack there the call does nothing.
    if (auto* stack = gameObject()->GetComponent<CharacterStackManager>()) stack->CheckUpgrade();
}

eng::Object* PlayerUpgradeController::showNotice(const std::string& text) {
    eng::Object* notice = world()->Instantiate(UpgradesOnPlayer, upgradeInstantiateCanvas.get());
    // The text goes on the template's first child; a template without a child or a Text there
    // appears with its own wording.
    if (eng::Object* label = notice->childCount() > 0 ? notice->child(0) : nullptr)
        if (auto* t = label->GetComponent<eng::Text>()) t->text = text;
    lastShown_ = eng::Time::time();
    last_.reset(notice);
    return notice;
}

bool PlayerUpgradeController::turnIsOver() const {
    // With a gap of 2 and a notice shown at 10.0, the next waits at 11.5 and may go at 12.0, even
    // if the first is still up.
    return !last_ || eng::Time::time() - lastShown_ >= noticeGap;
}

void PlayerUpgradeController::createNotice(const std::string& text) {
    // The queue is checked as well as the turn: a new notice arriving after the turn is over, but
    // before Update has run, must not overtake those waiting.
    if (noticeGap > 0 && (!queue_.empty() || !turnIsOver())) {
        queue_.push_back(text);
        return;
    }
    showNotice(text);
}

void PlayerUpgradeController::Update() {
    // At most one notice leaves per frame, and showing it restarts the gap for the next.
    if (queue_.empty() || !turnIsOver()) return;
    // Moved out before the erase, which destroys the front element.
    std::string next = std::move(queue_.front());
    queue_.erase(queue_.begin());
    showNotice(next);
}

void PlayerUpgradeController::InstantiatePrefabsOnPlayer(int id) { createNotice(noticeText(id)); }

void PlayerUpgradeController::InstantiatePrefabsOnLine() {
    if (ICameraDirector* camera = ICameraDirector::instance) camera->LookHotDogPlace();
    StartCoroutine(Delay());
}

eng::Routine PlayerUpgradeController::Delay() {
    // Holds the notice back for a second after the camera is sent to look at the hot dog place.
    co_await eng::WaitForSeconds{1};
    createNotice("Hot Dog Line Capacity +1");
}

bool PlayerUpgradeController::invoke(const std::string& method, const std::vector<float>& args) {
    if (method == "InstantiatePrefabsOnPlayer") {
        // A call without an argument means id 0; a fraction is cut off, so 2.9 gives notice 2.
        InstantiatePrefabsOnPlayer(args.empty() ? 0 : int(args[0]));
        return true;
    }
    if (method == "InstantiatePrefabsOnLine") {
        InstantiatePrefabsOnLine();
        return true;
    }
    if (method == "characterStackUpgradeChanged") {
        characterStackUpgradeChanged();
        return true;
    }
    return false;
}

void PlayerUpgradeController::validate(std::vector<std::string>& problems) const {
    if (playerAI) return;  // a bot's copy shows nothing
    if (!UpgradesOnPlayer)
        problems.push_back(
            "UpgradesOnPlayer names no template: the player's upgrade notices could not be shown");
    if (!upgradeInstantiateCanvas)
        problems.push_back(
            "upgradeInstantiateCanvas names no object: the player's upgrade notices have no canvas");
}

void PlayerUpgradeController::reflect(eng::FieldIO& io) {
    io("upgradeInstantiateCanvas", upgradeInstantiateCanvas)("playerAI", playerAI)("UpgradesOnPlayer",
                                                                                   UpgradesOnPlayer);
    // Always read, but written only when set, so a scene without a gap shows no such field in its
    // output.
    if (io.reading() || noticeGap > 0) io("noticeGap", noticeGap, {0, 60});
}

}  // namespace mc
