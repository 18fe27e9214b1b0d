#include "game/money/TableUnlock.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"
#include "game/core/Interfaces.h"
#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/money/MoneyController.h"
#include "game/money/PlayerMoneyData.h"
#include "game/core/Cues.h"
#include "game/save/SaveLoadSystem.h"

ENG_ENUM_NAMES(mc::TableUnlock::MoneyState, "Idle", "MoneyRequesting");

namespace mc {

ENG_REGISTER_COMPONENT(TableUnlock);
MC_READS_SCENE_REGISTRY(TableUnlock);

void TableUnlock::Start() {
    SaveLoadSystem& r = SaveLoadSystem::current();
    _moneyController.reset(MoneyController::instance.get());
    _playerMoneyData.reset(PlayerMoneyData::instance.get());
    auto at = [&](const std::vector<std::int32_t>& a) {
        return size_t(tableID) < a.size() ? a[size_t(tableID)] : -1;
    };
    bool paid = at(r.TableUnlock) == 1;
    // Paid in full but never marked so (a content update lowered the price): it is bought, at no charge.
    if (!paid && moneyToUnlock > 0 && at(r.TableUnlockRemainMoney) >= moneyToUnlock &&
        size_t(tableID) < r.TableUnlock.size()) {
        r.TableUnlock[size_t(tableID)] = 1;
        SaveLoadSystem::Save();
        paid = true;
    }
    if (paid) {
        // Laid out with the scene, as a returning player's tables are: no unlock cue.
        if (eng::Object* t = realTable.get()) t->SetActive(true);
        if (auto* box = gameObject()->GetComponent<eng::BoxCollider>()) box->setEnabled(false);
        if (eng::Object* ui = MoneyNeedUI.get()) ui->SetActive(false);
        // Paid in full: nothing more to ask for.
        currentMoneyTaken = moneyRequest = moneyToUnlock;
    } else if (at(r.TableUnlockRemainMoney) > 0) {
        currentMoneyTaken = moneyRequest = at(r.TableUnlockRemainMoney);
    }
    showRemaining();
    int left = moneyToUnlock - currentMoneyTaken;
    moneyValue = left > 900 ? 100 : (left <= 400 ? 10 : 25);
}

void TableUnlock::showRemaining() {
    if (eng::Text* t = MoneyNeedText.get())
        t->text = "$" + std::to_string(std::max(0, moneyToUnlock - currentMoneyTaken));
}

// The screen position goes into the shared SceneReferences, where MoneyMoveOnScreen1 reads it in
// its Start. There is one such point for the scene, so the spot stepped on last decides where new
// images fly. Without a camera the previous point stays.
void TableUnlock::startMoneyDrop() {
    _moneyState = MoneyState::MoneyRequesting;
    if (SceneReferences* refs = SceneReferences::instance.get())
        if (eng::Camera* cam = world()->mainCamera())
            refs->moneyMoveImage2Target = cam->WorldToScreenPoint(gameObject()->position());
}

void TableUnlock::stopMoneyDrop() {
    _moneyState = MoneyState::Idle;
    showRemaining();
    auto& remaining = SaveLoadSystem::current().TableUnlockRemainMoney;
    if (size_t(tableID) < remaining.size()) remaining[size_t(tableID)] = currentMoneyTaken;
    SaveLoadSystem::Save();
}

void TableUnlock::writePaid(SaveLoadSystem& r, bool unlocked) const {
    if (size_t(tableID) < r.TableUnlockRemainMoney.size())
        r.TableUnlockRemainMoney[size_t(tableID)] = currentMoneyTaken;
    if (unlocked && size_t(tableID) < r.TableUnlock.size()) r.TableUnlock[size_t(tableID)] = 1;
}

void TableUnlock::moneyReached() { account(moneyValue, nullptr); }

namespace {
// A truck's line is the customer source that is its own line (a seat is not).
bool holdsTruckLine(const eng::Object& o) {
    for (ICreatableAI* source : o.GetComponents<ICreatableAI>())
        if (source->sendMeHotDogQueuManagerData()) return true;
    return false;
}

// A table's group may bring the station its meal needs, or a truck: each gets a flourish where it stands,
// so the eye finds what just joined the court away from the spot.
void cueReveals(eng::World& w, const eng::Object& o) {
    for (int i = 0; i < o.childCount(); ++i) {
        const eng::Object* c = o.child(i);
        if (!c || !c->activeInHierarchy()) continue;
        if (c->GetComponent<HotDogCreator>() || c->GetComponent<SupplyBoxContainer>() ||
            holdsTruckLine(*c))
            w.cue(cue::Reveal, c->position());
        else
            cueReveals(w, *c);
    }
}
}  // namespace

// A step is whole or not at all: the record is read before anything moves, the spot's total (and paid
// flag) and the wallet change in one save, and only then does the scene show it.
void TableUnlock::account(int amount, PlayerMoneyData* wallet) {
    SaveLoadSystem& record = SaveLoadSystem::current();
    currentMoneyTaken += amount;
    bool unlocked = currentMoneyTaken >= moneyToUnlock;
    if (wallet) {
        wallet->spend(amount, [&](SaveLoadSystem& r) { writePaid(r, unlocked); });
    } else {
        writePaid(record, unlocked);
        SaveLoadSystem::Save();
    }
    showRemaining();
    if (unlocked) {
        if (eng::Object* t = realTable.get()) {
            t->SetActive(true);
            // What a spot shows may be a group placed at the origin; the spot stands where it appears.
            world()->cue(cue::Unlock, gameObject()->position());
            cueReveals(*world(), *t);
        }
        if (eng::Object* ui = MoneyNeedUI.get()) ui->SetActive(false);
    }
}

void TableUnlock::Update() {
    switch (_moneyState) {
        case MoneyState::Idle:
            return;
        case MoneyState::MoneyRequesting:
            break;
        default:
            eng::throwEnumOutOfRange("MoneyState", int(_moneyState));
    }
    PlayerMoneyData* wallet = _playerMoneyData.get();
    if (!wallet) return;
    // The last step takes only what remains, so a spot never costs more than its price.
    int stepNow = std::min(moneyValue, moneyToUnlock - moneyRequest);
    if (stepNow <= 0 || wallet->TotalMoney() < stepNow) return;
    float dt = eng::Time::deltaTime();
    if (vibratorTime > 0) {
        vibratorTime -= dt;
    } else {
        eng::Haptics::MediumImpact();
        vibratorTime = 0.5f;
    }
    if (moneyRequestTimer > 0) {
        moneyRequestTimer -= dt;
        return;
    }
    moneyRequestTimer = 0.1f;
    moneyRequest += stepNow;
    world()->cue(cue::Pay, gameObject()->position(), float(stepNow));
    // One save for the step: the wallet's, which carries the spot's paid total (and paid flag) with it.
    account(stepNow, wallet);
    if (MoneyController* pool = _moneyController.get()) {
        pool->CreateMoneyToUnlock(gameObject());
        pool->CreateMoneyToUnlock(gameObject());
    }
    if (moneyRequest >= moneyToUnlock) _moneyState = MoneyState::Idle;
}

void TableUnlock::reflect(eng::FieldIO& io) {
    io("tableID", tableID, {0, kRecordSpots - 1})("moneyToUnlock", moneyToUnlock,
                                                  {0, SaveLoadSystem::kMaxPaid});
    io("realTable", realTable)("MoneyNeedUI", MoneyNeedUI)("MoneyNeedText", MoneyNeedText);
    io("_moneyState", _moneyState);
    if (!io.reading()) {
        io("moneyRequest", moneyRequest)("currentMoneyTaken", currentMoneyTaken)("moneyRequestTimer",
                                                                                 moneyRequestTimer);
        io("moneyValue", moneyValue)("vibratorTime", vibratorTime);
    }
}

void TableUnlock::validate(std::vector<std::string>& problems) const {
    if (!realTable) problems.push_back("realTable names no table to show");
    // Paying stops once what was asked reaches the price, so a spot for nothing would never take the step
    // that shows its table.
    if (moneyToUnlock <= 0)
        problems.push_back("moneyToUnlock is " + std::to_string(moneyToUnlock) +
                           ": a spot that asks for nothing never shows its table");
    if (!gameObject()->GetComponent<eng::BoxCollider>())
        problems.push_back("an unlock spot needs a box collider for the player to step on");
}

}  // namespace mc
