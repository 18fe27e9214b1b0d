#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class MoneyStackable;
class MoneyMoveOnScreen;

// A money pile: bills rest on a grid of slots, and while the player stands in its volume they are handed
// over newest first, each one becoming a money image that flies to the wallet.
class MoneyCollectPlaces : public eng::Component {
    ENG_COMPONENT(MoneyCollectPlaces)
public:
    enum class MoneyStack { Idle = 0, GivingMoney = 1 };
    static constexpr float kHandOverInterval = 0.03f;
    static constexpr float kHapticInterval = 0.1f;
    // Slots one pile may build from its sizes (a scene's objects are limited too).
    static constexpr int kMaxSlots = 4096;

    int width = 0;   // slots along world z
    int length = 0;  // slots along world x
    int height = 0;  // layers
    eng::Prefab model;
    std::vector<eng::ObjRef> allModels;
    std::vector<eng::Ref<MoneyStackable>> currentFillPlaces;
    eng::ObjRef CloseForTutorial;
    MoneyStack _moneyStackEvents = MoneyStack::Idle;

    void Spawn();
    void CloseMeshRender();
    void EnableMeshRender();
    void Clear();
    void addMeToList(MoneyStackable* _moneyStackable);
    // The next free slot. On a full pile, the top slot: the bill lands there and is counted on the pile
    // (its object goes), so a pile never holds more objects than its slots and the bills flying to it.
    // A pile without slots takes its bills to itself.
    eng::Object* takeLastElement();
    // A money image on the money canvas at the screen point of `at`, its money from this pile.
    void CreateCoinImage(eng::Object* at);
    static MoneyMoveOnScreen* createMoneyImage(eng::World& world, const eng::Vec3& worldPoint);

    // Every bill on the pile: registered here (flying or resting) and counted.
    size_t billCount() const { return currentFillPlaces.size() + size_t(countedBills()); }
    // Bills on the pile without an object of their own: those kept from an earlier run, shown as the
    // pile's own slot markers, and those past a full pile, shown by a "+N" label above it.
    std::int64_t countedBills() const { return restoredShown_ + overflow_; }
    // Bills the pile found kept for it when it started (all of them counted).
    std::int64_t restoredBills() const { return restored_; }
    // Whether the start hook has run (restored bills are there from then on).
    bool started() const { return started_; }
    // The pile's name in the kept piles: its path, numbered when another pile of the scene has the same.
    const std::string& keptAs() const { return key_; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    eng::Object* addSlot(int h, int w, int l);
    void addLayer();
    eng::Vec3 spacing();
    void restore();
    // Bills sent past the top of a full pile that have landed become counted ones.
    void countLanded();
    void handOver();
    void showMarker(size_t slot, bool shown);
    void showOverflow();
    const std::string& keptName();

    float timer = 0;
    float vibratorTime = kHapticInterval;
    eng::Vec3 spacing_{0, 0, 0};
    bool spacingKnown_ = false;
    bool markersShown_ = true;
    int layers_ = 0;  // layers of slots built
    std::string key_;
    bool started_ = false;
    std::int64_t restored_ = 0;
    std::int64_t restoredShown_ = 0;  // kept bills lying in the lowest slots, as their markers
    std::int64_t overflow_ = 0;       // bills that landed on a full pile
    eng::ObjRef overflowLabel_;
};

}  // namespace mc
