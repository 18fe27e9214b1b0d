#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/Nav.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/customers/TableManager.h"
#include "game/food/HotDogCreator.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterMover.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/SceneLoad.h"
#include "game/presentation/Tutorial.h"
#include "game/staff/PlayerAIMove.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"

namespace mc::autoplay {

using eng::Object;
using eng::Vec2;
using eng::Vec3;
using Goal = AutoPlayer::Goal;

const char* goalName(Goal g) {
    switch (g) {
        case Goal::None: return "none";
        case Goal::Cook: return "cook";
        case Goal::Serve: return "serve";
        case Goal::FetchBoxes: return "fetch boxes";
        case Goal::StockBoxes: return "stock boxes";
        case Goal::Collect: return "collect money";
        case Goal::Pay: return "pay";
        case Goal::Shop: return "shop";
        case Goal::Exit: return "exit";
        case Goal::Tap: return "tap";
        case Goal::Wait: return "wait";
    }
    return "?";
}

namespace {

constexpr int kMealKinds = 5;
constexpr int kBoxes = int(MoveAbleMeal::MealType::SupplyBox);
// Close enough to a spot to stop walking; well inside every volume the player stands in.
constexpr float kArrive = 0.15f;
constexpr double kRepathEvery = 0.5;

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Where the player stands to use an object: the middle of its trigger volume, on the ground.
Vec3 standPoint(Object* o) {
    for (eng::Collider* c : o->GetComponents<eng::Collider>())
        if (c->isTrigger) {
            eng::Aabb b = c->worldBounds();
            return {(b.min.x + b.max.x) / 2, 0, (b.min.z + b.max.z) / 2};
        }
    Vec3 p = o->position();
    return {p.x, 0, p.z};
}

// Shown, as far as the row's own objects go: a canvas that is closed still shows its prices to a player
// who has opened it before, but a row hidden inside it is not for sale.
bool rowShown(Object* button, Object* canvas) {
    for (Object* o = button; o && o != canvas; o = o->parent())
        if (!o->activeSelf()) return false;
    return true;
}

// The price a row's label shows: "$N", "FREE" (0); none for "MAX" or anything else.
bool labelPrice(const std::string& s, int& price) {
    if (s == "FREE") {
        price = 0;
        return true;
    }
    if (s.size() < 2 || s[0] != '$') return false;
    long v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > std::numeric_limits<int>::max()) return false;
    }
    price = int(v);
    return true;
}

// The player's body overlaps the object's trigger volume: the game has been told it is there.
bool inside(Object* player, Object* o) {
    eng::Collider* body = nullptr;
    for (eng::Collider* c : player->GetComponents<eng::Collider>())
        if (!c->isTrigger) body = c;
    if (!body) return false;
    for (eng::Collider* c : o->GetComponents<eng::Collider>())
        if (c->isTrigger && c->worldBounds().overlaps(body->worldBounds())) return true;
    return false;
}

struct Row {
    eng::Button* button = nullptr;
    Object* pad = nullptr;
    int price = 0;
};

// The rows a pad sells now, as its canvas shows them.
template <class Station>
void rowsOf(Station& s, eng::Object* canvas, std::vector<Row>& out) {
    for (auto& ref : s.allUpgrades) {
        eng::Text* label = ref.get();
        if (!label) continue;
        eng::Button* button = nullptr;
        for (Object* o = label->gameObject(); o && !button; o = o->parent()) button = o->GetComponent<eng::Button>();
        int price = 0;
        if (!button || !button->interactable || !labelPrice(label->text, price)) continue;
        if (!rowShown(button->gameObject(), canvas)) continue;
        out.push_back({button, s.gameObject(), price});
    }
}

// A spot stays where it is once paid, its table shown beside it.
bool forSale(const TableUnlock& u) {
    return u.gameObject()->activeInHierarchy() && u.paid() < u.moneyToUnlock;
}

int openSpots(eng::World& w) {
    int n = 0;
    w.each<TableUnlock>([&](TableUnlock& u) { n += u.paid() >= u.moneyToUnlock; });
    return n;
}

int ordersAt(TableManager& t) {
    int n = 0;
    for (int c : t.conditions()) n += c == TableManager::kOrdered;
    return n;
}

int readyMeals(HotDogCreator& s) {
    int n = 0;
    for (auto& m : s.waitingMeals) n += m.get() != nullptr;
    return n;
}

template <class T>
T* nearest(eng::World& w, const Vec3& from, const std::function<bool(T&)>& ok) {
    T* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    w.each<T>([&](T& c) {
        if (!c.gameObject()->activeInHierarchy() || !ok(c)) return;
        float d = flatDistance(from, standPoint(c.gameObject()));
        if (d < bestD) {
            bestD = d;
            best = &c;
        }
    });
    return best;
}

// Boxes the shown containers can still take (each is full one place early): a player holding more keeps
// hands full of boxes that nothing takes, and can carry no meal meanwhile.
int boxRoom(eng::World& w) {
    int n = 0;
    w.each<SupplyBoxContainer>([&](SupplyBoxContainer& c) {
        if (c.gameObject()->activeInHierarchy()) n += std::max(0, int(c.boxPlaces.size()) - 1 - c.BoxCount);
    });
    return n;
}

HotDogCreator* stationFor(eng::World& w, int meal) {
    HotDogCreator* found = nullptr;
    w.each<HotDogCreator>([&](HotDogCreator& s) {
        if (s.gameObject()->activeInHierarchy() && int(s._mealType) == meal) found = &s;
    });
    return found;
}

// Whether the segment from a to b, on the ground, passes through the rectangle [x0, x1] x [z0, z1].
bool crosses(const Vec3& a, const Vec3& b, float x0, float x1, float z0, float z1) {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z}, p[2] = {a.x, a.z}, lo[2] = {x0, z0}, hi[2] = {x1, z1};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-6f) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        float u = (lo[k] - p[k]) / d[k], v = (hi[k] - p[k]) / d[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u), t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Walking across the supply-box station fills empty hands with boxes (it gives until the stack is full,
// walked away from or not), which no container may have room for: the walk goes round below it unless
// boxes are what it is for.
void aroundSupplies(eng::World& w, const Vec3& from, std::vector<Vec3>& path) {
    HotDogCreator* supply = stationFor(w, kBoxes);
    if (!supply) return;
    const eng::Collider* volume = nullptr;
    for (eng::Collider* c : supply->gameObject()->GetComponents<eng::Collider>())
        if (c->isTrigger) volume = c;
    if (!volume) return;
    const eng::Aabb b = volume->worldBounds();
    const float m = 0.5f;  // the player's half width and a little
    const float x0 = b.min.x - m, x1 = b.max.x + m, z0 = b.min.z - m, z1 = b.max.z + m;
    auto in = [&](const Vec3& p) { return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1; };
    std::vector<Vec3> out;
    Vec3 a = from;
    for (const Vec3& p : path) {
        if (!in(p) && crosses(a, p, x0, x1, z0, z1)) {
            const float below = z0 - 0.3f;
            out.push_back({a.x, 0, below});
            out.push_back({p.x, 0, below});
        }
        out.push_back(p);
        a = p;
    }
    path = std::move(out);
}

}  // namespace

struct AutoPlayer::View {
    Object* player = nullptr;
    CharacterStackManager* stack = nullptr;
    // Sums of money are 64-bit here: a wallet at the top of its range plus anything must not wrap.
    std::int64_t wallet = 0;
    std::array<int, kMealKinds> held{};
    std::array<int, kMealKinds> demand{};  // orders at the tables the player looks after
    std::array<int, kMealKinds> orders{};  // every order waiting, bots' tables too
    std::vector<int> botsHired;
};

AutoPlayer::View AutoPlayer::look(eng::World& w) {
    View v;
    w.each<CharacterStackManager>([&](CharacterStackManager& s) {
        if (s.RealPlayer && s.gameObject()->activeInHierarchy()) v.stack = &s;
    });
    if (v.stack) v.player = v.stack->gameObject();
    if (PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>()) v.wallet = wallet->TotalMoney();
    if (v.stack)
        for (auto& m : v.stack->stackMeals)
            if (MoveAbleMeal* meal = m.get()) ++v.held[size_t(meal->_mealType)];
    w.each<PlayerAIMove>([&](PlayerAIMove& b) {
        if (b.hired()) v.botsHired.push_back(b.botIndex);
    });
    w.each<TableManager>([&](TableManager& t) {
        if (!t.gameObject()->activeInHierarchy()) return;
        bool botsTable = std::find(v.botsHired.begin(), v.botsHired.end(), t.botIndex) != v.botsHired.end();
        for (int c : t.conditions())
            if (c == TableManager::kOrdered) {
                ++v.orders[size_t(t._mealType)];
                if (!botsTable) ++v.demand[size_t(t._mealType)];
            }
    });
    return v;
}

// Whether the player is using its target: it stops walking there, wherever in the volume it is. A station
// is left by moving more than a step from where it was entered, and a counter stops the walk short of the
// middle anyway, so walking on to the middle would end what it came for.
bool AutoPlayer::engaged(eng::World& w, const View& v) const {
    Object* target = plan_.target.get();
    if (!target || !v.stack) return false;
    using Ev = CharacterStackManager::StackEvent;
    switch (plan_.goal) {
        case Goal::Cook:
        case Goal::FetchBoxes:
            return v.stack->stackEvent() == Ev::Collecting && v.stack->_stackable.get() &&
                   v.stack->_stackable.get()->sayMyTransform() == target;
        case Goal::Serve: {
            // Giving goes on to a table passed on the way while within reach of it: only clear of the
            // others is the stack giving to this one.
            if (v.stack->stackEvent() != Ev::Giving || !inside(v.player, target)) return false;
            bool clear = true;
            w.each<TableManager>([&](TableManager& t) {
                if (t.gameObject() != target && t.gameObject()->activeInHierarchy() &&
                    flatDistance(t.gameObject()->position(), v.player->position()) <= CharacterStackManager::kTableLeaveDistance)
                    clear = false;
            });
            return clear;
        }
        case Goal::StockBoxes:
            return v.stack->stackEvent() == Ev::SupplyBoxGiving;
        case Goal::Collect: {
            auto* m = target->GetComponent<MoneyCollectPlaces>();
            return m && m->_moneyStackEvents == MoneyCollectPlaces::MoneyStack::GivingMoney;
        }
        case Goal::Pay: {
            auto* u = target->GetComponent<TableUnlock>();
            return u && u->_moneyState == TableUnlock::MoneyState::MoneyRequesting;
        }
        case Goal::Shop: {
            Object* canvas = nullptr;
            if (auto* s = target->GetComponent<UpgradeController2>()) canvas = s->upgradeCanvas.get();
            if (auto* s = target->GetComponent<UpgradeController>()) canvas = s->UpgradeCanvas.get();
            return canvas && canvas->activeInHierarchy();
        }
        default:
            return false;
    }
}

std::string AutoPlayer::describe() const {
    std::string s = goalName(goal_);
    if (Object* t = plan_.target.get()) s += " at " + t->path();
    if (!plan_.why.empty()) s += " (" + plan_.why + ")";
    return s;
}

namespace {

template <class T>
Object* ownerOf(T* c) {
    return c ? c->gameObject() : nullptr;
}

// A card's button the player can tap now: shown, and taking taps.
Object* shownButton(Object* o) {
    auto* b = o ? o->GetComponent<eng::Button>() : nullptr;
    return b && b->interactable && o->activeInHierarchy() ? o : nullptr;
}
Object* shownButton(eng::World& w, const char* path) { return shownButton(w.find(path)); }

// The pile most worth the walk: the most bills for the distance.
MoneyCollectPlaces* richestPile(eng::World& w, const Vec3& here) {
    MoneyCollectPlaces* best = nullptr;
    float bestScore = 0;
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& m) {
        if (!m.gameObject()->activeInHierarchy() || m.billCount() == 0) return;
        float score = float(m.billCount()) / (4.0f + flatDistance(here, standPoint(m.gameObject())));
        if (score > bestScore) {
            bestScore = score;
            best = &m;
        }
    });
    return best;
}

std::int64_t moneyOnPiles(eng::World& w) {
    std::int64_t onPiles = 0;
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& m) {
        if (m.gameObject()->activeInHierarchy())
            onPiles += std::int64_t(m.billCount()) * PlayerMoneyData::imageValue();
    });
    return onPiles;
}

// A row that shows neither a price nor "MAX" is locked until more of the court is open.
template <class Station>
bool hasLockedRow(Station& station, Object* canvas) {
    for (auto& ref : station.allUpgrades)
        if (eng::Text* label = ref.get()) {
            int p = 0;
            if (label->text != "MAX" && !labelPrice(label->text, p) && rowShown(label->gameObject(), canvas))
                return true;
        }
    return false;
}

// The cheapest thing for sale: a table (or the exit once every table is open), or an upgrade row.
struct ForSale {
    std::int64_t price = std::numeric_limits<int>::max();
    Object* at = nullptr;
    Goal goal = Goal::Pay;
};

ForSale cheapestForSale(eng::World& w, std::int64_t wallet) {
    ForSale o;
    bool tablesLeft = false;
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (forSale(u) && u.tableID < AutoPlayer::kFirstExitSpot) tablesLeft = true;
    });
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (!forSale(u)) return;
        // The exit is bought once every table is open: it finishes the level.
        if (u.tableID >= AutoPlayer::kFirstExitSpot && tablesLeft) return;
        const std::int64_t left = std::int64_t(u.moneyToUnlock) - u.paid();
        if (left < o.price) o = {left, u.gameObject(), Goal::Pay};
    });
    std::vector<Row> rows;
    w.each<UpgradeController2>([&](UpgradeController2& s) { rowsOf(s, s.upgradeCanvas.get(), rows); });
    w.each<UpgradeController>([&](UpgradeController& s) { rowsOf(s, s.UpgradeCanvas.get(), rows); });
    // Tables bring customers: an upgrade that would leave too little for the next table waits.
    const std::int64_t nextTable = o.price;
    for (const Row& r : rows)
        if (r.price < o.price && (r.price <= nextTable || wallet - r.price >= nextTable))
            o = {r.price, r.pad, Goal::Shop};
    return o;
}

}  // namespace

// What the rules look at: the frame's view, and what more than one rule asks about, worked out once.
struct AutoPlayer::Situation {
    // What cheapestForSale found; its own type lives in this file alone, which a field here may not use.
    struct Offer {
        std::int64_t price;
        Object* at;
        Goal goal;
    };
    struct Want {
        int kind = -1;
        int need = 0;
    };

    eng::World& w;
    const View& v;
    const std::vector<std::string>& build;
    const std::map<std::string, int>& seenAt;
    Vec3 here;
    int free;  // places left in the hands
    // A new player does what the tutorial asks before anything else it might buy.
    bool learning = false;
    Object* arrow = nullptr;  // where the tutorial's arrow points, while it teaches

    Situation(eng::World& world, const View& view, const AutoPlayer& player)
        : w(world), v(view), build(player.build), seenAt(player.seenAt_), here(view.player->position()),
          free(view.stack->capacity() - view.stack->currentStack) {
        Tutorial* tut = w.findObjectOfType<Tutorial>();
        learning = tut && tut->stage() < Tutorial::kStages;
        arrow = learning ? tut->lookingAt() : nullptr;
    }

    Plan plan(Goal g, Object* target, std::string why, int meal = -1) const {
        Plan q;
        q.goal = g;
        q.target.reset(target);
        q.spot = g == Goal::Tap ? here : standPoint(target);
        q.why = std::move(why);
        q.meal = meal;
        return q;
    }

    bool nearArrow(Object* o) const { return flatDistance(standPoint(o), arrow->position()) < 2.5f; }

    const Offer& offer() {
        if (!offer_) {
            const ForSale f = cheapestForSale(w, v.wallet);
            offer_ = Offer{f.price, f.at, f.goal};
        }
        return *offer_;
    }

    // The meal most asked for that nobody has in hand yet, from a station that makes it.
    const Want& wanted() {
        if (wanted_) return *wanted_;
        wanted_.emplace();
        for (int k = 0; k < kBoxes; ++k) {
            int need = v.demand[size_t(k)] - v.held[size_t(k)];
            if (need > wanted_->need && stationFor(w, k)) *wanted_ = {k, need};
        }
        return *wanted_;
    }

private:
    std::optional<Offer> offer_;
    std::optional<Want> wanted_;
};

// One way the player picks its next goal: what it acts on (none where the rule does not apply), and the plan
// it makes of that.
struct AutoPlayer::Rule {
    const char* name;  // what the player is doing, in a reader's words
    Object* (*applies)(Situation&);
    Plan (*act)(Situation&, Object* target);
};

// Tried in this order, the first that applies wins; where none does, the player waits.
const std::vector<AutoPlayer::Rule>& AutoPlayer::rules() {
    using S = Situation;
    static const std::vector<Rule> table = {
        // What the court earned meanwhile, before anything else: the card covers the court until then.
        {"collect the welcome-back card", [](S& s) -> Object* { return shownButton(s.w, kCollectButton); },
         [](S& s, Object* button) { return s.plan(Goal::Tap, button, "welcome back"); }},

        // Whenever the last level's exit offers it: the court starts again at a higher income.
        {"renovate the court when offered", [](S& s) -> Object* { return shownButton(s.w, kRenovateButton); },
         [](S& s, Object* button) { return s.plan(Goal::Tap, button, "the court is finished"); }},

        {"put away the boxes in hand",
         [](S& s) -> Object* {
             if (s.v.held[kBoxes] == 0) return nullptr;
             return ownerOf(nearest<SupplyBoxContainer>(s.w, s.here, [](SupplyBoxContainer& c) {
                 return !c.BoxCapacityFull();
             }));
         },
         [](S& s, Object* box) { return s.plan(Goal::StockBoxes, box, "boxes in hand"); }},

        {"serve the waiting table",
         [](S& s) -> Object* {
             return ownerOf(nearest<TableManager>(s.w, s.here, [&](TableManager& t) {
                 return s.v.held[size_t(t._mealType)] > 0 && ordersAt(t) > 0;
             }));
         },
         [](S& s, Object* table) {
             int meal = int(table->GetComponent<TableManager>()->_mealType);
             return s.plan(Goal::Serve, table, "has what it ordered", meal);
         }},

        // The build's last level too: its exit offers to renovate.
        {"walk out through the open exit",
         [](S& s) -> Object* {
             Object* gate = nullptr;
             s.w.each<eng::BoxCollider>([&](eng::BoxCollider& c) {
                 Object* o = c.gameObject();
                 if (c.isTrigger && o->tag == SceneLoad::kExitTag && o->activeInHierarchy()) gate = o;
             });
             return gate;
         },
         [](S& s, Object* gate) {
             bool last = !s.build.empty() && s.build.back() == s.w.sceneName;
             return s.plan(Goal::Exit, gate, last ? "to renovate the court" : "the next level is open");
         }},

        {"collect the pile the arrow points at",
         [](S& s) -> Object* {
             if (!s.arrow) return nullptr;
             return ownerOf(nearest<MoneyCollectPlaces>(s.w, s.arrow->position(), [&](MoneyCollectPlaces& m) {
                 return m.billCount() > 0 && s.nearArrow(m.gameObject());
             }));
         },
         [](S& s, Object* pile) { return s.plan(Goal::Collect, pile, "the arrow points at it"); }},

        {"buy the spot the arrow points at",
         [](S& s) -> Object* {
             if (!s.arrow) return nullptr;
             auto* spot = nearest<TableUnlock>(s.w, s.arrow->position(), [&](TableUnlock& u) {
                 return forSale(u) && s.nearArrow(u.gameObject());
             });
             if (!spot || s.v.wallet < std::int64_t(spot->moneyToUnlock) - spot->paid()) return nullptr;
             return spot->gameObject();
         },
         [](S& s, Object* spot) { return s.plan(Goal::Pay, spot, "the arrow points at it"); }},

        // Until the hands are full, whatever is ordered: the tutorial's step asks for a full stack.
        {"cook where the arrow points",
         [](S& s) -> Object* {
             if (!s.arrow) return nullptr;
             auto* st = nearest<HotDogCreator>(s.w, s.arrow->position(), [&](HotDogCreator& c) {
                 return s.nearArrow(c.gameObject());
             });
             if (!st || s.free <= 0 || st->_mealType == MoveAbleMeal::MealType::SupplyBox) return nullptr;
             return st->gameObject();
         },
         [](S& s, Object* station) {
             int meal = int(station->GetComponent<HotDogCreator>()->_mealType);
             Plan q = s.plan(Goal::Cook, station, "the arrow points at it", meal);
             q.fill = true;
             return q;
         }},

        {"open the pad the arrow points at",
         [](S& s) -> Object* {
             if (!s.arrow) return nullptr;
             return ownerOf(nearest<UpgradeController2>(s.w, s.arrow->position(), [&](UpgradeController2& u) {
                 return s.nearArrow(u.gameObject());
             }));
         },
         [](S& s, Object* pad) { return s.plan(Goal::Shop, pad, "the arrow points at it"); }},

        // A station that cooks from boxes stops for everyone, the bots too, once its boxes are gone: stock it
        // before anything else while someone waits for what it makes.
        {"fetch boxes for a station that ran out",
         [](S& s) -> Object* {
             if (s.v.stack->currentStack != 0 || s.learning) return nullptr;
             for (int k = 0; k < kBoxes; ++k) {
                 HotDogCreator* st = s.v.orders[size_t(k)] > 0 ? stationFor(s.w, k) : nullptr;
                 SupplyBoxContainer* box = st ? st->_supplyBoxContainer.get() : nullptr;
                 if (box && !box->IsThereBox() && readyMeals(*st) == 0)
                     return ownerOf(stationFor(s.w, kBoxes));
             }
             return nullptr;
         },
         [](S& s, Object* supply) { return s.plan(Goal::FetchBoxes, supply, "a station is out of boxes"); }},

        {"buy the cheapest thing it can pay for",
         [](S& s) -> Object* {
             const S::Offer& o = s.offer();
             return o.at && s.v.wallet >= o.price && !s.learning ? o.at : nullptr;
         },
         [](S& s, Object* at) {
             return s.plan(s.offer().goal, at, "can pay " + std::to_string(s.offer().price));
         }},

        // A row that showed locked at the last visit may be for sale once another table is open.
        {"look again at the staff pad's locked rows",
         [](S& s) -> Object* {
             if (s.v.wallet <= 0 || s.learning) return nullptr;
             int open = openSpots(s.w);
             Object* look = nullptr;
             s.w.each<UpgradeController>([&](UpgradeController& u) {
                 auto seen = s.seenAt.find(u.gameObject()->path());
                 bool lookedSince = seen != s.seenAt.end() && seen->second >= open;
                 if (hasLockedRow(u, u.UpgradeCanvas.get()) && !lookedSince) look = u.gameObject();
             });
             return look;
         },
         [](S& s, Object* pad) { return s.plan(Goal::Shop, pad, "to see what it sells now"); }},

        // When the piles would pay for the next thing, when they are getting tall, or when no order waits.
        {"collect the money worth the walk",
         [](S& s) -> Object* {
             const std::int64_t onPiles = moneyOnPiles(s.w);
             const S::Offer& o = s.offer();
             bool moneyWouldBuy = o.at && s.v.wallet + onPiles >= o.price;
             int demandLeft = 0;
             for (int k = 0; k < kBoxes; ++k)
                 demandLeft += std::max(0, s.v.demand[size_t(k)] - s.v.held[size_t(k)]);
             bool tall = onPiles >= 40 * PlayerMoneyData::imageValue();
             if (!moneyWouldBuy && !tall && demandLeft != 0) return nullptr;
             return ownerOf(richestPile(s.w, s.here));
         },
         [](S& s, Object* pile) { return s.plan(Goal::Collect, pile, "money waiting"); }},

        // The station for the orders nobody has in hand yet has nothing cooked and no boxes left.
        {"fetch boxes to cook the orders",
         [](S& s) -> Object* {
             if (s.free <= 0 || s.wanted().kind < 0) return nullptr;
             HotDogCreator* st = stationFor(s.w, s.wanted().kind);
             SupplyBoxContainer* box = st->_supplyBoxContainer.get();
             if (readyMeals(*st) == 0 && box && !box->IsThereBox() && s.v.stack->currentStack == 0)
                 return ownerOf(stationFor(s.w, kBoxes));
             return nullptr;
         },
         [](S& s, Object* supply) {
             return s.plan(Goal::FetchBoxes, supply, "the station is out of boxes");
         }},

        {"cook for the waiting orders",
         [](S& s) -> Object* {
             if (s.free <= 0 || s.wanted().kind < 0) return nullptr;
             return ownerOf(stationFor(s.w, s.wanted().kind));
         },
         [](S& s, Object* station) {
             const S::Want& want = s.wanted();
             return s.plan(Goal::Cook, station, std::to_string(want.need) + " waiting", want.kind);
         }},

        {"collect money, with nothing else to do",
         [](S& s) -> Object* { return ownerOf(richestPile(s.w, s.here)); },
         [](S& s, Object* pile) { return s.plan(Goal::Collect, pile, "nothing else to do"); }},

        // Keeps the pizza station stocked while there is time.
        {"fill an empty box container",
         [](S& s) -> Object* {
             if (s.v.stack->currentStack != 0 || s.learning) return nullptr;
             SupplyBoxContainer* empty = nullptr;
             s.w.each<SupplyBoxContainer>([&](SupplyBoxContainer& c) {
                 if (c.gameObject()->activeInHierarchy() && !c.IsThereBox()) empty = &c;
             });
             return empty ? ownerOf(stationFor(s.w, kBoxes)) : nullptr;
         },
         [](S& s, Object* supply) { return s.plan(Goal::FetchBoxes, supply, "a container is empty"); }},
    };
    return table;
}

AutoPlayer::Plan AutoPlayer::choose(eng::World& w, const View& v) {
    if (!v.player) return {};
    Situation s(w, v, *this);
    for (const Rule& rule : rules())
        if (Object* target = rule.applies(s)) return rule.act(s, target);
    Plan wait;
    wait.goal = Goal::Wait;
    wait.spot = s.here;
    wait.why = "nothing to do";
    return wait;
}

bool AutoPlayer::finished(eng::World& w, const View& v, double standing) {
    Object* target = plan_.target.get();
    if (plan_.goal == Goal::Wait) return standing >= 0.25;
    if (!target || !target->activeInHierarchy()) return true;
    if (!v.stack) return true;
    bool full = v.stack->IsCharacterCarryAtMax();
    switch (plan_.goal) {
        case Goal::Cook: {
            auto* s = target->GetComponent<HotDogCreator>();
            int meal = plan_.meal;
            if (full || !s) return true;
            if (plan_.fill) return onGoal_ > 30;
            if (v.held[size_t(meal)] >= v.demand[size_t(meal)] && standing > 0.5) return true;
            // Out of ready meals: wait a cook beat for more only with nothing in hand yet.
            if (readyMeals(*s) == 0) return standing > (v.held[size_t(meal)] > 0 ? 1.0 : 6.0);
            return onGoal_ > 30;
        }
        case Goal::Serve: {
            auto* t = target->GetComponent<TableManager>();
            if (!t || v.held[size_t(t->_mealType)] == 0 || ordersAt(*t) == 0) return standing > 0.2;
            return standing > 4;
        }
        case Goal::FetchBoxes:
            return full || v.held[kBoxes] >= boxRoom(w) || standing > 8;
        case Goal::StockBoxes: {
            auto* box = target->GetComponent<SupplyBoxContainer>();
            return !box || box->BoxCapacityFull() || v.held[kBoxes] == 0 || standing > 8;
        }
        case Goal::Collect: {
            auto* m = target->GetComponent<MoneyCollectPlaces>();
            return !m || (m->billCount() == 0 && standing > 0.2) || standing > 10;
        }
        case Goal::Pay: {
            auto* u = target->GetComponent<TableUnlock>();
            return !u || !forSale(*u) || v.wallet <= 0 || standing > 30;
        }
        case Goal::Shop:
            return standing > 0.6 && presses_ == 0 ? true : standing > 6;
        case Goal::Exit:
            return standing > 3;
        case Goal::Tap:
            return onGoal_ > kReadCard + 5;
        default:
            return true;
    }
}

void AutoPlayer::shop(eng::World& w, const View& v) {
    Object* pad = plan_.target.get();
    if (!pad) return;
    seenAt_[pad->path()] = openSpots(w);
    if (sincePress_ < 0.3) return;
    std::vector<Row> rows;
    if (auto* s = pad->GetComponent<UpgradeController2>()) rowsOf(*s, s->upgradeCanvas.get(), rows);
    if (auto* s = pad->GetComponent<UpgradeController>()) rowsOf(*s, s->UpgradeCanvas.get(), rows);
    // Rows on a canvas that is not open cannot be pressed.
    std::erase_if(rows, [&](const Row& r) { return !r.button->gameObject()->activeInHierarchy() || r.price > v.wallet; });
    presses_ = 0;
    if (rows.empty()) return;
    auto cheapest = std::min_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.price < b.price; });
    // Tables bring customers: an upgrade that would leave too little for the next table waits.
    std::int64_t nextTable = std::numeric_limits<int>::max();
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (forSale(u) && u.tableID < kFirstExitSpot)
            nextTable = std::min(nextTable, std::int64_t(u.moneyToUnlock) - u.paid());
    });
    if (cheapest->price > nextTable && v.wallet - cheapest->price < nextTable) return;
    w.input().pressButton(cheapest->button->gameObject()->path());
    sincePress_ = 0;
    presses_ = 1;
}

// Once the card has had its moment, and again a second later should a tap not take.
void AutoPlayer::tap(eng::World& w) {
    Object* button = plan_.target.get();
    if (!button || onGoal_ < kReadCard || sincePress_ < 1.0) return;
    w.input().pressButton(button->path());
    sincePress_ = 0;
}

void AutoPlayer::steer(eng::World& w, Object* player, double dt) {
    Vec3 here = player->position();
    auto& in = w.input();
    if (sidestep_ > 0) {
        sidestep_ -= dt;
        in.setJoystick(sidestepDir_.x, sidestepDir_.y);
        if (sidestep_ <= 0) sinceRepath_ = kRepathEvery;
        return;
    }
    if (flatDistance(here, plan_.spot) < kArrive) {
        in.setJoystick(0, 0);
        return;
    }
    eng::NavSurface* nav = w.findObjectOfType<eng::NavSurface>();
    sinceRepath_ += dt;
    if (path_.empty() || sinceRepath_ >= kRepathEvery) {
        sinceRepath_ = 0;
        // As the cook walks: through the tables the bots keep clear of.
        path_ = nav ? nav->findPath(here, plan_.spot, false) : std::vector<Vec3>{};
        if (path_.empty()) path_ = {plan_.spot};
        // The walkable grid stops short of a spot inside a volume the player may stand in: finish straight.
        if (flatDistance(path_.back(), plan_.spot) > 0.01f) path_.push_back(plan_.spot);
        if (plan_.goal != Goal::FetchBoxes) aroundSupplies(w, here, path_);
        corner_ = 0;
    }
    while (corner_ + 1 < path_.size() && flatDistance(here, path_[corner_]) < kArrive) ++corner_;
    Vec3 to = path_[corner_];
    Vec2 d(to.x - here.x, to.z - here.z);
    float len = glm::length(d);
    if (len < 1e-4f) {
        in.setJoystick(0, 0);
        return;
    }
    d /= len;
    in.setJoystick(d.x, d.y);
    // Walking without getting anywhere: step aside, to one side and then the other, and plan again.
    if (flatDistance(here, lastPos_) < 0.02f)
        stillFor_ += dt;
    else
        stillFor_ = 0;
    if (stillFor_ > 0.5) {
        stillFor_ = 0;
        ++unstuck_;
        float side = (turn_++ % 2) ? 1.0f : -1.0f;
        sidestepDir_ = Vec2(-d.y * side, d.x * side) * 0.8f - d * 0.6f;
        sidestepDir_ = glm::normalize(sidestepDir_);
        sidestep_ = 0.4;
    }
}

void AutoPlayer::drive(eng::World& w, double dt) {
    auto& in = w.input();
    if (w.serial() != world_) {
        world_ = w.serial();
        plan_ = {};
        goal_ = Goal::None;
        path_.clear();
        // Its pads have not been looked at yet, whatever a pad of the same name showed before.
        seenAt_.clear();
    }
    View v = look(w);
    if (!v.player) {
        in.setJoystick(0, 0);
        return;
    }
    // A card to tap comes first, whatever the plan was, also while the exit holds the player.
    if (plan_.goal != Goal::Tap &&
        (shownButton(buttons_.find(w, kCollectButton)) || shownButton(buttons_.find(w, kRenovateButton)))) {
        plan_ = choose(w, v);
        onGoal_ = standing_ = sinceChoice_ = 0;
        path_.clear();
    }
    if (plan_.goal == Goal::Tap) {
        onGoal_ += dt;
        sincePress_ += dt;
        goal_ = Goal::Tap;
        in.setJoystick(0, 0);
        Object* button = plan_.target.get();
        if (button && button->activeInHierarchy() && !finished(w, v, 0)) {
            tap(w);
            return;
        }
        plan_ = {};
        goal_ = Goal::None;
    }
    if (SceneLoad* exit = v.player->GetComponent<SceneLoad>(); exit && exit->started()) {
        in.setJoystick(0, 0);
        goal_ = Goal::None;
        return;
    }
    onGoal_ += dt;
    sinceChoice_ += dt;
    sincePress_ += dt;
    Vec3 here = v.player->position();
    bool there = plan_.goal != Goal::None && sidestep_ <= 0 &&
                 (flatDistance(here, plan_.spot) < kArrive || engaged(w, v));
    if (there)
        standing_ += dt;
    else
        standing_ = 0;
    // Standing at a table that takes nothing: the stack is still giving to the one before. Out and in again.
    int count = v.stack->currentStack;
    if (!there || count != countAtStand_) {
        countAtStand_ = count;
        sinceProgress_ = 0;
    } else {
        sinceProgress_ += dt;
    }
    if (plan_.goal == Goal::Serve && there && sinceProgress_ > 1.5) {
        if (Object* table = plan_.target.get()) {
            Vec2 away(here.x - table->position().x, here.z - table->position().z);
            if (glm::length(away) < 1e-3f) away = Vec2(0, -1);
            sidestepDir_ = glm::normalize(away);
            sidestep_ = 0.9;
            sinceProgress_ = 0;
            standing_ = 0;
            there = false;
        }
    }
    bool done = plan_.goal == Goal::None || finished(w, v, standing_) || onGoal_ > 60;
    // A walk to something that no longer makes sense is given up: a spot paid by now, a pile emptied.
    if (!done && !there && sinceChoice_ > 1.0 && plan_.goal != Goal::Serve && plan_.goal != Goal::Exit) {
        sinceChoice_ = 0;
        Plan again = choose(w, v);
        if (again.goal != plan_.goal || again.target.get() != plan_.target.get()) {
            plan_ = again;
            onGoal_ = 0;
            path_.clear();
        }
    }
    if (done) {
        Plan next = choose(w, v);
        if (next.goal != plan_.goal || next.target.get() != plan_.target.get()) path_.clear();
        plan_ = next;
        onGoal_ = 0;
        standing_ = 0;
        sinceChoice_ = 0;
    }
    goal_ = plan_.goal;
    if (plan_.goal == Goal::None || plan_.goal == Goal::Wait) {
        in.setJoystick(0, 0);
    } else {
        if (there) {
            in.setJoystick(0, 0);
            stillFor_ = 0;
        } else {
            steer(w, v.player, dt);
        }
        if (plan_.goal == Goal::Shop && standing_ > 0.2) shop(w, v);
    }
    lastPos_ = here;
}

}  // namespace mc::autoplay
