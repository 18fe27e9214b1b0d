#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an autoplayed run leaves behind for the economy report: the state once a game second, and every
// purchase as it happened. Times are game seconds from the start of the run, across scene changes.
namespace mc::autoplay {

struct Sample {
    double t = 0;
    std::string scene;
    int wallet = 0;
    // Customers served since the run began (tables and trucks alike): a running total.
    int served = 0;
    // Share of the last second the player, and the hired bots on average, spent with nothing to do.
    double playerIdle = 0;
    double botIdle = 0;
    int bots = 0;           // bots hired in the scene
    double multiplier = 1;  // the court's income multiplier (renovations)
    // What customers and throwers have paid since the run began (dollars): a running total.
    std::int64_t earned = 0;
};

struct Milestone {
    enum class Kind { Unlock, Upgrade, Hire, Exit, Renovate };
    // What an Exit milestone says when it marks the arrival in a scene rather than its exit being bought.
    static constexpr const char* kArrived = "Arrived";
    double t = 0;
    std::string scene;
    Kind kind = Kind::Unlock;
    std::string what;  // as a player would say it: "Table 3", "Carry capacity 2", "Waiter 1", "Exit",
                       // "Renovation 1"
    int price = 0;
};

// A simulated absence (sim --away) and what the court paid for it.
struct TimeAway {
    double t = 0;  // run time the game came back at (0: before the run)
    std::string scene;
    double seconds = 0;  // as asked: negative when the clock ran backwards
    // What the welcome-back card showed after it, and what collecting it put in the wallet.
    std::int64_t shown = 0;
    double shownSeconds = 0;
    std::int64_t credited = 0;
    // What play earned a minute over the minutes before the game closed (0 for an absence before the run):
    // the measure the reward is judged by.
    double activePerMinute = 0;
};

struct Timeline {
    std::vector<Sample> samples;
    std::vector<Milestone> milestones;
    std::vector<TimeAway> absences;
    // Collected from a card no absence of this run asked for (one owed since an earlier run).
    std::int64_t creditedUnasked = 0;
    // Invariant failures and other findings of the run, one line each; empty when all held.
    std::vector<std::string> problems;
};

const char* kindName(Milestone::Kind k);

}  // namespace mc::autoplay
