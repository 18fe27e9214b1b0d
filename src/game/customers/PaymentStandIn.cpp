#include "game/customers/PaymentStandIn.h"

#include <cstdio>

#include "engine/Animator.h"
#include "engine/SceneCheck.h"
#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/customers/AImoneyDrop.h"
#include "game/money/MoneyCollectPlaces.h"

ENG_ENUM_NAMES(mc::PaymentStandIn::StandInEvent, "Resting", "Walking");

namespace mc {

ENG_REGISTER_COMPONENT(PaymentStandIn);

void PaymentStandIn::Start() {
    home_ = gameObject()->position();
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
    a->SetFloat("MoveSpeed", walking ? speed / 3.0f : 0);
}

void PaymentStandIn::standUp() {
    if (auto* pay = gameObject()->GetComponent<AImoneyDrop>())
        pay->StartMoneyDrop(pay->moneyAmount(sitting), stackable, this);
    ++payments_;
    state_ = StandInEvent::Walking;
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
            if (glm::length(flat) > 1e-4f) self->setRotation(eng::lookRotation(flat));
            self->setPosition(eng::moveTowards(at, target, speed * eng::Time::deltaTime()));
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
    if (stackable && !_moneyCollectPlaces) problems.push_back("_moneyCollectPlaces names no money pile");
    if (!gameObject()->GetComponent<AImoneyDrop>())
        problems.push_back("a paying stand-in needs an AImoneyDrop on its object");
}

namespace {
// A payment is cut short when its customer reaches the end of the exit path first.
void paymentFitsPath(const eng::World& w, std::vector<std::string>& out) {
    const SceneData* data = w.findObjectOfType<SceneData>();
    w.each<PaymentStandIn, AImoneyDrop>([&](const PaymentStandIn& c, const AImoneyDrop& pay) {
        if (!c.stackable) return;  // coins come all at once
        int amount = 0;
        if (data) {
            amount = data->moneyDropAmount(c.sitting, false);
            // VIP amounts are derived from the levels at start: the largest on sale is the worst case.
            if (pay.VIP) {
                amount = 0;
                for (int v : data->VIPEatMoneyDropPerLevel) amount = std::max(amount, v);
            }
        }
        std::vector<eng::Vec3> points{c.gameObject()->position()};
        for (auto& p : c.exitPath)
            if (eng::Object* o = p.get()) points.push_back(o->position());
        if (auto why = AImoneyDrop::paymentCutShort(points, c.speed, amount))
            out.push_back("object \"" + c.gameObject()->path() + "\": " + *why);
    });
}
}  // namespace

ENG_REGISTER_SCENE_ADVICE(paymentFitsPath, paymentFitsPath);

}  // namespace mc
