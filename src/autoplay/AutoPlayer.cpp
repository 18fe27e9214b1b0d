#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

AutoPlayer::Plan AutoPlayer::choose(eng::World& w, const View& v) {
    Plan p;
    if (!v.player) return p;
    Vec3 here = v.player->position();
    auto make = [&](Goal g, Object* target, std::string why, int meal = -1) {
        Plan q;
        q.goal = g;
        q.target.reset(target);
        q.spot = standPoint(target);
        q.why = std::move(why);
        q.meal = meal;
        return q;
    };
    int capacity = v.stack->capacity();
    int free = capacity - v.stack->currentStack;

    // Boxes in hand go to the container that has room for them.
    if (v.held[kBoxes] > 0) {
        if (auto* box = nearest<SupplyBoxContainer>(w, here, [](SupplyBoxContainer& c) { return !c.BoxCapacityFull(); }))
            return make(Goal::StockBoxes, box->gameObject(), "boxes in hand");
    }
    // Meals in hand go to the nearest table that ordered one of them.
    if (auto* t = nearest<TableManager>(w, here, [&](TableManager& t) {
            return v.held[size_t(t._mealType)] > 0 && ordersAt(t) > 0;
        }))
        return make(Goal::Serve, t->gameObject(), "has what it ordered", int(t->_mealType));

    // The exit, once open, when this is not the build's last level.
    bool lastLevel = !build.empty() && build.back() == w.sceneName;
    if (!lastLevel) {
        Object* gate = nullptr;
        w.each<eng::BoxCollider>([&](eng::BoxCollider& c) {
            if (c.isTrigger && c.gameObject()->tag == SceneLoad::kExitTag && c.gameObject()->activeInHierarchy())
                gate = c.gameObject();
        });
        if (gate) return make(Goal::Exit, gate, "the next level is open");
    }

    // The tutorial's arrow, when it points at money or something to buy.
    Tutorial* tut = w.findObjectOfType<Tutorial>();
    // A new player does what the tutorial asks before anything else it might buy.
    bool learning = tut && tut->stage() < Tutorial::kStages;
    Object* arrow = learning ? tut->lookingAt() : nullptr;
    if (arrow) {
        Vec3 a = arrow->position();
        auto near = [&](Object* o) { return flatDistance(standPoint(o), a) < 2.5f; };
        if (auto* pile = nearest<MoneyCollectPlaces>(w, a, [&](MoneyCollectPlaces& m) {
                return m.billCount() > 0 && near(m.gameObject());
            }))
            return make(Goal::Collect, pile->gameObject(), "the arrow points at it");
        if (auto* spot = nearest<TableUnlock>(w, a, [&](TableUnlock& u) { return forSale(u) && near(u.gameObject()); }))
            if (v.wallet >= std::int64_t(spot->moneyToUnlock) - spot->paid())
                return make(Goal::Pay, spot->gameObject(), "the arrow points at it");
        if (auto* s = nearest<HotDogCreator>(w, a, [&](HotDogCreator& s) { return near(s.gameObject()); }))
            if (free > 0 && s->_mealType != MoveAbleMeal::MealType::SupplyBox) {
                Plan q = make(Goal::Cook, s->gameObject(), "the arrow points at it", int(s->_mealType));
                q.fill = true;
                return q;
            }
        if (auto* pad = nearest<UpgradeController2>(w, a, [&](UpgradeController2& u) { return near(u.gameObject()); }))
            return make(Goal::Shop, pad->gameObject(), "the arrow points at it");
    }

    // A station that cooks from boxes stops for everyone, the bots too, once its boxes are gone: stock it
    // before anything else while someone waits for what it makes.
    if (v.stack->currentStack == 0 && !learning)
        for (int k = 0; k < kBoxes; ++k) {
            HotDogCreator* s = v.orders[size_t(k)] > 0 ? stationFor(w, k) : nullptr;
            SupplyBoxContainer* box = s ? s->_supplyBoxContainer.get() : nullptr;
            if (box && !box->IsThereBox() && readyMeals(*s) == 0)
                if (HotDogCreator* supply = stationFor(w, kBoxes))
                    return make(Goal::FetchBoxes, supply->gameObject(), "a station is out of boxes");
        }

    // The cheapest thing for sale: a table (or the exit once every table is open), or an upgrade row.
    std::int64_t price = std::numeric_limits<int>::max();
    Object* buyAt = nullptr;
    Goal buyGoal = Goal::Pay;
    bool tablesLeft = false;
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (forSale(u) && u.tableID < kFirstExitSpot) tablesLeft = true;
    });
    w.each<TableUnlock>([&](TableUnlock& u) {
        if (!forSale(u)) return;
        // The last level's exit is bought too, once every table is open: it finishes the level, though the
        // player does not walk through it.
        if (u.tableID >= kFirstExitSpot && tablesLeft) return;
        const std::int64_t left = std::int64_t(u.moneyToUnlock) - u.paid();
        if (left < price) {
            price = left;
            buyAt = u.gameObject();
            buyGoal = Goal::Pay;
        }
    });
    std::vector<Row> rows;
    w.each<UpgradeController2>([&](UpgradeController2& s) { rowsOf(s, s.upgradeCanvas.get(), rows); });
    w.each<UpgradeController>([&](UpgradeController& s) { rowsOf(s, s.UpgradeCanvas.get(), rows); });
    // Tables bring customers: an upgrade that would leave too little for the next table waits.
    const std::int64_t nextTable = price;
    for (const Row& r : rows)
        if (r.price < price && (r.price <= nextTable || v.wallet - r.price >= nextTable)) {
            price = r.price;
            buyAt = r.pad;
            buyGoal = Goal::Shop;
        }
    if (buyAt && v.wallet >= price && !learning)
        return make(buyGoal, buyAt, "can pay " + std::to_string(price));
    // A row that showed locked at the last visit may be for sale once another table is open: go and look.
    int open = openSpots(w);
    Object* look = nullptr;
    auto locked = [&](auto& station, Object* canvas) {
        for (auto& ref : station.allUpgrades)
            if (eng::Text* label = ref.get()) {
                int p = 0;
                if (label->text != "MAX" && !labelPrice(label->text, p) && rowShown(label->gameObject(), canvas))
                    return true;
            }
        return false;
    };
    w.each<UpgradeController>([&](UpgradeController& s) {
        auto seen = seenAt_.find(s.gameObject()->path());
        if (locked(s, s.UpgradeCanvas.get()) && (seen == seenAt_.end() || seen->second < open)) look = s.gameObject();
    });
    if (look && v.wallet > 0 && !learning) return make(Goal::Shop, look, "to see what it sells now");

    // Money on the piles, when it would pay for the next thing, or when a pile is getting tall.
    std::int64_t onPiles = 0;
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& m) {
        if (m.gameObject()->activeInHierarchy())
            onPiles += std::int64_t(m.billCount()) * PlayerMoneyData::kImageValue;
    });
    auto richest = [&]() {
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
    };
    bool moneyWouldBuy = buyAt && v.wallet + onPiles >= price;
    int demandLeft = 0;
    for (int k = 0; k < kBoxes; ++k) demandLeft += std::max(0, v.demand[size_t(k)] - v.held[size_t(k)]);
    if (moneyWouldBuy || onPiles >= 40 * PlayerMoneyData::kImageValue || demandLeft == 0)
        if (auto* pile = richest()) return make(Goal::Collect, pile->gameObject(), "money waiting");

    // Cook for the orders nobody has in hand yet: the kind most asked for, from a station that has some.
    if (free > 0) {
        int bestKind = -1, bestNeed = 0;
        for (int k = 0; k < kBoxes; ++k) {
            int need = v.demand[size_t(k)] - v.held[size_t(k)];
            if (need > bestNeed && stationFor(w, k)) {
                bestNeed = need;
                bestKind = k;
            }
        }
        if (bestKind >= 0) {
            HotDogCreator* s = stationFor(w, bestKind);
            SupplyBoxContainer* box = s->_supplyBoxContainer.get();
            if (readyMeals(*s) == 0 && box && !box->IsThereBox() && v.stack->currentStack == 0)
                if (HotDogCreator* supply = stationFor(w, kBoxes))
                    return make(Goal::FetchBoxes, supply->gameObject(), "the station is out of boxes");
            return make(Goal::Cook, s->gameObject(), std::to_string(bestNeed) + " waiting", bestKind);
        }
    }
    if (auto* pile = richest()) return make(Goal::Collect, pile->gameObject(), "nothing else to do");
    // Keep the pizza station stocked while there is time.
    if (v.stack->currentStack == 0 && !learning) {
        SupplyBoxContainer* empty = nullptr;
        w.each<SupplyBoxContainer>([&](SupplyBoxContainer& c) {
            if (c.gameObject()->activeInHierarchy() && !c.IsThereBox()) empty = &c;
        });
        if (empty)
            if (HotDogCreator* supply = stationFor(w, kBoxes))
                return make(Goal::FetchBoxes, supply->gameObject(), "a container is empty");
    }
    p.goal = Goal::Wait;
    p.spot = here;
    p.why = "nothing to do";
    return p;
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
    if (w.sceneName != scene_) {
        scene_ = w.sceneName;
        plan_ = {};
        goal_ = Goal::None;
        path_.clear();
    }
    View v = look(w);
    if (!v.player) {
        in.setJoystick(0, 0);
        return;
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
