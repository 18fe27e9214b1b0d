/*
 * Runs a repeating cycle around one button: wait, offer, active run, wait again. Start saves the
 * two configured durations and hides the button, then Update moves the state machine on each
 * frame. Idle is left only by EnableBuff, which the button reaches by name through invoke. While
 * the run lasts the customer spawner is switched to VIPs, and Update switches it back when the
 * time is up. The live timers are counted down in place, so each is refilled from its saved copy
 * at the end of its phase.
 */
#include "game/upgrades/CallVIPJoker.h"

#include <cmath>

#include "engine/World.h"
#include "game/customers/AIcreator.h"
#include "game/core/Cues.h"

namespace mc {

ENG_REGISTER_COMPONENT(CallVIPJoker);

void CallVIPJoker::show(eng::Object* o, bool shown) {
    if (o) o->SetActive(shown);
}

// Without a spawner in the scene this does nothing; the button and its timers still run their
// cycle.
void CallVIPJoker::setVIPalways(bool on) {
    if (AIcreator* spawner = AIcreator::instance.get()) spawner->setViPalways(on);
}

std::string CallVIPJoker::secondsLabel(float seconds) {
    // Whole numbers only, so the last half second reads "0", never "-0".
    return std::to_string(std::lround(seconds));
}

void CallVIPJoker::Start() {
    show(ButtonHolder.get(), false);
    // Taken before the first Update, because the public fields are themselves the running counters
    // and lose their configured values.
    timerForActivateSave = timerForActivate;
    ActivateTimerSave = ActivateTimer;
    if (eng::Text* tip = firstTip.get()) {
        std::string line = firstTipLine;
        // Only the first "{s}" is replaced; a line without one is shown as written.
        if (size_t at = line.find("{s}"); at != std::string::npos)
            line.replace(at, 3, secondsLabel(ActivateTimerSave));
        tip->text = line;
        show(tip->gameObject(), false);
    }
    _viPbuttonEvent = VIPbuttonEvent::CountDownForActivation;
}

void CallVIPJoker::Update() {
    float dt = eng::Time::deltaTime();
    // True only in the frame that crosses zero, so the tip is hidden once. With firstTipSeconds at
    // 0, tipLeft_ never rises above 0 and the tip waits for the press.
    if (tipLeft_ > 0 && (tipLeft_ -= dt) <= 0)
        if (eng::Text* tip = firstTip.get()) show(tip->gameObject(), false);
    switch (_viPbuttonEvent) {
        case VIPbuttonEvent::Idle:
            break;
        case VIPbuttonEvent::CountDownForActivation:
            // The change of state comes in the frame after the timer runs out: a wait of 30 at
            // steps of 0.5 takes 60 frames, and the 61st shows the button.
            if (timerForActivate > 0) {
                timerForActivate -= dt;
                break;
            }
            show(ButtonHolder.get(), true);
            show(BeforeText.get(), true);
            if (eng::Text* t = AfterText.get()) show(t->gameObject(), false);
            // Once is enough: a player who has seen what it does knows the crown.
            if (eng::Text* tip = firstTip.get()) {
                // The count goes up inside the argument, so later showings also pass through here
                // and hide the tip.
                show(tip->gameObject(), ++showings_ == 1);
                if (showings_ == 1) tipLeft_ = firstTipSeconds;
            }
            timerForActivate = timerForActivateSave;
            _viPbuttonEvent = VIPbuttonEvent::Idle;
            break;
        case VIPbuttonEvent::AvtiveNow:
            if (ActivateTimer > 0) {
                ActivateTimer -= dt;
                if (eng::Text* t = AfterText.get()) t->text = secondsLabel(ActivateTimer);
                break;
            }
            show(ButtonHolder.get(), false);
            ActivateTimer = ActivateTimerSave;
            setVIPalways(false);
            _viPbuttonEvent = VIPbuttonEvent::CountDownForActivation;
            break;
        default:
            eng::throwEnumOutOfRange("VIPbuttonEvent", int(_viPbuttonEvent));
    }
}

void CallVIPJoker::EnableBuff() {
    // A second press during a run neither restarts the time nor repeats the cue.
    if (_viPbuttonEvent == VIPbuttonEvent::AvtiveNow) return;
    _viPbuttonEvent = VIPbuttonEvent::AvtiveNow;
    world()->cue(cue::Vip);
    show(BeforeText.get(), false);
    if (eng::Text* t = AfterText.get()) show(t->gameObject(), true);
    if (eng::Text* tip = firstTip.get()) show(tip->gameObject(), false);
    setVIPalways(true);
}

bool CallVIPJoker::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "EnableBuff") return false;
    EnableBuff();
    return true;
}

void CallVIPJoker::reflect(eng::FieldIO& io) {
    io("timerForActivate", timerForActivate, {0, 100000})("ActivateTimer", ActivateTimer, {0, 100000});
    io("ButtonHolder", ButtonHolder)("BeforeText", BeforeText)("AfterText", AfterText);
    io("firstTip", firstTip)("firstTipLine", firstTipLine)("firstTipSeconds", firstTipSeconds, {0, 100000});
    // Written out but not read back: Start derives the saved durations, and the state always
    // begins afresh.
    if (!io.reading())
        io("timerForActivateSave", timerForActivateSave)("ActivateTimerSave", ActivateTimerSave)(
            "_viPbuttonEvent", _viPbuttonEvent);
}

void CallVIPJoker::validate(std::vector<std::string>& problems) const {
    if (!ButtonHolder) problems.push_back("ButtonHolder names no object: the button the VIP call shows");
    // Climbs from this object to the root, since hiding any ancestor would stop Update as surely
    // as hiding the object itself.
    for (const eng::Object* o = gameObject(); ButtonHolder && o; o = o->parent())
        if (o == ButtonHolder.get()) {
            problems.push_back("ButtonHolder \"" + o->path() +
                               "\" holds the VIP call itself: hidden, it would stop the countdown; put "
                               "CallVIPJoker on an object that stays shown");
            break;
        }
    if (!BeforeText) problems.push_back("BeforeText names no object: the label before a press");
    if (!AfterText) problems.push_back("AfterText names no Text: the seconds left while VIPs come");
}

}  // namespace mc
