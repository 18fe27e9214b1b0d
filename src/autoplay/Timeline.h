#pragma once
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
    int bots = 0;  // bots hired in the scene
};

struct Milestone {
    enum class Kind { Unlock, Upgrade, Hire, Exit };
    // What an Exit milestone says when it marks the arrival in a scene rather than its exit being bought.
    static constexpr const char* kArrived = "Arrived";
    double t = 0;
    std::string scene;
    Kind kind = Kind::Unlock;
    std::string what;  // as a player would say it: "Table 3", "Carry capacity 2", "Waiter 1", "Exit"
    int price = 0;
};

struct Timeline {
    std::vector<Sample> samples;
    std::vector<Milestone> milestones;
    // Invariant failures and other findings of the run, one line each; empty when all held.
    std::vector<std::string> problems;
};

const char* kindName(Milestone::Kind k);

}  // namespace mc::autoplay
