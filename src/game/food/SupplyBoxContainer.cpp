#include "game/food/SupplyBoxContainer.h"

#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(SupplyBoxContainer);

eng::Object* SupplyBoxContainer::EmptyPlace() const {
    if (BoxCount < 0 || BoxCount >= int(boxPlaces.size())) return nullptr;
    return boxPlaces[size_t(BoxCount)].get();
}

void SupplyBoxContainer::DeleteOneBox() {
    if (Boxes.empty()) return;
    --BoxCount;
    if (eng::Object* box = Boxes.back().get()) world()->Destroy(box);
    Boxes.pop_back();
}

void SupplyBoxContainer::reflect(eng::FieldIO& io) {
    io("boxPlaces", boxPlaces)("BoxCount", BoxCount);
    if (!io.reading()) io("Boxes", Boxes);
}

}  // namespace mc
