#include "game/save/SaveTest.h"

#include "engine/Debug.h"
#include "engine/World.h"
#include "game/save/SaveLoadSystem.h"

namespace mc {

ENG_REGISTER_COMPONENT(SaveTest);

void SaveTest::Start() {
    eng::Debug::Log("Current Upgrade: " + std::to_string(SaveLoadSystem::current().CharacterCarryCapacity));
}

void SaveTest::Update() {
    auto& in = world()->input();
    const bool seats = in.GetKeyDown("S"), carry = in.GetKeyDown("C");
    if (!seats && !carry) return;
    // The start hook's Load may have raised and left no record; a key must not write through nothing.
    SaveLoadSystem& record = SaveLoadSystem::current();
    if (seats) {
        record.setTableSeatAmount(3);
        SaveLoadSystem::Save();
    }
    if (carry) {
        record.CharacterCarryCapacity = 2;
        SaveLoadSystem::Save();
    }
}

}  // namespace mc
