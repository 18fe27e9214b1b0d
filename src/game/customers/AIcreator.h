#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

class SeatData;

// The customer spawner: serves the sources' requests first in, first out, one per turn, 1/N seconds apart
// for N waiting, choosing the ordinary or the VIP customer by a fixed ratio.
class AIcreator : public eng::Component {
    ENG_COMPONENT(AIcreator)
public:
    static eng::Instance<AIcreator> instance;

    std::vector<eng::Ref<ICreatableAI>> AIcreateWaitingList;
    std::vector<eng::Prefab> allAI;  // 0: ordinary customer, 1: VIP customer
    std::vector<eng::ObjRef> AIstartPos;
    int VIPcustomerRatio = 0;

    void AddMeTolist(ICreatableAI* _creatableAI);
    void CreateTableAI(eng::Object* enterPath, eng::Object* exitPath, eng::Object* sandwichPlace,
                       ICreatableAI* _creatableAI, SeatData* _seatData, int _MealType);
    void CreateTruckQueuAI(eng::Object* enterPath, eng::Object* exitPath, ICreatableAI* _creatableAI,
                           int customerWantsImageIndex);
    const eng::Prefab& pickRandomAI();

    bool ViPalways() const { return VIPalways; }
    void setViPalways(bool v) { VIPalways = v; }
    // Customers made so far, for the dump.
    int created() const { return created_; }

    void Awake() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    eng::Object* spawnCustomer();
    void createAIforTable();
    int currentVIPratio = 0;
    float tableAIcreateWaitTime = 0;
    bool VIPalways = false;
    int created_ = 0;
};

}  // namespace mc
