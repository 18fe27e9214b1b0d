#include "game/money/WalletBump.h"

#include <cmath>

#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(WalletBump);

void WalletBump::Start() {
    restScale_ = gameObject()->localScale();
    // The balance loaded from the save is no arrival.
    if (eng::Text* t = amount.get()) shown_ = t->text;
}

void WalletBump::Update() {
    eng::Text* t = amount.get();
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
