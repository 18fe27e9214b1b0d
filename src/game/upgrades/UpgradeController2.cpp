#include "game/upgrades/UpgradeController2.h"

#include <stdexcept>

namespace mc {

ENG_REGISTER_COMPONENT(UpgradeController2);

eng::Instance<UpgradeController2> UpgradeController2::instance;

int UpgradeController2::currentSceneIndex() {
    if (!instance)
        throw std::logic_error(
            "the scene has no UpgradeController2: its SceneIndex selects the upgrade slots");
    return instance->SceneIndex;
}

void UpgradeController2::Awake() { instance.claim(this); }

// Slots are SceneIndex × 10 + row in the save record's upgrade arrays.
void UpgradeController2::reflect(eng::FieldIO& io) { io("SceneIndex", SceneIndex, {0, 1000}); }

}  // namespace mc
