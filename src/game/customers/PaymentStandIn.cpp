#include "game/customers/PaymentStandIn.h"

#include <cstdio>

#include "engine/Animator.h"
#include "engine/SceneCheck.h"
#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/customers/AImoneyDrop.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/customers/SeatData.h"
#include "game/money/MoneyCollectPlaces.h"

ENG_ENUM_NAMES(mc::PaymentStandIn::StandInEvent, "Resting", "Walking");

namespace mc {

ENG_REGISTER_COMPONENT(PaymentStandIn);

void PaymentStandIn::Start() {
    // Saved before the first walk, as the end of each walk puts the figure back at this position
    // and rotation.
    home_ = gameObject()->position();
    // The first payment also waits for a full rest.
    timer_ = restTime;
    homeRotation_ = gameObject()->rotation();
    pose();
}

// A figure with an animator shows what it is doing: seated or standing at rest, walking on the path.
void PaymentStandIn::pose() {
    auto* a = gameObject()->GetComponent<eng::Animator>();
    if (!a) return;
    bool walking = state_ == StandInEvent::Walking;
    a->Play(walking ? "walk" : (sitting ? "sit" : "idle"));
    // The value is scaled so that a speed of 3 gives 1; the default 2.5 gives about 0.83.
    a->SetFloat("MoveSpeed", walking ? speed / 3.0f : 0);
}

void PaymentStandIn::standUp() {
    if (auto* pay = gameObject()->GetComponent<AImoneyDrop>())
        pay->StartMoneyDrop(pay->moneyAmount(sitting), stackable, this);
    ++payments_;
    state_ = StandInEvent::Walking;
    // Each walk starts again from the first point; the last one left the index where its path
    // ended.
    nextPoint_ = 0;
    pose();
}

void PaymentStandIn::Update() {
    eng::Object* self = gameObject();
    switch (state_) {
        case StandInEvent::Resting:
            if (timer_ > 0) {
                timer_ -= eng::Time::deltaTime();
                return;
            }
            standUp();
            return;
        case StandInEvent::Walking: {
            // An empty entry ends the walk just as running past the last point does.
            eng::Object* to = nextPoint_ < exitPath.size() ? exitPath[nextPoint_].get() : nullptr;
            if (!to) {
                // The end of the path: back to the table, and a rest before paying again.
                self->setPosition(home_);
                self->setRotation(homeRotation_);
                state_ = StandInEvent::Resting;
                timer_ = restTime;
                pose();
                return;
            }
            eng::Vec3 at = self->position(), target = to->position();
            eng::Vec3 flat(target.x - at.x, 0, target.z - at.z);
            // Only the horizontal direction counts, which keeps the figure upright. When the point
            // is straight above or below, the old rotation stays.
            if (glm::length(flat) > 1e-4f) self->setRotation(eng::lookRotation(flat));
            self->setPosition(eng::moveTowards(at, target, speed * eng::Time::deltaTime()));
            // Being within 0.1 is enough to go on to the next point, and at most one point is
            // passed in an Update.
            if (glm::length(self->position() - target) <= 0.1f) ++nextPoint_;
            return;
        }
        default:
            eng::throwEnumOutOfRange("StandInEvent", int(state_));
    }
}

void PaymentStandIn::reflect(eng::FieldIO& io) {
    io("_moneyCollectPlaces", _moneyCollectPlaces)("exitPath", exitPath)("speed", speed, {0, 1000});
    io("sitting", sitting)("stackable", stackable)("restTime", restTime, {0, 1000000});
    if (!io.reading()) io("state", state_)("payments", payments_);
}

void PaymentStandIn::validate(std::vector<std::string>& problems) const {
    // Coins thrown on the floor need no pile, so it is required only for bills.
    if (stackable && !_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
    if (!gameObject()->GetComponent<AImoneyDrop>())
        problems.push_back("a paying stand-in needs an AImoneyDrop on its object");
}

namespace {

template <class T>
T largest(const std::vector<T>& v, T fallback) {
    // Starting from the fallback makes it a lower limit as well as the answer for an empty list:
    // {2, 3} with fallback 4 gives 4.
    T m = fallback;
    for (T x : v) m = std::max(m, x);
    return v.empty() ? fallback : m;
}

// From where the customer stands up through the exit path's waypoints.
std::vector<eng::Vec3> walk(eng::Vec3 from, const eng::Object* exitParent) {
    // The start counts as the first point, so the stretch from the customer to the first waypoint
    // is part of the length.
    std::vector<eng::Vec3> points{from};
    if (exitParent)
        for (int i = 0; i < exitParent->childCount(); ++i) points.push_back(exitParent->child(i)->position());
    return points;
}

// A payment is cut short when its customer reaches the end of the exit path first. The worst case counts:
// the fastest walking speed on sale and the largest amount (a VIP's at the top tip level).
void paymentFitsPath(const eng::World& w, std::vector<std::string>& out) {
    const SceneData* data = w.findObjectOfType<SceneData>();
    int vip = data ? largest(data->VIPEatMoneyDropPerLevel, 0) : 0;
    float fastest = data ? largest(data->customerMoveSpeedPerUpgrade, data->customerMoveSpeed) : 0;
    auto advise = [&](const eng::Object* who, const std::vector<eng::Vec3>& points, float speed, int amount) {
        // A result is the reason the payment would be cut short; an empty one adds no advice.
        if (auto why = AImoneyDrop::paymentCutShort(points, speed, amount))
            out.push_back("object \"" + who->path() + "\": " + *why);
    };
    w.each<PaymentStandIn, AImoneyDrop>([&](const PaymentStandIn& c, const AImoneyDrop& pay) {
        if (!c.stackable) return;  // coins come all at once
        int amount = pay.VIP ? vip : (data ? data->moneyDropAmount(c.sitting, false) : 0);
        std::vector<eng::Vec3> points{c.gameObject()->position()};
        for (auto& p : c.exitPath)
            if (eng::Object* o = p.get()) points.push_back(o->position());
        advise(c.gameObject(), points, c.speed, amount);
    });
    if (!data) return;
    w.each<SeatData>([&](const SeatData& seat) {
        // The larger of the ordinary and the VIP amount is used, so one check of the seat covers
        // both kinds of customer.
        int amount = std::max(data->sittingEatMoneyDropAmount, vip);
        advise(seat.gameObject(), walk(seat.gameObject()->position(), seat.exitPath.get()), fastest, amount);
    });
    w.each<HotDogQueuManager>([&](const HotDogQueuManager& q) {
        const eng::Object* holder = q.queuPlaceHolder.get();
        if (!holder || holder->childCount() == 0) return;
        int amount = std::max(data->standEatMoneyDropAmount, vip);
        // The walk is measured from the first place, because a truck customer eats and leaves from
        // the head of the line.
        advise(q.gameObject(), walk(holder->child(0)->position(), q.exitPath.get()), fastest, amount);
    });
}
}  // namespace

ENG_REGISTER_SCENE_ADVICE(paymentFitsPath, paymentFitsPath);

}  // namespace mc
