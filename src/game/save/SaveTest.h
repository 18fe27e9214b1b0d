#pragma once
#include "engine/Component.h"

namespace mc {

// Development keys for the save record: S sets the seat amount to 3, C the carry capacity member to 2.
class SaveTest : public eng::Component {
    ENG_COMPONENT(SaveTest)
public:
    void Start() override;
    void Update() override;
};

}  // namespace mc
