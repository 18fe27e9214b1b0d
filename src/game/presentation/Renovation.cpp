#include "game/presentation/Renovation.h"

#include <algorithm>
#include <cstdio>

#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/presentation/SceneLoad.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"

namespace mc {

ENG_REGISTER_COMPONENT(Renovation);

eng::Instance<Renovation> Renovation::instance;

namespace {

// Every table and spot of both levels locked and unpaid again, every upgrade back to its first level. The
// tutorial's stage and its starting money stay as they are: the player has been through it.
void renovateTheRecord(SaveLoadSystem& r) {
    std::fill(r.TableUnlock.begin(), r.TableUnlock.end(), -1);
    std::fill(r.TableUnlockRemainMoney.begin(), r.TableUnlockRemainMoney.end(), -1);
    std::fill(r.upgrades.begin(), r.upgrades.end(), 0);
    std::fill(r.upgrades2.begin(), r.upgrades2.end(), 0);
}

// Whether a renovation made now would reach court.json with the record: a court whose file is blocked
// (a thing in its place that could not be moved aside) rides with no file, and a renovated record without
// its multiplier would be half a renovation. Asking names the record in memory as the court's.
bool courtTakesARenovation() {
    Court next = SavedCourt::get();
    ++next.renovations;
    const Court kept = SavedCourt::get();
    SavedCourt::change([&](Court& c) { c = next; });
    const bool writable = !SavedCourt::companionFor(SaveLoadSystem::held().encode()).empty;
    SavedCourt::change([&](Court& c) { c = kept; });
    return writable;
}

}  // namespace

std::string Renovation::times(double multiplier) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", multiplier);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return "×" + s;
}

void Renovation::Awake() { instance.claim(this); }

void Renovation::Start() {
    if (eng::Object* c = card.get()) c->SetActive(false);
    showBadge();
}

void Renovation::showBadge() {
    const bool shown = SavedCourt::get().renovations > 0;
    if (eng::Text* t = badgeText.get()) t->text = times(SavedCourt::multiplier()) + " income";
    if (eng::Object* b = badge.get()) b->SetActive(shown);
}

bool Renovation::offersHere() const {
    const eng::World& w = *world();
    // Only the build's last level: there the way on leads back to a finished first level.
    return !renovated_ && card && w.buildIndex >= 0 && w.buildIndex == w.buildSceneCount - 1;
}

bool Renovation::offer() {
    if (!offersHere()) return false;
    if (eng::Text* t = cardText.get())
        t->text = "Start again from level 1, every table and upgrade new, with income " +
                  times(1.0 + SavedCourt::kRenovationBonus * double(SavedCourt::get().renovations + 1)) +
                  " from now on.";
    card->SetActive(true);
    return true;
}

bool Renovation::offerShowing() const {
    const eng::Object* c = card.get();
    return c && c->activeInHierarchy();
}

void Renovation::hideCard() {
    if (eng::Object* c = card.get()) c->SetActive(false);
}

void Renovation::goOn() {
    SceneLoad* change = nullptr;
    world()->each<SceneLoad>([&](SceneLoad& s) {
        if (!change || s.started()) change = &s;
    });
    if (change) change->NextScene();
}

void Renovation::Decline() {
    if (!offerShowing()) return;
    hideCard();
    goOn();
}

void Renovation::creditMoneyInFlight() {
    const std::int64_t each = PlayerMoneyData::imageValue();
    std::int64_t owed = 0;
    world()->each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& image) {
        if (image.takeCredit()) owed += each;
    });
    // The piles keep showing their bills behind the overlay; handing them over again would pay twice.
    world()->each<MoneyCollectPlaces>([](MoneyCollectPlaces& pile) { pile.setEnabled(false); });
    // Every kept bill, this level's piles and any the first level left: the renovated court starts with
    // bare piles, and their money is the player's.
    owed += SavedPiles::total() * each;
    SavedPiles::clear();
    // One save: the wallet credited and the piles emptied reach the disk together.
    if (owed > 0) PlayerMoneyData::credit(owed);
}

void Renovation::Renovate() {
    if (!offerShowing()) return;
    hideCard();
    std::string first;
    if (eng::SceneManager* s = eng::SceneManager::instance(); s && !s->content().buildScenes().empty())
        first = s->content().buildScenes().front();
    std::string problem;
    if (first.empty()) {
        problem = "the build lists no scenes";
    } else if (!courtTakesARenovation()) {
        problem = "the court's file cannot be written";
        // The look named the record in memory as the court's: handed over, it is.
        SaveLoadSystem::Save();
    }
    if (problem.empty()) {
        // Money first, in saves of its own: whether or not the renovation follows, it is in the wallet.
        creditMoneyInFlight();
        // level.json before the record. A kill from here until the renovated record lands leaves the old
        // game resuming at level 1: the wrap it would have made anyway.
        if (!CurrentLevel::write(first)) problem = "the level file cannot be written";
    }
    if (!problem.empty()) {
        eng::Debug::Log(kFailureNotice + problem);
        eng::Notices::post(kFailureNotice + problem);
        goOn();
        return;
    }
    // All in memory, then one save: the writer puts court.json, piles.json and the record in place in one
    // job, each side file keeping the part that goes with the record still on disk. A kill anywhere in it
    // finds the old record with the old court and piles, or the new record with the new ones.
    SaveLoadSystem& record = SaveLoadSystem::held();
    renovateTheRecord(record);
    SavedCourt::change([](Court& c) {
        ++c.renovations;
        // A new court earns nothing on its own yet.
        c.rate = 0;
    });
    renovated_ = true;
    PlayerMoneyData* wallet = PlayerMoneyData::instance.get();
    const std::int64_t keep = keepWallet ? (wallet ? wallet->TotalMoney() : record.TotalMoney) : 0;
    if (wallet) {
        wallet->setTotalMoney(keep);  // saves
    } else {
        record.TotalMoney = PlayerMoneyData::saturate(keep);
        SaveLoadSystem::Save();
    }
    eng::Debug::Log("Renovated: renovation " + std::to_string(SavedCourt::get().renovations) + ", income " +
                    times(SavedCourt::multiplier()));
    showBadge();
    goOn();
}

bool Renovation::invoke(const std::string& method, const std::vector<float>&) {
    if (method == "Renovate") {
        Renovate();
        return true;
    }
    if (method == "Decline") {
        Decline();
        return true;
    }
    return false;
}

void Renovation::reflect(eng::FieldIO& io) {
    io("card", card)("cardText", cardText)("badge", badge)("badgeText", badgeText)("keepWallet", keepWallet);
    if (!io.reading()) io("renovated", renovated_);
}

void Renovation::validate(std::vector<std::string>& problems) const {
    if (card && !cardText)
        problems.push_back("cardText names no Text: the card's line of what a renovation does");
    if (badge && !badgeText) problems.push_back("badgeText names no Text: the badge's multiplier");
}

}  // namespace mc
