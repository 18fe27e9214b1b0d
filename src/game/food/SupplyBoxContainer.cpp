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

void SupplyBoxContainer::validate(std::vector<std::string>& problems) const {
    // Boxes arrive only with carriers, so a scene cannot stock the container: a count without its boxes
    // would let the station cook from boxes that are not there, and never use them up.
    if (BoxCount != int(Boxes.size()))
        problems.push_back("BoxCount is " + std::to_string(BoxCount) + " but the container holds " +
                           std::to_string(Boxes.size()) +
                           " Boxes: leave BoxCount at 0, carriers stock the container");
}

void SupplyBoxContainer::reflect(eng::FieldIO& io) {
    io("boxPlaces", boxPlaces)("BoxCount", BoxCount, {0, 1000});
    if (!io.reading()) io("Boxes", Boxes);
}

}  // namespace mc
