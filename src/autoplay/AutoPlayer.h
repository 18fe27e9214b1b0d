#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "autoplay/PathLookup.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {
class Object;
class World;
}  // namespace eng

namespace mc::autoplay {

// A player that plays a level the way a person does: it looks at what the screen shows (stations, its own
// stack, waiting customers, piles, prices on the spots and on the upgrade rows, the tutorial's arrow) and
// answers only through the joystick's axes and button presses. It walks around obstacles on the scene's
// walkable grid and never writes game state.
class AutoPlayer {
public:
    enum class Goal { None, Cook, Serve, FetchBoxes, StockBoxes, Collect, Pay, Shop, Exit, Tap, Wait };

    // Unlock spots with this table id or above are a level's exit, not a table.
    static constexpr int kFirstExitSpot = 40;

    // The build's scenes in order: the exit of the last one offers to renovate the court, which it takes.
    std::vector<std::string> build;
    // The cards it taps once they have shown this long, as a person reads them first.
    static constexpr double kReadCard = 1.0;
    static constexpr const char* kCollectButton = "AwayCanvas/Card/Collect";
    static constexpr const char* kRenovateButton = "RenovateCanvas/Card/Renovate";

    // Looks at the world and sets this frame's input: call once per frame, before the frame runs.
    void drive(eng::World& world, double dt);

    Goal goal() const { return goal_; }
    // Nothing worth doing: the player waits where it stands.
    bool idle() const { return goal_ == Goal::Wait || goal_ == Goal::None; }
    // A line that says what it is doing, for logs and the report.
    std::string describe() const;
    // How many times it had to step aside after walking into something.
    int unstuckCount() const { return unstuck_; }

private:
    struct Plan {
        Goal goal = Goal::None;
        eng::ObjRef target;
        eng::Vec3 spot{0, 0, 0};
        std::string why;
        int meal = -1;  // the meal kind it is for, where one matters
        bool fill = false;  // cook until the hands are full, whatever is ordered
    };

    // What it sees in a frame, looked at once per frame.
    struct View;
    static View look(eng::World& w);
    // The next goal, by the first of the rules that applies.
    struct Situation;
    struct Rule;
    static const std::vector<Rule>& rules();
    Plan choose(eng::World& w, const View& v);
    bool finished(eng::World& w, const View& v, double standing);
    bool engaged(eng::World& w, const View& v) const;
    void steer(eng::World& w, eng::Object* player, double dt);
    void shop(eng::World& w, const View& v);
    void tap(eng::World& w);

    Plan plan_;
    Goal goal_ = Goal::None;
    std::uint64_t world_ = 0;  // the world it last drove: a new one (a scene change, a game started again)
                               // is looked at afresh
    std::vector<eng::Vec3> path_;
    size_t corner_ = 0;
    double sinceRepath_ = 0;
    double onGoal_ = 0;       // seconds on the current goal
    double standing_ = 0;     // seconds standing at its spot
    double sinceChoice_ = 0;  // seconds since the plan was last looked at again
    double sincePress_ = 0;
    eng::Vec3 lastPos_{0, 0, 0};
    double stillFor_ = 0;   // seconds without getting anywhere while meaning to walk
    double sidestep_ = 0;   // seconds left of a step aside
    eng::Vec2 sidestepDir_{0, 0};
    int unstuck_ = 0;
    int presses_ = 0;
    int countAtStand_ = 0;
    std::map<std::string, int> seenAt_;  // pad → spots open when its rows were last looked at
    double sinceProgress_ = 0;  // seconds standing at its spot with the stack unchanged
    unsigned turn_ = 0;  // varies the side it steps to
    PathLookup buttons_;
};

const char* goalName(AutoPlayer::Goal g);

}  // namespace mc::autoplay
