/*
 * Each frame moves the object up, copies the current alpha to its image and text, then runs down
 * the hold and, after it, the fade that ends in destruction.
 */
#include "game/player/HandFullImageMove.h"

#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(HandFullImageMove);

void HandFullImageMove::Update() {
    float dt = eng::Time::deltaTime();
    gameObject()->translate(eng::kUp * moveSpeed * dt);
    if (eng::Image* bg = BG.get()) bg->color.w = currentAlpha;
    if (eng::Text* txt = TXT.get()) txt->color.w = currentAlpha;
    // The frame that uses up the hold still returns, so fading starts on the next.
    if (holdSeconds > 0) {
        holdSeconds -= dt;
        return;
    }
    currentAlpha -= currentAlphaGoneSpeed * dt;
    if (currentAlpha < 0) world()->Destroy(gameObject());
}

void HandFullImageMove::reflect(eng::FieldIO& io) {
    io("BG", BG)("TXT", TXT)("moveSpeed", moveSpeed, {-100000, 100000})("currentAlpha", currentAlpha, {0, 1});
    io("currentAlphaGoneSpeed", currentAlphaGoneSpeed, {0, 1000})("holdSeconds", holdSeconds, {0, 60});
}

}  // namespace mc
