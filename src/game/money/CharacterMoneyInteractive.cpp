/*
 * Turns trigger contacts into calls on the touched object's IUnlockable, entering starts its money
 * drop and leaving stops it.
 */
#include "game/money/CharacterMoneyInteractive.h"

#include "engine/Physics.h"
#include "game/core/Interfaces.h"

namespace mc {

ENG_REGISTER_COMPONENT(CharacterMoneyInteractive);

void CharacterMoneyInteractive::OnTriggerEnter(eng::Collider* other) {
    // A collider whose object has no IUnlockable yields null and is ignored.
    if (IUnlockable* spot = other->gameObject()->GetComponent<IUnlockable>()) spot->startMoneyDrop();
}

void CharacterMoneyInteractive::OnTriggerExit(eng::Collider* other) {
    // Looked up afresh from the collider being left, not remembered from entry, so with
    // overlapping spots the stop reaches the right one.
    if (IUnlockable* spot = other->gameObject()->GetComponent<IUnlockable>()) spot->stopMoneyDrop();
}

}  // namespace mc
