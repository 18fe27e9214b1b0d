#include "game/money/WalletBump.h"

#include <cmath>

#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(WalletBump);

void WalletBump::Start() { restScale_ = gameObject()->localScale(); }

void WalletBump::Update() {
    eng::Text* t = amount.get();
    // The balance the wallet loaded is no arrival: by the first update every start hook, the wallet's
    // included, has run.
    if (!primed_) {
        primed_ = true;
        if (t) shown_ = t->text;
        return;
    }
    if (t && t->text != shown_) {
        shown_ = t->text;
        // Images land every few frames while a pile is handed over: a pop on its way down turns back up
        // from the size it has, so the icon swells and throbs instead of flickering.
        if (timer_ < 0)
            timer_ = 0;
        else if (timer_ > bumpSeconds * 0.5f)
            timer_ = bumpSeconds - timer_;
    }
    if (timer_ < 0) return;
    timer_ += eng::Time::deltaTime();
    float k = 1;
    if (timer_ >= bumpSeconds || bumpSeconds <= 0) {
        timer_ = -1;
    } else {
        k = 1 + (bumpScale - 1) * std::sin(3.14159265f * timer_ / bumpSeconds);
    }
    gameObject()->setLocalScale(restScale_ * k);
}

void WalletBump::reflect(eng::FieldIO& io) {
    io("amount", amount)("bumpScale", bumpScale, {0.1f, 10})("bumpSeconds", bumpSeconds, {0, 10});
    if (!io.reading()) io("timer", timer_);
}

}  // namespace mc
