#pragma once
#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"

namespace mc {

// The restaurant upgrade station. For now it carries the scene's number, which selects the scene's block of
// upgrade slots in the save record; the rows it sells come with the station itself.
class UpgradeController2 : public eng::Component {
    ENG_COMPONENT(UpgradeController2)
public:
    static eng::Instance<UpgradeController2> instance;

    int SceneIndex = 0;

    // The scene's number through the singleton. Raises when the scene has no station: every scene needs one.
    static int currentSceneIndex();
    // The first slot of the scene's block: SceneIndex × 10.
    static int sceneSlot(int row) { return currentSceneIndex() * 10 + row; }

    // The highest level this station can sell on `row`, so content checks can size the per-level tables
    // that apply it; -1 while the row has no price table.
    virtual int highestLevelOfRow(int row) const { return -1; }

    void Awake() override;
    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
