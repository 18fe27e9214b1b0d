// Scene rules for the upgrade stations: the restaurant station is a member of the scene registry (its
// SceneIndex numbers the scene's upgrade slots), the player's notices are a singleton, and the stations'
// price tables say how many levels the per-level tables of the systems below must cover.
#include <string>
#include <vector>

#include "engine/World.h"
#include "game/core/SceneRules.h"
#include "game/upgrades/PlayerUpgradeController.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"

namespace mc {
namespace {

void upgradeSingletons(const eng::World& w, std::vector<std::string>& problems) {
    // Bots carry an inert copy; only the player's claims the instance.
    atMostOne<PlayerUpgradeController>(w, problems,
                                       [](const PlayerUpgradeController& c) { return !c.playerAI; });
}

// Checks run before creation hooks, so no station has claimed its instance yet; the last one would.
int upgradeStationLevels(const eng::World& w, UpgradeStation station, int row) {
    int levels = -1;
    if (station == UpgradeStation::Restaurant) {
        w.each<UpgradeController2>([&](const UpgradeController2& s) { levels = s.highestLevelOfRow(row); });
        return levels;
    }
    w.each<UpgradeController>([&](const UpgradeController& s) {
        switch (row) {
            case UpgradeController::kHireRow:
                levels = int(s.HireStuffCosts.size());
                break;
            case UpgradeController::kCapacityRow:
                levels = int(s.MaxCapacityCost.size());
                break;
            case UpgradeController::kSpeedRow:
                levels = int(s.StuffMoveSpeedCost.size());
                break;
            default:
                levels = -1;
        }
    });
    return levels;
}

const bool upgradeRulesAdded = [] {
    addRegistryMember<UpgradeController2>();
    answerStationLevels(upgradeStationLevels);
    return true;
}();

}  // namespace

// The last of the singletons, after the staff's and the presentation's.
MC_SCENE_RULE(Singletons, 2, upgradeSingletons, upgradeSingletons);

}  // namespace mc
