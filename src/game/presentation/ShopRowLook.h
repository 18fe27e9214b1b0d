#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The look of an upgrade row's buy button, read from what the station wrote on it and from the wallet:
// a price the wallet cannot pay is dimmed (the button still takes the tap, so the player hears why), a
// blocked row is grey and a finished row reads as done rather than as another thing to buy.
class ShopRowLook : public eng::Component {
    ENG_COMPONENT(ShopRowLook)
public:
    enum class Look { Buy = 0, CannotPay = 1, Blocked = 2, Max = 3 };

    eng::Ref<eng::Text> price;
    eng::Vec4 cannotPayColor{0.29f, 0.36f, 0.31f, 1};
    eng::Vec4 cannotPayTextColor{0.75f, 0.78f, 0.76f, 1};
    eng::Vec4 blockedColor{0.36f, 0.37f, 0.42f, 1};
    eng::Vec4 maxColor{0.14f, 0.15f, 0.2f, 1};
    eng::Vec4 maxTextColor{1, 0.82f, 0.29f, 1};

    Look look() const { return look_; }
    // The price a label shows ("$1200"), or -1 for any other word.
    static long long labelPrice(const std::string& label);

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    Look current() const;
    void apply(Look look);

    Look look_ = Look::Buy;
    bool captured_ = false;
    eng::Vec4 buyColor_{1, 1, 1, 1};
    eng::Vec4 buyTextColor_{1, 1, 1, 1};
};

}  // namespace mc

ENG_ENUM_NAMES(mc::ShopRowLook::Look, "Buy", "CannotPay", "Blocked", "Max");
