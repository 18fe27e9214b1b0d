#pragma once

namespace eng {
class Component;
}

namespace mc {

// Where the save record keeps the upgrade levels: `upgrades2` the restaurant station's rows, `upgrades` the
// staff station's. Each scene owns a block of ten slots in both, at SceneIndex × 10; carry capacity and
// collecting speed alone stay in slots 0 and 1 for every scene, so the player keeps them from level to level.
// The scene's number is its restaurant station's SceneIndex, which the station claims from its creation hook.
struct UpgradeSlots {
    static constexpr int kSlotsPerScene = 10;
    // Scenes with a block of slots in a fresh save record: upgrades2 and upgrades hold 22 slots.
    static constexpr int kScenesInRecord = 2;

    // The restaurant station's rows (rows 4 to 7 are for show).
    static constexpr int kCarryCapacityRow = 0;
    static constexpr int kCollectSpeedRow = 1;
    static constexpr int kLineCapacityRow = 2;
    static constexpr int kVipTipsRow = 3;
    static constexpr int kEatSpeedRow = 8;
    static constexpr int kMoveSpeedRow = 9;

    // The staff station's rows.
    static constexpr int kHireRow = 0;
    static constexpr int kCapacityRow = 1;
    static constexpr int kSpeedRow = 2;

    // The station `station` numbers its world's scene with the field `sceneIndex`, read on every use.
    static void claimScene(eng::Component* station, const int* sceneIndex);
    // Whether the current world's scene has a number.
    static bool sceneKnown();
    // The current scene's number. Raises when the scene has no station: every scene needs one.
    static int currentSceneIndex();
    // The slot of `row` in the current scene's block: SceneIndex × 10 + row.
    static int sceneSlot(int row) { return currentSceneIndex() * kSlotsPerScene + row; }
    // The slot in upgrades2 of the restaurant row `row` in scene `sceneIndex`: fixed for rows 0 and 1, the
    // scene's block for the rest.
    static int restaurantSlot(int sceneIndex, int row) {
        return sharedRow(row) ? row : sceneIndex * kSlotsPerScene + row;
    }
    // Whether the restaurant row `row` keeps one slot for every scene (carry capacity, collecting speed).
    static constexpr bool sharedRow(int row) { return row <= kCollectSpeedRow; }
    // The slot in upgrades of the staff row `row` in scene `sceneIndex`.
    static int staffSlot(int sceneIndex, int row) { return sceneIndex * kSlotsPerScene + row; }
};

}  // namespace mc
