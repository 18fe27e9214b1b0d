#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"
#include "game/core/Interfaces.h"

namespace mc {

// The box places next to a station that cooks from supplies: a count of stocked boxes and the boxes
// themselves, used up last in, first out. Carriers stock it as an ISupplyBoxSink.
class SupplyBoxContainer : public eng::Component, public ISupplyBoxSink {
    ENG_COMPONENT(SupplyBoxContainer)
public:
    std::vector<eng::ObjRef> boxPlaces;
    int BoxCount = 0;
    std::vector<eng::ObjRef> Boxes;

    // Full one box early: the last place stays empty.
    bool BoxCapacityFull() const override { return BoxCount >= int(boxPlaces.size()) - 1; }
    eng::Object* EmptyPlace() const override;
    void boxOnTheWay(eng::Object* box) override { Boxes.emplace_back(box); }
    void boxCounted() override { BoxCount += 1; }
    bool IsThereBox() const { return BoxCount > 0; }
    void DeleteOneBox();

    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace mc
