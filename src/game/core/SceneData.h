#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

class HotDogQueuManager;

// The scene's tuning registry: per-level tables, the values derived from the saved upgrade levels, the money
// amounts customers pay, and the scene's food-truck queues. Also the development time-scale keys.
class SceneData : public eng::Component {
    ENG_COMPONENT(SceneData)
public:
    // Rows of the scene's block of restaurant upgrade slots that this registry applies.
    static constexpr int kVipTipsRow = UpgradeSlots::kVipTipsRow;
    static constexpr int kEatSpeedRow = UpgradeSlots::kEatSpeedRow;
    static constexpr int kMoveSpeedRow = UpgradeSlots::kMoveSpeedRow;

    static eng::Instance<SceneData> instance;

    std::vector<eng::Ref<IWaiterBot>> allPlayerAI;
    std::vector<eng::Ref<HotDogQueuManager>> allTruck;
    float hotDogQueuWaitTimer = 0;
    int hotDogQueuMaxCount = 0;
    std::vector<float> tableEatTimePerUpgrade;
    float tableEatTime = 0;
    std::vector<float> customerMoveSpeedPerUpgrade;
    float customerMoveSpeed = 0;
    std::vector<int> VIPEatMoneyDropPerLevel;
    int sittingEatMoneyDropAmountVIP = 0;
    int standEatMoneyDropAmountVIP = 0;
    int sittingEatMoneyDropAmount = 0;
    int standEatMoneyDropAmount = 0;
    std::vector<int> stuffMaxStack;
    std::vector<float> stuffMoveSpeed;

    // Each queue registers once from its start hook. A template so that the queue's class need not be
    // known here; callers have it.
    template <class Queue = HotDogQueuManager>
    void AddMetoTruckList(Queue* _truck) {
        allTruck.push_back(eng::Ref<HotDogQueuManager>(_truck));
    }

    void CheckUpgrades();

    // What a paying customer leaves: seated or at a truck, VIP or regular.
    int moneyDropAmount(bool seated, bool vip) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    float GameSpeed = 1;
};

}  // namespace mc
