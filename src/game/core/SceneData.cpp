#include "game/core/SceneData.h"

#include "engine/World.h"
#include "game/core/SceneRules.h"
#include "game/core/Tables.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/UpgradeSlots.h"

namespace mc {

ENG_REGISTER_COMPONENT(SceneData);

eng::Instance<SceneData> SceneData::instance;

void SceneData::Awake() { instance.claim(this); }

void SceneData::Start() { CheckUpgrades(); }

void SceneData::CheckUpgrades() {
    const auto& slots = SaveLoadSystem::current().upgrades2;
    int eatLevel = upgradeLevel(slots, UpgradeSlots::sceneSlot(kEatSpeedRow));
    int moveLevel = upgradeLevel(slots, UpgradeSlots::sceneSlot(kMoveSpeedRow));
    int vipLevel = upgradeLevel(slots, UpgradeSlots::sceneSlot(kVipTipsRow));
    tableEatTime = atLevel(tableEatTimePerUpgrade, eatLevel);
    customerMoveSpeed = atLevel(customerMoveSpeedPerUpgrade, moveLevel);
    sittingEatMoneyDropAmountVIP = atLevel(VIPEatMoneyDropPerLevel, vipLevel);
    standEatMoneyDropAmountVIP = atLevel(VIPEatMoneyDropPerLevel, vipLevel);
}

int SceneData::moneyDropAmount(bool seated, bool vip) const {
    if (seated) return vip ? sittingEatMoneyDropAmountVIP : sittingEatMoneyDropAmount;
    return vip ? standEatMoneyDropAmountVIP : standEatMoneyDropAmount;
}

void SceneData::Update() {
    // Both in one frame: Space first, so B wins.
    auto& in = world()->input();
    if (in.GetKeyDown("Space")) eng::Time::setTimeScale(10);
    if (in.GetKeyDown("B")) eng::Time::setTimeScale(1);
}

void SceneData::reflect(eng::FieldIO& io) {
    io("allPlayerAI", allPlayerAI);
    if (!io.reading()) {
        // Queues register at run time; the dump names them by object path.
        std::vector<eng::ObjRef> trucks;
        for (auto& t : allTruck) trucks.emplace_back(eng::resolveObject(t.objectId()));
        io("allTruck", trucks);
    }
    // Times in seconds, speeds in metres per second, money in coins, stacks and queues in items.
    const eng::Range seconds{0, 3600}, speed{0, 100}, money{0, 1000000}, items{0, 1000};
    io("hotDogQueuWaitTimer", hotDogQueuWaitTimer, seconds)("hotDogQueuMaxCount", hotDogQueuMaxCount, items);
    io("tableEatTimePerUpgrade", tableEatTimePerUpgrade, seconds)("tableEatTime", tableEatTime, seconds);
    io("customerMoveSpeedPerUpgrade", customerMoveSpeedPerUpgrade, speed)("customerMoveSpeed",
                                                                          customerMoveSpeed, speed);
    io("VIPEatMoneyDropPerLevel", VIPEatMoneyDropPerLevel, money);
    io("sittingEatMoneyDropAmountVIP", sittingEatMoneyDropAmountVIP, money)(
        "standEatMoneyDropAmountVIP", standEatMoneyDropAmountVIP, money);
    io("sittingEatMoneyDropAmount", sittingEatMoneyDropAmount, money)("standEatMoneyDropAmount",
                                                                      standEatMoneyDropAmount, money);
    io("stuffMaxStack", stuffMaxStack, items)("stuffMoveSpeed", stuffMoveSpeed, speed);
    if (!io.reading()) io("GameSpeed", GameSpeed);
}

void SceneData::validate(std::vector<std::string>& problems) const {
    // The restaurant station of the same scene knows how many levels it sells per row.
    auto highest = [&](int row) { return stationLevels(*world(), UpgradeStation::Restaurant, row); };
    checkLevelTable(problems, "tableEatTimePerUpgrade", tableEatTimePerUpgrade, highest(kEatSpeedRow));
    // A served meal is removed 0.2 s before its customer finishes; a shorter time would remove it in flight.
    for (float t : tableEatTimePerUpgrade)
        if (!(t > 0.2f)) {
            problems.push_back("tableEatTimePerUpgrade entries must be above 0.2 seconds");
            break;
        }
    checkLevelTable(problems, "customerMoveSpeedPerUpgrade", customerMoveSpeedPerUpgrade,
                    highest(kMoveSpeedRow));
    checkLevelTable(problems, "VIPEatMoneyDropPerLevel", VIPEatMoneyDropPerLevel, highest(kVipTipsRow));
    // Only bots read the staff tables (the staff station sells to the scene's bots), so a scene without
    // bots needs none. The staff station's capacity and speed rows size them.
    if (world()->count<IWaiterBot>() > 0) {
        checkLevelTable(problems, "stuffMaxStack", stuffMaxStack,
                        stationLevels(*world(), UpgradeStation::Staff, UpgradeSlots::kCapacityRow));
        checkLevelTable(problems, "stuffMoveSpeed", stuffMoveSpeed,
                        stationLevels(*world(), UpgradeStation::Staff, UpgradeSlots::kSpeedRow));
    }
}

}  // namespace mc
