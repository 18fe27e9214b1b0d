/*
 * Builds a grid of slot markers and pays out the bills registered on it. Start builds the grid
 * through Spawn, addLayer and addSlot and then hides it. takeLastElement picks a slot by the
 * number of registered bills, so addMeToList has to run between two requests or both get the same
 * slot. The trigger callbacks only switch _moneyStackEvents; Update does the handing over, from
 * the back of currentFillPlaces.
 */
#include "game/presentation/Cues.h"
#include "game/money/MoneyCollectPlaces.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"
#include "game/money/MoneyStackable.h"

ENG_ENUM_NAMES(mc::MoneyCollectPlaces::MoneyStack, "Idle", "GivingMoney");

namespace mc {

ENG_REGISTER_COMPONENT(MoneyCollectPlaces);
// Its money images go on the scene references' money canvas.
MC_READS_SCENE_REGISTRY(MoneyCollectPlaces);

void MoneyCollectPlaces::Start() {
    eng::Object* self = gameObject();
    // Counting down keeps the indexes still to come valid if destroying a child shortens the list.
    for (int i = self->childCount() - 1; i >= 0; --i) world()->Destroy(self->child(i));
    Spawn();
    // Comes after Spawn to hide the markers just built; it also clears markersShown_, which keeps
    // layers added later hidden.
    CloseMeshRender();
}

eng::Vec3 MoneyCollectPlaces::spacing() {
    if (spacingKnown_) return spacing_;
    // Measured on a marker as drawn, so its scale counts.
    if (model) {
        eng::Object* probe = world()->Instantiate(model, gameObject());
        if (auto* m = probe->GetComponent<eng::Model>()) spacing_ = m->renderedSize();
        world()->Destroy(probe);
    }
    // Set even when nothing could be measured, so at most one probe is made. Without a size the
    // spacing stays zero and every slot falls on the pile's own position.
    spacingKnown_ = true;
    return spacing_;
}

eng::Object* MoneyCollectPlaces::addSlot(int h, int w, int l) {
    eng::Vec3 s = spacing();
    // With a spacing of (0.5, 0.1, 0.3), slot h=2, w=1, l=3 lies at an offset of (1.5, 0.2, 0.3).
    eng::Vec3 at = gameObject()->position() + eng::Vec3(s.x * float(l), s.y * float(h), s.z * float(w));
    // Under the pile, which stands unturned, the marker keeps its template's own rotation.
    eng::Object* marker = world()->Instantiate(model, gameObject());
    marker->setPosition(at);
    if (!markersShown_)
        for (auto* m : marker->GetComponents<eng::Model>()) m->setEnabled(false);
    allModels.emplace_back(marker);
    return marker;
}

void MoneyCollectPlaces::Spawn() {
    // addSlot places markers along the world axes and counts on an unturned pile, so this comes
    // before any layer is built.
    gameObject()->setEulerAngles(eng::Vec3(0));
    for (auto& m : allModels)
        if (eng::Object* o = m.get()) world()->Destroy(o);
    allModels.clear();
    layers_ = 0;
    if (!model || width <= 0 || length <= 0 || height <= 0) return;
    for (int h = 0; h < height; ++h) addLayer();
}

void MoneyCollectPlaces::addLayer() {
    // A pile set up with no slots still takes what it is sent, one bill above another.
    int w = width > 0 ? width : 1, l = length > 0 ? length : 1;
    // Slots are numbered along x first, then z, then upwards. With width 2 and length 3 a layer
    // has 6 slots, and slot 7 is the second one in the first row of layer 1.
    for (int iw = 0; iw < w; ++iw)
        for (int il = 0; il < l; ++il) addSlot(layers_, iw, il);
    ++layers_;
}

void MoneyCollectPlaces::CloseMeshRender() {
    markersShown_ = false;
    for (auto& m : allModels)
        if (eng::Object* o = m.get())
            for (auto* r : o->GetComponents<eng::Model>()) r->setEnabled(false);
}

void MoneyCollectPlaces::EnableMeshRender() {
    markersShown_ = true;
    for (auto& m : allModels)
        if (eng::Object* o = m.get())
            for (auto* r : o->GetComponents<eng::Model>()) r->setEnabled(true);
}

// Removes the markers only; registered bills stay in currentFillPlaces and are still handed over.
void MoneyCollectPlaces::Clear() {
    for (auto& m : allModels)
        if (eng::Object* o = m.get()) world()->Destroy(o);
    allModels.clear();
    layers_ = 0;
}

void MoneyCollectPlaces::addMeToList(MoneyStackable* _moneyStackable) {
    currentFillPlaces.emplace_back(_moneyStackable);
}

eng::Object* MoneyCollectPlaces::takeLastElement() {
    // The bill count is the index of the next slot. After Clear, with 7 bills and 6 slots to a
    // layer, two layers are rebuilt before slot 7 can be returned.
    size_t next = currentFillPlaces.size();
    // Slots handed out before may have been destroyed with Clear; a model is needed to make more.
    if (!model) return next < allModels.size() ? allModels[next].get() : nullptr;
    while (next >= allModels.size()) addLayer();
    return allModels[next].get();
}

void MoneyCollectPlaces::createMoneyImage(eng::World& w, const eng::Vec3& worldPoint) {
    SceneReferences* refs = SceneReferences::instance.get();
    eng::Object* canvas = refs ? refs->moneyMoveCanvas.get() : nullptr;
    if (!refs || !canvas || !refs->moneyMoveImage) {
        w.programmingError("money image without canvas",
                           "a money image needs SceneReferences with moneyMoveCanvas and moneyMoveImage set");
        return;
    }
    eng::Object* image = w.Instantiate(refs->moneyMoveImage, canvas);
    eng::Camera* cam = w.mainCamera();
    eng::Vec3 screen = cam ? cam->WorldToScreenPoint(worldPoint) : eng::Vec3(0);
    // Only x and y come from the screen point; the image keeps its own depth on the canvas.
    image->setPosition(eng::Vec3(screen.x, screen.y, image->position().z));
}

void MoneyCollectPlaces::CreateCoinImage(eng::Object* at) {
    if (at) createMoneyImage(*world(), at->position());
}

void MoneyCollectPlaces::Update() {
    switch (_moneyStackEvents) {
        case MoneyStack::Idle:
            return;
        case MoneyStack::GivingMoney:
            break;
        default:
            eng::throwEnumOutOfRange("MoneyStack", int(_moneyStackEvents));
    }
    // Bills destroyed by someone else leave no gap to hand over.
    while (!currentFillPlaces.empty() && !currentFillPlaces.back()) currentFillPlaces.pop_back();
    if (currentFillPlaces.empty()) return;
    float dt = eng::Time::deltaTime();
    // Runs ahead of the bill timer, whose early return would otherwise hold it up, so the pulses
    // keep their own slower beat.
    if (vibratorTime > 0) {
        vibratorTime -= dt;
    } else {
        eng::Haptics::MediumImpact();
        vibratorTime = kHapticInterval;
    }
    // At most one bill goes per frame, and the frame that uses up the timer still returns. At 60
    // frames a second 0.03 falls to 0.013, then below zero, so a bill leaves every third frame.
    if (timer > 0) {
        timer -= dt;
        return;
    }
    MoneyStackable* bill = currentFillPlaces.back().get();
    world()->cue(cue::Money, gameObject()->position(), 20);
    // The image takes its position from the bill, so it is made before the bill is destroyed.
    CreateCoinImage(bill->gameObject());
    world()->Destroy(bill->gameObject());
    currentFillPlaces.pop_back();
    timer = kHandOverInterval;
}

void MoneyCollectPlaces::OnTriggerEnter(eng::Collider* other) {
    if (other->gameObject()->tag != "Player") return;
    _moneyStackEvents = MoneyStack::GivingMoney;
    if (eng::Object* o = CloseForTutorial.get()) o->SetActive(false);
}

void MoneyCollectPlaces::OnTriggerExit(eng::Collider* other) {
    if (other->gameObject()->tag != "Player") return;
    _moneyStackEvents = MoneyStack::Idle;
}

void MoneyCollectPlaces::validate(std::vector<std::string>& problems) const {
    // Widened before multiplying: three sizes of 4096 make about 68.7 billion, too much for an
    // int.
    long long slots = (long long)width * length * height;
    if (slots > kMaxSlots)
        problems.push_back("width x length x height makes " + std::to_string(slots) + " slots, more than " +
                           std::to_string(kMaxSlots));
    if (slots > 0 && !model) problems.push_back("model names no template: the pile has no slot markers");
}

void MoneyCollectPlaces::reflect(eng::FieldIO& io) {
    // Up to 4096 slots in each direction keeps the grid within what one scene can hold.
    io("width", width, {0, 4096})("length", length, {0, 4096})("height", height, {0, 4096});
    io("model", model)("CloseForTutorial", CloseForTutorial)("_moneyStackEvents", _moneyStackEvents);
    if (!io.reading()) {
        io("allModels", allModels)("currentFillPlaces", currentFillPlaces);
        io("timer", timer)("vibratorTime", vibratorTime);
    }
}

}  // namespace mc
