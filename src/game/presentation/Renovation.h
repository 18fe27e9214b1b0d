#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The court's fresh start. In the build's last level, walking out through the bought exit offers a card:
// renovate (the court starts again from level 1, every table, spot and upgrade new, the tutorial left done,
// every payment worth more from then on) or not now (the way on wraps to level 1 as it always did). In
// every level, once the court has been renovated, a badge by the wallet shows the income multiplier.
class Renovation : public eng::Component {
    ENG_COMPONENT(Renovation)
public:
    static eng::Instance<Renovation> instance;

    static constexpr const char* kFailureNotice = "Could not renovate: ";

    eng::ObjRef card;
    eng::Ref<eng::Text> cardText;
    eng::ObjRef badge;
    eng::Ref<eng::Text> badgeText;
    // The wallet goes with the player into the renovated court; off, it starts again at 0.
    bool keepWallet = true;

    // Shows the card; false when this scene offers none (not the build's last level, no card, or renovated
    // already in this scene).
    bool offer();
    bool offerShowing() const;
    // The card's two answers; each does nothing unless the card shows.
    void Renovate();
    void Decline();

    // "×1.5", "×2": the multiplier as the badge and the card write it.
    static std::string times(double multiplier);

    void Awake() override;
    void Start() override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    bool offersHere() const;
    void showBadge();
    void hideCard();
    // On to the next scene of the build through the player's scene change: the first, from the last.
    void goOn();
    // What the money on its way to the wallet and on the piles comes to, credited now, the piles left
    // unable to hand their bills over a second time.
    void creditMoneyInFlight();

    bool renovated_ = false;
};

}  // namespace mc
