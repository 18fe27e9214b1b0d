#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "autoplay/PathLookup.h"
#include "autoplay/Timeline.h"
#include "engine/Handle.h"

namespace eng {
class World;
}

namespace mc::autoplay {

// A check of the run that no longer holds: the frame, the run time and what broke.
struct InvariantBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An autoplayed run: the player drives before each frame; after it the run's invariants are checked and
// the timeline for the report is kept. A broken invariant throws InvariantBroken, after recording it in
// the timeline's problems.
class Session {
public:
    // A customer waiting this long for a meal while the player had nothing to do breaks the run.
    static constexpr double kWaitBound = 120;
    static constexpr double kIdleWhileWaiting = 30;
    static constexpr std::size_t kMaxObjects = 20000;
    // A card the player must tap (the welcome back, the renovation's offer) showing this long is stuck.
    static constexpr double kCardBound = 30;

    explicit Session(std::vector<std::string> build);

    void beforeFrame(eng::World& w, double t, double dt);
    void afterFrame(eng::World& w, double t);
    // Over this much play before an absence its active income is measured.
    static constexpr double kActiveWindow = 300;
    // The player was away `seconds` (sim --away), and the game came back at run time t in `w`.
    void away(eng::World& w, double t, double seconds);
    // The save record in memory must be what its file holds once the writer is done.
    void finish();

    AutoPlayer& player() { return player_; }
    const Timeline& timeline() const { return timeline_; }
    std::uint64_t frames() const { return frames_; }
    int served() const { return served_; }
    // Money the wallet could not take because it held the most it can (it saturates rather than wrap):
    // the game's rule, not money lost on the way, so it is counted here rather than breaking the run.
    std::int64_t turnedAwayByAFullWallet() const { return turnedAway_; }

private:
    struct Seat {
        double since = 0;
        double idle = 0;
    };
    void startScene(eng::World& w, double t);
    void fail(double t, const std::string& what);
    std::int64_t moneyValue(eng::World& w);
    void watchPurchases(eng::World& w, double t);
    void watchCards(eng::World& w, double t);
    void watchCourt(eng::World& w, double t);
    // The checks after money's: customers served and waiting, the objects, the hooks, the samples.
    void afterMoney(eng::World& w, double t);
    void checkRenovation(eng::World& w, double t);
    int& levelOf(int row) {
        if (size_t(row) >= levels_.size()) levels_.resize(size_t(row) + 1, 0);
        return levels_[size_t(row)];
    }

    AutoPlayer player_;
    Timeline timeline_;
    std::string scene_;
    std::uint64_t world_ = 0;  // the world's serial: a game started again is a new one of the same scene
    std::uint64_t frames_ = 0;
    double dt_ = 0, lastT_ = 0;
    // Money: what the scene's value was at its start, the bills customers have paid and the coins thrown
    // since, and what a full wallet turned away.
    std::int64_t baseValue_ = 0;
    std::int64_t billsPaid_ = 0;
    std::int64_t coinsThrown_ = 0;
    std::int64_t turnedAwayHere_ = 0, turnedAway_ = 0;
    // Bills and coins are new when made since the last check: their components are newer than any seen.
    std::uint64_t billsSeen_ = 0, coinsSeen_ = 0;
    // Money images not yet credited at the last check, and the wallet then.
    std::vector<eng::ObjectId> flying_;
    std::int64_t walletBefore_ = 0;
    // Customers eating at the last check, in order (sorted, kept from frame to frame: no set rebuilt).
    std::vector<eng::ObjectId> eating_, eatingNow_;
    std::vector<eng::ObjectId> ordered_;  // seats with an order waiting, this check, sorted
    std::vector<int> idleBots_;
    PathLookup cards_;
    std::unordered_set<eng::ObjectId> spotsStarted_;
    std::unordered_set<eng::ObjectId> pilesStarted_;
    int served_ = 0;
    std::unordered_map<eng::ObjectId, Seat> waiting_;  // by seat object
    std::vector<int> levels_;                          // row → level, for the purchases
    std::unordered_map<eng::ObjectId, bool> spotsPaid_;
    double nextSample_ = 0;
    double playerIdle_ = 0, botIdle_ = 0, sampleTime_ = 0;
    int bots_ = 0;
    std::int64_t earned_ = 0;  // what customers and throwers paid over the run
    int renovations_ = -1;     // the court's, as last seen (-1: not yet)
    // The world renovated out of: it runs on behind the loading overlay, its piles shut and its record
    // new, until the first level replaces it; its money is not checked meanwhile.
    std::uint64_t renovatedWorld_ = 0;
    // Money credited by the welcome-back card (AwayEarnings::collectedTotal) as last seen, and this frame.
    std::int64_t collectedBefore_ = 0, fromCard_ = 0;
    // At the last check: what the images still flying and the bills kept on piles (every level's) were
    // worth, which a renovation credits to the wallet.
    std::int64_t flyingBefore_ = 0, keptBefore_ = 0;
    // How long each card has shown without a break, by its object's path.
    std::map<std::string, double, std::less<>> cardsShown_;  // looked up by the paths' literals
    // The writer's ticket when the run began: a run that saved nothing has no file of its own to check.
    std::uint64_t ticketAtStart_ = 0;
};

}  // namespace mc::autoplay
