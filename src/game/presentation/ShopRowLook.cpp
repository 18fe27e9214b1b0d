/*
 * Works out a buy button's state from its price label, its interactable flag and the wallet, then
 * recolours the button's Image and the label to match. Start must first capture the scene's own
 * colours, since those are what the Buy look restores; after that Update derives the state afresh
 * and colours are written only when it changes.
 */
#include "game/presentation/ShopRowLook.h"

#include "engine/Object.h"
#include "game/money/PlayerMoneyData.h"

namespace mc {

ENG_REGISTER_COMPONENT(ShopRowLook);

long long ShopRowLook::labelPrice(const std::string& label) {
    // At most 11 digits follow the sign, so the sum below cannot overflow. "$1200" builds up as 1,
    // 12, 120, 1200, while "$" alone or "$1,200" gives -1.
    if (label.size() < 2 || label.size() > 12 || label[0] != '$') return -1;
    long long v = 0;
    for (size_t i = 1; i < label.size(); ++i) {
        if (label[i] < '0' || label[i] > '9') return -1;
        v = v * 10 + (label[i] - '0');
    }
    return v;
}

void ShopRowLook::Start() {
    if (auto* img = gameObject()->GetComponent<eng::Image>()) buyColor_ = img->color;
    if (eng::Text* t = price.get()) buyTextColor_ = t->color;
    captured_ = true;
    look_ = Look::Buy;
    apply(current());
}

ShopRowLook::Look ShopRowLook::current() const {
    const eng::Text* t = price.get();
    const std::string label = t ? t->text : std::string();
    // The order decides: a finished row reads as Max even when its button is off, and a blocked
    // one as Blocked whatever its price.
    if (label == "MAX") return Look::Max;
    const auto* button = gameObject()->GetComponent<eng::Button>();
    if (button && !button->interactable) return Look::Blocked;
    long long cost = labelPrice(label);
    const PlayerMoneyData* wallet = PlayerMoneyData::instance.get();
    // A label that is no price (-1) or "$0" falls through to Buy. With no wallet, a positive price
    // counts as unpayable.
    if (cost > 0 && (!wallet || wallet->TotalMoney() < cost)) return Look::CannotPay;
    return Look::Buy;
}

void ShopRowLook::apply(Look look) {
    // Before the capture, buyColor_ and buyTextColor_ hold only their white defaults, so nothing
    // may be painted from them.
    if (look == look_ || !captured_) return;
    look_ = look;
    eng::Vec4 back = buyColor_, ink = buyTextColor_;
    switch (look) {
        case Look::Buy:
            break;
        case Look::CannotPay:
            back = cannotPayColor;
            ink = cannotPayTextColor;
            break;
        case Look::Blocked:
            back = blockedColor;
            ink = cannotPayTextColor;
            break;
        case Look::Max:
            back = maxColor;
            ink = maxTextColor;
            break;
    }
    if (auto* img = gameObject()->GetComponent<eng::Image>()) img->color = back;
    if (eng::Text* t = price.get()) t->color = ink;
}

void ShopRowLook::Update() {
    // Every frame: the wallet fills while the panel is open, and a row the player could not pay a moment
    // ago lights up as the money comes in.
    apply(current());
}

void ShopRowLook::reflect(eng::FieldIO& io) {
    io("price", price)("cannotPayColor", cannotPayColor)("cannotPayTextColor", cannotPayTextColor);
    io("blockedColor", blockedColor)("maxColor", maxColor)("maxTextColor", maxTextColor);
    if (!io.reading()) io("look", look_);
}

void ShopRowLook::validate(std::vector<std::string>& problems) const {
    if (!price) problems.push_back("price names no Text: the row's look would follow nothing");
    if (!gameObject()->GetComponent<eng::Image>())
        problems.push_back("ShopRowLook belongs on the buy button's Image: there is none on this object");
}

}  // namespace mc
