#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The hand-full notice: rises up the screen while it fades, then removes itself.
class HandFullImageMove : public eng::Component {
    ENG_COMPONENT(HandFullImageMove)
public:
    eng::Ref<eng::Image> BG;
    eng::Ref<eng::Text> TXT;
    float moveSpeed = 100;
    float currentAlpha = 1;
    float currentAlphaGoneSpeed = 1;
    // Seconds the notice stays at its starting opacity before it fades (0: it fades from the first frame).
    float holdSeconds = 0;

    void Update() override;
    void reflect(eng::FieldIO& io) override;
};

}  // namespace mc
