#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class MoneyStackable;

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
    // The next free slot. A full pile grows a layer of slots on top, so a bill always has somewhere to go.
    eng::Object* takeLastElement();
    // A money image on the money canvas at the screen point of `at`.
    void CreateCoinImage(eng::Object* at);
    static void createMoneyImage(eng::World& world, const eng::Vec3& worldPoint);

    // Bills registered here, flying or resting.
    size_t billCount() const { return currentFillPlaces.size(); }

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

    float timer = 0;
    float vibratorTime = kHapticInterval;
    eng::Vec3 spacing_{0, 0, 0};
    bool spacingKnown_ = false;
    bool markersShown_ = true;
    int layers_ = 0;  // layers of slots built, the extra ones on a full pile included
};

}  // namespace mc
