#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

class AIpathFollower;
class AItableEat;
class AItruckEat;

// A customer: what it knows about itself (its source, paths, meal spot, wish pictures) and the steps of its
// life, walking in, handing over to its seated or queued behaviour, walking out and paying.
class AIcontroller : public eng::Component {
    ENG_COMPONENT(AIcontroller)
public:
    enum class AIevent { TableEat = 0, StandEat = 1 };
    // Pictures of the wanted meal, by display index: hot dog, hamburger, pizza, fried chicken.
    static constexpr int kPictures = 4;

    std::vector<eng::ObjRef> CustomerWantsImage;
    std::vector<eng::ObjRef> CustomerWantsImageStand;
    eng::ObjRef wantedCanvas;

    // A seated customer.
    void SetAIAgent(eng::Object* enterPath, eng::Object* exitPath, AIevent _ievent,
                    ICreatableAI* _creatableAI, eng::Object* sandwichPlace, int customerWantsImageIndex);
    // A queued customer.
    void SetAIAgent(eng::Object* enterPath, eng::Object* exitPath, AIevent _aIevent,
                    ICreatableAI* _creatableAI, int customerWantsImageIndex);
    void AIarrivedDestination();
    void SendAItoFinish();
    void AIfinished();
    std::string MyName() const { return gameObject()->name; }
    void OrderRequested() {}

    ICreatableAI* source() const { return _creatableAI.get(); }
    AItableEat* tableEat() const;
    AItruckEat* truckEat() const;
    bool leaving() const { return leaving_; }

    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;

private:
    void showPicture(std::vector<eng::ObjRef>& pictures, int index);
    eng::Ref<AIpathFollower> _aIpathFollower;
    eng::ObjRef enterPath, exitPath, sandwichPos;
    eng::Ref<ICreatableAI> _creatableAI;
    eng::Ref<AItableEat> _aItableEat;
    eng::Ref<AItruckEat> _aItruckEat;
    bool leaving_ = false;
};

}  // namespace mc
