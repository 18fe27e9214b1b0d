#include "game/save/SaveTest.h"

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(SaveTest);

void SaveTest::Start() {
    SaveLoadSystem::Load();
    eng::Debug::Log("Current Upgrade: " + std::to_string(SaveLoadSystem::instance->CharacterCarryCapacity));
}

void SaveTest::Update() {
    auto& in = world()->input();
    if (in.GetKeyDown("S")) {
        SaveLoadSystem::instance->setTableSeatAmount(3);
        SaveLoadSystem::Save();
    }
    if (in.GetKeyDown("C")) {
        SaveLoadSystem::instance->CharacterCarryCapacity = 2;
        SaveLoadSystem::Save();
    }
}

}  // namespace mc
