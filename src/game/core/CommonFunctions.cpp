/*
 * Claims the shared instance on Awake, and places a copy of a UI template at a world object's
 * screen position.
 */
#include "game/core/CommonFunctions.h"

#include "engine/Camera.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(CommonFunctions);

eng::Instance<CommonFunctions> CommonFunctions::instance;

void CommonFunctions::Awake() { instance.claim(this); }

// The copy is made before the checks, so without a main camera or target it still stays under
// canvas, unmoved.
void CommonFunctions::CreateAnyUI(const eng::Prefab& GO, eng::Object* target, eng::Object* canvas) {
    eng::World* w = world();
    eng::Object* ui = w->Instantiate(GO, canvas);
    eng::Camera* cam = w->mainCamera();
    if (!cam || !target) return;
    eng::Vec3 screen = cam->WorldToScreenPoint(target->position());
    // The template's root is usually the image; otherwise its first rectangle below.
    eng::Object* rect = ui;
    if (!ui->GetComponent<eng::UIRect>())
        if (auto* r = ui->GetComponentInChildren<eng::UIRect>(true)) rect = r->gameObject();
    rect->setPosition(screen);
}

}  // namespace mc
