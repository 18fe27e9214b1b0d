#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/core/Interfaces.h"

namespace mc {

// What the court earns while the player is away. While the game runs it measures what the court earns
// without the player (truck lines, and tables a waiter bot served) and keeps that rate in the court's side
// file with the time it was last seen running; on return (a game start, or the page shown again) it pays a
// share of that rate for the time away, up to a cap, as an amount owed that a welcome-back card shows
// until the player collects it.
class AwayEarnings : public eng::Component, public IAwayMeter {
    ENG_COMPONENT(AwayEarnings)
public:
    static eng::Instance<AwayEarnings> instance;
    // Bills flying from the card to the wallet at most, whatever the amount.
    static constexpr int kMaxFlyingBills = 12;

    float awayShare = 0.5f;       // the part of the measured rate paid for the time away
    float awayCapSeconds = 7200;  // an absence pays for this long at most
    float minAbsenceSeconds = 120;
    float rateWindowSeconds = 300;  // game seconds the rate is measured over
    float heartbeatSeconds = 10;    // wall-clock seconds between writes of the rate and the time

    eng::ObjRef card;
    eng::Ref<eng::Text> cardText;

    bool cardShowing() const;
    // What the card offers: dollars, and the seconds of absence they pay for.
    std::int64_t cardAmount() const;
    double cardSeconds() const;
    // Credits what the card offers in one save with the court's change, and sends bills to the wallet.
    void Collect();
    // The game is seen again (the page shown after a while hidden): counts the absence, shows the card.
    void comeBack();
    // The game may not run for a while (the page hidden): the rate and the time are written now.
    void leaving();
    // Dollars a second, before the renovation multiplier, the court earns without the player.
    double rate() const;
    // Dollars credited through the card by this process.
    static std::int64_t collectedTotal();

    // "Welcome back! Your court earned $1,200 while you were away (1 h 12 min)".
    static std::string cardLine(std::int64_t amount, double seconds);
    // "1 h 12 min", "2 h", "45 min": whole minutes, at least one.
    static std::string duration(double seconds);

    void paidWithoutPlayer(int bills) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    // Whether anything in the court works without the player: a hired bot or a truck line in service.
    bool courtWorksAlone() const;
    void countAbsence();
    void heartbeat();
    void showCard();
    void flyBills(std::int64_t amount);

    double played_ = 0;                                     // game seconds in this scene
    std::deque<std::pair<double, std::int64_t>> payments_;  // (played_, dollars), oldest first
    double lastBeat_ = 0;
    bool started_ = false;  // the absence of the start is counted, in the first frame
    int renovations_ = 0;   // the court's at start: a renovated court measures from nothing
    double startRate_ = 0;  // the rate measured here before, as this scene found it
    std::int64_t lastReward_ = 0;
};

}  // namespace mc
