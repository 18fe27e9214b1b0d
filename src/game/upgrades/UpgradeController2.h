#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

// The restaurant upgrade station: a canvas of ten rows opened by the player stepping on it, selling carry
// capacity, collecting speed, truck line capacity, VIP tips and customer eating and walking speed (rows 4 to
// 7 are for show). It also carries the scene's number, which selects the scene's block of upgrade slots in
// the save record.
class UpgradeController2 : public eng::Component {
    ENG_COMPONENT(UpgradeController2)
public:
    static constexpr int kRows = 10;
    // Rows 0 and 1 (carry capacity, collecting speed) live in these slots in every scene.
    static constexpr int kCarryCapacityRow = UpgradeSlots::kCarryCapacityRow;
    static constexpr int kCollectSpeedRow = UpgradeSlots::kCollectSpeedRow;
    static constexpr int kLineCapacityRow = UpgradeSlots::kLineCapacityRow;
    static constexpr int kVipTipsRow = UpgradeSlots::kVipTipsRow;
    static constexpr int kEatSpeedRow = UpgradeSlots::kEatSpeedRow;
    static constexpr int kMoveSpeedRow = UpgradeSlots::kMoveSpeedRow;
    // The canvas closes once the player is this far from where they stepped on.
    static constexpr float kCloseDistance = 1.0f;
    static constexpr int kScenesInRecord = UpgradeSlots::kScenesInRecord;

    static eng::Instance<UpgradeController2> instance;

    int SceneIndex = 0;
    eng::ObjRef upgradeCanvas;
    eng::Prefab notEnoughMoneyText;
    eng::ObjRef clickImage;
    std::vector<eng::Ref<eng::Text>> allUpgrades;
    std::vector<int> characterCarryCapacityMoney;
    std::vector<int> CollectChargeSpeedIncreaseMoney;
    std::vector<int> HotDogLineCapacityIncreaseMoney;
    std::vector<int> VIPtipsMoney;
    std::vector<int> PizzaLineCapacityIncreaseMoney;
    std::vector<int> HotDogTruckDecorationUpgradeMoney;
    std::vector<int> HamburgerTruckDecorationUpgradeMoney;
    std::vector<int> PizzaTruckDecorationUpgradeMoney;
    std::vector<int> CustomerEatSpeedIncreaseMoney;
    std::vector<int> CustomerMoveSpeedIncreaseMoney;

    // The slot in upgrades2 that holds row k's level: fixed for rows 0 and 1, the scene's block for the rest.
    int slotOfRow(int k) const { return UpgradeSlots::restaurantSlot(SceneIndex, k); }

    // The highest level this station can sell on `row` (its price table's length), so content checks can
    // size the per-level tables that apply it.
    int highestLevelOfRow(int row) const;
    const std::vector<int>& priceTable(int k) const;
    bool pressable(int k) const { return k >= 0 && k < kRows && pressable_[size_t(k)]; }

    void CharacterCarryCapacityIncrease();
    void CollectChargeSpeedIncrease();
    void HotDogLineCapacityIncrease();
    void VIPupgradeButton();
    // Rows 4 to 7 sell nothing yet: their buttons do nothing.
    void PizzaLineCapacityIncrease();
    void HotDogTruckDecorationUpgrade();
    void HamburgerTruckDecorationUpgrade();
    void PizzaTruckDecorationUpgrade();
    void CustomerEatSpeedIncrease();
    void CustomerMoveSpeedIncrease();
    void CloseCanvas();
    void CheckMaxOrNot();
    void createDontEnoghMoneyText();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    // The purchase steps of a row; false when nothing was bought.
    bool purchase(int k);
    void notify(int k);
    // Shows the canvas for the player `o`, measuring the walking-away distance from where it stands now.
    void openFor(eng::Object* o);

    std::array<bool, kRows> pressable_{};
    eng::ObjRef player;
    eng::Vec3 LastIntersactionPos{0, 0, 0};
    // The player while inside the trigger volume, entered and not yet left: standing still there opens the
    // canvas again after walking about closed it.
    eng::ObjRef playerInside_;
};

}  // namespace mc
