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

void UpgradeController2::reflect(eng::FieldIO& io) { io("SceneIndex", SceneIndex); }

}  // namespace mc
