#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

// The staff upgrade station: hires the scene's waiter bots one at a time (the second, third and fourth
// once particular tables are unlocked) and raises the carry capacity and walking speed of all of them.
class UpgradeController : public eng::Component {
    ENG_COMPONENT(UpgradeController)
public:
    static constexpr int kRows = 3;
    static constexpr int kHireRow = UpgradeSlots::kHireRow;
    static constexpr int kCapacityRow = UpgradeSlots::kCapacityRow;
    static constexpr int kSpeedRow = UpgradeSlots::kSpeedRow;
    static constexpr int kMaxBots = 4;
    // The scene's table (SceneIndex × 20 + t) whose unlock opens the hire after n bots, for n = 1, 2, 3.
    static constexpr std::array<int, 3> kHireGateTables{5, 10, 19};
    static constexpr int kTablesPerScene = 20;
    static constexpr int kLoggedTables = 40;

    eng::ObjRef UpgradeCanvas;
    eng::Prefab notEnoughMoneyText;
    std::vector<eng::Ref<eng::Text>> allUpgrades;
    std::vector<int> HireStuffCosts;
    std::vector<int> MaxCapacityCost;
    std::vector<int> StuffMoveSpeedCost;

    // The scene's table (0 to 19) whose unlock opens the next hire after `hired` bots, or -1 when that hire
    // waits for no table.
    static int hireGateTable(int hired) {
        return hired >= 1 && hired <= int(kHireGateTables.size()) ? kHireGateTables[size_t(hired - 1)] : -1;
    }

    bool pressable(int k) const { return k >= 0 && k < kRows && pressable_[size_t(k)]; }
    // How many bots this station can hire: four, or fewer when the price table is shorter.
    int hireableBots() const { return int(std::min<size_t>(kMaxBots, HireStuffCosts.size())); }

    void EnableHotDogAI();
    void IncreaseMaxCapacity();
    void IncreaseMoveSpeed();
    void CloseCanvas();
    void UpdateText();
    void CheckUpgrades();
    void createDontEnoghMoneyText();

    void Start() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

    // The slot of `row` in the record's staff array.
    int slot(int row) const { return UpgradeSlots::staffSlot(SceneIndex, row); }

private:
    // Whether the table gating the hire after `hired` bots has been unlocked.
    bool gateOpen(int hired) const;
    // Capacity and speed rows share their steps.
    void raise(int row, const std::vector<int>& prices);

    std::array<bool, kRows> pressable_{};
    int SceneIndex = 0;
};

}  // namespace mc
