#pragma once
#include "engine/Component.h"

namespace mc {

// Marks a group of tables; it has no behaviour.
class MainTableManager : public eng::Component {
    ENG_COMPONENT(MainTableManager)
};

}  // namespace mc
