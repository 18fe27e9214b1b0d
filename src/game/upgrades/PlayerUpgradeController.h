#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"

namespace mc {

// Upgrade notices over the player, and the relay of carry upgrades to the player's carry stack. A bot's
// copy (playerAI) stays inert and never becomes the instance.
class PlayerUpgradeController : public eng::Component {
    ENG_COMPONENT(PlayerUpgradeController)
public:
    static eng::Instance<PlayerUpgradeController> instance;

    eng::ObjRef upgradeInstantiateCanvas;
    bool playerAI = false;
    eng::Prefab UpgradesOnPlayer;

    // The wording of notice `id`; "Null" outside the known ids.
    static std::string noticeText(int id);

    void characterStackUpgradeChanged();
    void InstantiatePrefabsOnPlayer(int id);
    void InstantiatePrefabsOnLine();

    void Awake() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine Delay();
    eng::Object* createNotice(const std::string& text);
};

}  // namespace mc
