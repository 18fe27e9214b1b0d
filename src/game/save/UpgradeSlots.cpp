#include "game/save/UpgradeSlots.h"

#include <stdexcept>

#include "engine/Instance.h"

namespace mc {
namespace {
// Per world, as a singleton's claim: a scratch world's station neither replaces nor hides the game's.
eng::Instance<const int>& sceneIndexClaim() {
    static eng::Instance<const int> claim;
    return claim;
}
}  // namespace

void UpgradeSlots::claimScene(eng::Component* station, const int* sceneIndex) {
    sceneIndexClaim().claim(station, sceneIndex);
}

bool UpgradeSlots::sceneKnown() { return sceneIndexClaim().get() != nullptr; }

int UpgradeSlots::currentSceneIndex() {
    const int* index = sceneIndexClaim().get();
    if (!index)
        throw std::logic_error(
            "the scene has no UpgradeController2: its SceneIndex selects the upgrade slots");
    return *index;
}

}  // namespace mc
