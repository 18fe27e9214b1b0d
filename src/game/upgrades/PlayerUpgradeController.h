#pragma once
#include <string>
#include <vector>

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
    // The levels' choice: notices wait their turn, each until the one before is gone or has shown this many
    // seconds, so two never lie over each other. 0: each at once.
    float noticeGap = 0;

    // The wording of notice `id`; "Null" outside the known ids.
    static std::string noticeText(int id);

    void characterStackUpgradeChanged();
    void InstantiatePrefabsOnPlayer(int id);
    void InstantiatePrefabsOnLine();

    void Awake() override;
    void Update() override;
    // Notices waiting for their turn.
    size_t queuedNotices() const { return queue_.size(); }
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    eng::Routine Delay();
    void createNotice(const std::string& text);
    eng::Object* showNotice(const std::string& text);

    bool turnIsOver() const;

    std::vector<std::string> queue_;
    eng::ObjRef last_;
    float lastShown_ = -1e9f;
};

}  // namespace mc
