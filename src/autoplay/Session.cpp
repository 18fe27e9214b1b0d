#include "autoplay/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/Nav.h"
#include "engine/World.h"
#include "game/customers/AItableEat.h"
#include "game/customers/AItruckEat.h"
#include "game/customers/TableManager.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyDrop.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/MoneyStackable.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/AwayEarnings.h"
#include "game/presentation/Renovation.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "game/staff/PlayerAIMove.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"
#include "game/upgrades/UpgradeRows.h"

namespace mc::autoplay {

namespace {

// The rows as a player names them, by row number.
const char* restaurantRow(int k) {
    switch (k) {
        case UpgradeController2::kCarryCapacityRow:
            return "Carry capacity";
        case UpgradeController2::kCollectSpeedRow:
            return "Collecting speed";
        case UpgradeController2::kLineCapacityRow:
            return "Truck line";
        case UpgradeController2::kVipTipsRow:
            return "VIP tips";
        case UpgradeController2::kEatSpeedRow:
            return "Eating speed";
        case UpgradeController2::kMoveSpeedRow:
            return "Walking speed";
        default:
            return "Row";
    }
}
const char* staffRow(int k) {
    switch (k) {
        case UpgradeController::kHireRow:
            return "Waiter";
        case UpgradeController::kCapacityRow:
            return "Waiter capacity";
        case UpgradeController::kSpeedRow:
            return "Waiter speed";
        default:
            return "Staff row";
    }
}

const std::vector<int>& staffPrices(const UpgradeController& s, int k) {
    return k == UpgradeController::kHireRow       ? s.HireStuffCosts
           : k == UpgradeController::kCapacityRow ? s.MaxCapacityCost
                                                  : s.StuffMoveSpeedCost;
}

// What the levels bought so far cost at these prices.
std::int64_t costUpTo(const std::vector<int>& prices, int level) {
    std::int64_t sum = 0;
    for (int l = 0; l < level && size_t(l) < prices.size(); ++l) sum += prices[size_t(l)];
    return sum;
}

// Calls fn(key, name, level, prices, hire) for every row of both upgrade stations of the scene; the key
// numbers the restaurant's rows first, then the staff station's.
template <class F>
void eachRow(eng::World& w, F&& fn) {
    SaveLoadSystem* rec = SaveLoadSystem::instance.get();
    if (!rec) return;
    w.each<UpgradeController2>([&](UpgradeController2& s) {
        for (int k = 0; k < UpgradeController2::kRows; ++k)
            fn(k, restaurantRow(k), upgraderows::levelIn(rec->upgrades2, s.slotOfRow(k)), s.priceTable(k),
               false);
    });
    w.each<UpgradeController>([&](UpgradeController& s) {
        for (int k = 0; k < UpgradeController::kRows; ++k)
            fn(UpgradeController2::kRows + k, staffRow(k), upgraderows::levelIn(rec->upgrades, s.slot(k)),
               staffPrices(s, k), k == UpgradeController::kHireRow);
    });
}

// An order of object ids for the sorted lists; a type rather than a function, so that sorting inlines it.
struct IdBefore {
    bool operator()(const eng::ObjectId& a, const eng::ObjectId& b) const {
        return a.index != b.index ? a.index < b.index : a.serial < b.serial;
    }
};
constexpr IdBefore idBefore{};

std::string seconds(double t) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f s", t);
    return b;
}

}  // namespace

Session::Session(std::vector<std::string> build)
    : collectedBefore_(AwayEarnings::collectedTotal()), ticketAtStart_(savefile::lastTicket()) {
    player_.build = std::move(build);
}

void Session::fail(double t, const std::string& what) {
    std::string line = "frame " + std::to_string(frames_) + " (" + seconds(t) + ", " + scene_ + "): " + what;
    timeline_.problems.push_back(line);
    throw InvariantBroken(line);
}

// Everything the player's money can be at once: in the wallet, on its way to it (an image not yet credited,
// a bill on a pile or flying to one, a coin on the ground), or spent on a spot or an upgrade level. Only a
// customer's payment and a thrower's coins add to it, a bill or a coin at a time.
std::int64_t Session::moneyValue(eng::World& w) {
    std::int64_t v = 0;
    // Nothing in the game runs during the checks: a bill's worth is the same for all of them.
    const std::int64_t image = PlayerMoneyData::imageValue();
    if (PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>()) v += wallet->TotalMoney();
    w.each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& m) { v += m.credited() ? 0 : image; });
    w.each<MoneyDrop>([&](MoneyDrop& c) { v += c.gameObject()->destroyed() ? 0 : image; });
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& p) {
        for (auto& b : p.currentFillPlaces) v += b ? image : 0;
        v += p.countedBills() * image;
    });
    // A spot in a group not shown yet takes what was paid into it from the record when it starts.
    w.each<TableUnlock>([&](TableUnlock& u) { v += u.hasStarted() ? u.paid() : 0; });
    eachRow(w, [&](int, const char*, int level, const std::vector<int>& prices, bool) {
        v += costUpTo(prices, level);
    });
    return v;
}

void Session::startScene(eng::World& w, double t) {
    // A game started again on the level it closed on has arrived nowhere new.
    bool arrived = !scene_.empty() && scene_ != w.sceneName;
    scene_ = w.sceneName;
    world_ = w.serial();
    cardsShown_.clear();
    spotsStarted_.clear();
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (u.hasStarted()) spotsStarted_.insert(u.gameObject()->id());
    });
    pilesStarted_.clear();
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& p) {
        if (p.started()) pilesStarted_.insert(p.gameObject()->id());
    });
    baseValue_ = moneyValue(w);
    billsPaid_ = coinsThrown_ = turnedAwayHere_ = 0;
    billsSeen_ = coinsSeen_ = 0;
    w.each<MoneyStackable>([&](MoneyStackable& b) { billsSeen_ = std::max(billsSeen_, b.serial()); });
    w.each<MoneyDrop>([&](MoneyDrop& c) { coinsSeen_ = std::max(coinsSeen_, c.serial()); });
    flying_.clear();
    PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>();
    walletBefore_ = wallet ? wallet->TotalMoney() : 0;
    eating_.clear();
    waiting_.clear();
    levels_.clear();
    spotsPaid_.clear();
    eachRow(w, [&](int key, const char*, int level, const std::vector<int>&, bool) { levelOf(key) = level; });
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (u.hasStarted()) spotsPaid_[u.gameObject()->id()] = u.paid() >= u.moneyToUnlock;
    });
    if (arrived) timeline_.milestones.push_back({t, scene_, Milestone::Kind::Exit, Milestone::kArrived, 0});
}

void Session::beforeFrame(eng::World& w, double, double dt) { player_.drive(w, dt); }

void Session::away(eng::World& w, double t, double seconds) {
    TimeAway a;
    a.t = t;
    a.scene = w.sceneName;
    a.seconds = seconds;
    // The samples before the game closed, over the window or what the run had of it.
    const auto& ss = timeline_.samples;
    if (t > 0 && !ss.empty()) {
        const Sample* from = &ss.front();
        for (const Sample& x : ss)
            if (x.t <= ss.back().t - kActiveWindow) from = &x;
        const double minutes = (ss.back().t - from->t) / 60;
        if (minutes > 0) a.activePerMinute = double(ss.back().earned - from->earned) / minutes;
    }
    timeline_.absences.push_back(a);
    // The game closed as a quit closes it: the images on their way were credited and the record landed, so
    // the game started again holds the wallet and what was flying, as the file has it.
    if (frames_ > 0 && world_ != renovatedWorld_) {
        SaveLoadSystem::waitForWrites();
        const std::int64_t held = SaveLoadSystem::held().TotalMoney;
        const std::int64_t expected =
            std::min<std::int64_t>(walletBefore_ + flyingBefore_, std::numeric_limits<std::int32_t>::max());
        if (held != expected)
            fail(t, "the game started again with " + std::to_string(held) + " in the wallet, but closed with " +
                        std::to_string(walletBefore_) + " and " + std::to_string(flyingBefore_) +
                        " on its way");
    }
}

// Neither card the player must tap stays up: the court plays on under them, but a player who never gets
// past one has stopped playing.
void Session::watchCards(eng::World& w, double t) {
    for (const char* path : {"AwayCanvas/Card", "RenovateCanvas/Card"}) {
        eng::Object* card = cards_.find(w, path);
        auto known = cardsShown_.find(path);
        if (!card || !card->activeInHierarchy()) {
            if (known != cardsShown_.end()) cardsShown_.erase(known);
            continue;
        }
        if (known == cardsShown_.end()) known = cardsShown_.emplace(path, 0.0).first;
        double& shown = known->second;
        shown += dt_;
        if (shown > kCardBound)
            fail(t, std::string("the card ") + path + " has shown for " + seconds(shown) +
                        " without the player getting past it");
    }
}

// The court beyond the level: what the welcome-back card showed and credited for each absence, and each
// renovation, its wallet checked.
void Session::watchCourt(eng::World& w, double t) {
    const std::int64_t collected = AwayEarnings::collectedTotal();
    fromCard_ = collected - collectedBefore_;
    collectedBefore_ = collected;
    if (fromCard_ != 0) {
        if (timeline_.absences.empty())
            timeline_.creditedUnasked += fromCard_;
        else
            timeline_.absences.back().credited += fromCard_;
    }
    if (AwayEarnings* away = AwayEarnings::instance.get();
        away && away->cardShowing() && !timeline_.absences.empty()) {
        TimeAway& a = timeline_.absences.back();
        if (a.shown == 0) a.shown = away->cardAmount(), a.shownSeconds = away->cardSeconds();
    }
    const int renovations = SavedCourt::get().renovations;
    if (renovations_ >= 0 && renovations > renovations_) {
        char what[64];
        std::snprintf(what, sizeof what, "Renovation %d (income \u00d7%g)", renovations,
                      SavedCourt::multiplier());
        timeline_.milestones.push_back({t, scene_, Milestone::Kind::Renovate, what, 0});
        if (w.serial() == world_) checkRenovation(w, t);
    }
    renovations_ = renovations;
}

// The renovation credits what was on its way to the wallet and on every level's piles, then keeps the
// wallet or empties it, as the level's Renovation says: nothing else moves the wallet in its frame.
void Session::checkRenovation(eng::World& w, double t) {
    renovatedWorld_ = w.serial();
    const Renovation* r = Renovation::instance.get();
    PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>();
    const std::int64_t now = wallet ? wallet->TotalMoney() : 0;
    const bool keep = !r || r->keepWallet;
    std::int64_t expected = keep ? walletBefore_ + flyingBefore_ + keptBefore_ + fromCard_ : 0;
    expected = std::min<std::int64_t>(expected, std::numeric_limits<std::int32_t>::max());
    if (now != expected)
        fail(t, "the renovation left " + std::to_string(now) + " in the wallet, but it held " +
                    std::to_string(walletBefore_) + " with " + std::to_string(flyingBefore_) +
                    " on its way and " + std::to_string(keptBefore_) + " on the piles, and " +
                    (keep ? "keeps the wallet" : "empties the wallet"));
}

void Session::watchPurchases(eng::World& w, double t) {
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (!u.hasStarted()) return;
        bool paid = u.paid() >= u.moneyToUnlock;
        auto [it, fresh] = spotsPaid_.try_emplace(u.gameObject()->id(), paid);
        bool& was = it->second;
        if (paid && !was && !fresh) {
            bool exit = u.tableID >= AutoPlayer::kFirstExitSpot;
            timeline_.milestones.push_back({t, scene_, exit ? Milestone::Kind::Exit : Milestone::Kind::Unlock,
                                            exit ? "Exit" : "Table " + std::to_string(u.tableID % 20),
                                            u.moneyToUnlock});
        }
        was = paid;
    });
    eachRow(w, [&](int key, const char* name, int level, const std::vector<int>& prices, bool hire) {
        int& was = levelOf(key);
        for (int l = was; l < level; ++l)
            timeline_.milestones.push_back({t, scene_,
                                            hire ? Milestone::Kind::Hire : Milestone::Kind::Upgrade,
                                            std::string(name) + " " + std::to_string(l + 1),
                                            size_t(l) < prices.size() ? prices[size_t(l)] : 0});
        was = level;
    });
}

void Session::afterFrame(eng::World& w, double t) {
    ++frames_;
    dt_ = t - lastT_;
    lastT_ = t;
    // Before the scene it leads to starts: the levels after it are the next pass.
    watchCourt(w, t);
    if (w.serial() != world_) startScene(w, t);
    if (w.serial() == renovatedWorld_) {
        afterMoney(w, t);
        return;
    }

    // Money is conserved: the value moves between wallet, flight, piles and purchases, and grows only by
    // the bills customers pay and the coins throwers throw.
    const std::int64_t image = PlayerMoneyData::imageValue();
    std::uint64_t newest = billsSeen_;
    w.each<MoneyStackable>([&](MoneyStackable& b) {
        if (b.serial() > billsSeen_) ++billsPaid_, earned_ += image, newest = std::max(newest, b.serial());
    });
    billsSeen_ = newest;
    newest = coinsSeen_;
    w.each<MoneyDrop>([&](MoneyDrop& c) {
        if (c.serial() > coinsSeen_) ++coinsThrown_, earned_ += image, newest = std::max(newest, c.serial());
    });
    coinsSeen_ = newest;
    // What a spot brings back from the record as it starts is not new money.
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (u.hasStarted() && spotsStarted_.insert(u.gameObject()->id()).second) baseValue_ += u.paid();
    });
    // Nor what a pile brings back from the file beside it.
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& p) {
        if (p.started() && pilesStarted_.insert(p.gameObject()->id()).second)
            baseValue_ += p.restoredBills() * PlayerMoneyData::imageValue();
    });
    // What the images that reached the wallet since the last check were worth: all a full wallet can
    // have turned away.
    std::int64_t arrived = 0;
    for (const eng::ObjectId& id : flying_) {
        eng::Object* o = w.get(id);
        MoneyMoveOnScreen* m = o ? o->GetComponent<MoneyMoveOnScreen>() : nullptr;
        if (!m || m->credited()) arrived += image;
    }
    flying_.clear();
    w.each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& m) {
        if (!m.credited()) flying_.push_back(m.gameObject()->id());
    });
    // The wallet turns away only what would take it past its top: since the last check, at most what
    // arrived beyond the room it had then (spending in between can make room only for what comes after).
    PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>();
    const std::int64_t room = std::int64_t(std::numeric_limits<std::int32_t>::max()) - walletBefore_;
    walletBefore_ = wallet ? wallet->TotalMoney() : 0;
    // The welcome-back card credits money no customer paid here: the court earned it while the player
    // was away.
    baseValue_ += fromCard_;
    std::int64_t value = moneyValue(w);
    std::int64_t expected = baseValue_ + (billsPaid_ + coinsThrown_) * image - turnedAwayHere_;
    if (value < expected && expected - value <= arrived - room) {
        turnedAwayHere_ += expected - value;
        turnedAway_ += expected - value;
        expected = value;
    }
    if (value != expected)
        fail(t, "money is not conserved: wallet, money on its way and purchases come to " +
                    std::to_string(value) + ", but the scene began with " + std::to_string(baseValue_) +
                    ", customers paid " + std::to_string(billsPaid_) + " bills and throwers " +
                    std::to_string(coinsThrown_) + " coins since" +
                    (turnedAwayHere_ ? ", and a full wallet turned away " + std::to_string(turnedAwayHere_)
                                     : std::string()));
    flyingBefore_ = 0;
    w.each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& m) { flyingBefore_ += m.credited() ? 0 : image; });
    keptBefore_ = SavedPiles::total() * image;

    watchPurchases(w, t);
    afterMoney(w, t);
}

void Session::afterMoney(eng::World& w, double t) {
    watchCards(w, t);

    // Served customers: each one that starts eating, at a table or a truck.
    eatingNow_.clear();
    w.each<AItableEat>([&](AItableEat& c) {
        if (c._tableEvent == AItableEat::TableEvent::Eating) eatingNow_.push_back(c.gameObject()->id());
    });
    w.each<AItruckEat>([&](AItruckEat& c) {
        if (c._aItruckEatEvents == AItruckEat::AItruckEatEvents::Eating)
            eatingNow_.push_back(c.gameObject()->id());
    });
    // An object eating at a table and at a truck at once is one customer served.
    // The pools' order is mostly the ids' order already: sorted only when it is not.
    if (!std::is_sorted(eatingNow_.begin(), eatingNow_.end(), idBefore))
        std::sort(eatingNow_.begin(), eatingNow_.end(), idBefore);
    eatingNow_.erase(std::unique(eatingNow_.begin(), eatingNow_.end()), eatingNow_.end());
    for (const auto& id : eatingNow_)
        served_ += !std::binary_search(eating_.begin(), eating_.end(), id, idBefore);
    std::swap(eating_, eatingNow_);

    std::vector<int>& idleBots = idleBots_;
    idleBots.clear();
    int bots = 0, botsIdle = 0;
    // A hired bot is idle standing with empty hands: neither walking, nor collecting, nor serving.
    w.each<PlayerAIMove>([&](PlayerAIMove& b) {
        if (!b.hired()) return;
        ++bots;
        auto* agent = b.gameObject()->GetComponent<eng::NavMeshAgent>();
        auto* stack = b.gameObject()->GetComponent<CharacterStackManager>();
        bool walking = agent && glm::length(agent->velocity()) > 0.05f;
        using Ev = CharacterStackManager::StackEvent;
        // Still "giving" beside a table with nothing in hand is standing about.
        bool busy = stack && stack->stackEvent() != Ev::Idle &&
                    (stack->stackEvent() != Ev::Giving || stack->currentStack > 0);
        if (!walking && !busy) {
            ++botsIdle;
            idleBots.push_back(b.botIndex);
        }
    });
    // Nobody waits long for a meal while the player, or the bot that serves the table, stands about with
    // nothing to do.
    ordered_.clear();
    w.each<TableManager>([&](TableManager& tm) {
        if (!tm.gameObject()->activeInHierarchy()) return;
        bool idle =
            player_.idle() || std::find(idleBots.begin(), idleBots.end(), tm.botIndex) != idleBots.end();
        for (size_t i = 0; i < tm.Seats.size() && i < TableManager::kMaxSeats; ++i) {
            eng::Object* seat = tm.Seats[i].get();
            if (!seat || tm.conditions()[i] != TableManager::kOrdered) continue;
            ordered_.push_back(seat->id());
            auto [it, fresh] = waiting_.try_emplace(seat->id(), Seat{t, 0});
            if (!fresh && idle) it->second.idle += dt_;
            if (t - it->second.since > kWaitBound && it->second.idle > kIdleWhileWaiting)
                fail(t, "a customer at " + seat->path() + " has waited " + seconds(t - it->second.since) +
                            " for a meal while whoever could serve it stood idle for " +
                            seconds(it->second.idle));
        }
    });
    if (!std::is_sorted(ordered_.begin(), ordered_.end(), idBefore))
        std::sort(ordered_.begin(), ordered_.end(), idBefore);
    std::erase_if(waiting_, [&](const auto& kv) {
        return !std::binary_search(ordered_.begin(), ordered_.end(), kv.first, idBefore);
    });

    if (w.objectCount() > kMaxObjects)
        fail(t, std::to_string(w.objectCount()) + " objects in the scene, more than the " +
                    std::to_string(kMaxObjects) + " a level can need");
    if (w.hookExceptions() > 0) fail(t, std::to_string(w.hookExceptions()) + " exceptions in hooks");

    // A sample each second.
    playerIdle_ += player_.idle() ? dt_ : 0;
    botIdle_ += bots ? dt_ * double(botsIdle) / bots : 0;
    sampleTime_ += dt_;
    bots_ = bots;
    if (t + 1e-9 >= nextSample_) {
        Sample s;
        s.t = t;
        s.scene = scene_;
        if (PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>()) s.wallet = wallet->TotalMoney();
        s.served = served_;
        s.playerIdle = sampleTime_ > 0 ? playerIdle_ / sampleTime_ : 0;
        s.botIdle = sampleTime_ > 0 ? botIdle_ / sampleTime_ : 0;
        s.bots = bots_;
        s.multiplier = SavedCourt::multiplier();
        s.earned = earned_;
        timeline_.samples.push_back(s);
        playerIdle_ = botIdle_ = sampleTime_ = 0;
        nextSample_ = std::floor(t + 1e-9) + 1;
    }
}

void Session::finish() {
    SaveLoadSystem::waitForWrites();
    SaveLoadSystem* rec = SaveLoadSystem::instance.get();
    if (!rec) return;
    std::string path = SaveLoadSystem::path();
    // A scene that never touches the record (the walk demo) leaves no file, and the record in memory is
    // an earlier run's.
    std::error_code ec;
    if (savefile::lastTicket() == ticketAtStart_ && !std::filesystem::exists(path, ec)) return;
    std::unique_ptr<SaveLoadSystem> back;
    try {
        auto bytes = savefile::readAll(path, SaveLoadSystem::kMaxFileBytes);
        back = SaveLoadSystem::decode(bytes);
    } catch (const std::exception& e) {
        timeline_.problems.push_back("the save file cannot be read back: " + std::string(e.what()));
        throw InvariantBroken(timeline_.problems.back());
    }
    if (!back || !(*back == *rec)) {
        timeline_.problems.push_back("the save record in memory is not the one its file " + path + " holds");
        throw InvariantBroken(timeline_.problems.back());
    }
}

}  // namespace mc::autoplay
