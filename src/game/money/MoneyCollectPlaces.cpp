#include "game/money/MoneyCollectPlaces.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/core/LookAtCamera.h"
#include "game/core/SceneReferences.h"
#include "game/core/SceneRules.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/MoneyStackable.h"
#include "game/core/Cues.h"
#include "game/save/SavedPiles.h"

ENG_ENUM_NAMES(mc::MoneyCollectPlaces::MoneyStack, "Idle", "GivingMoney");

namespace mc {

ENG_REGISTER_COMPONENT(MoneyCollectPlaces);
// Its money images go on the scene references' money canvas.
MC_READS_SCENE_REGISTRY(MoneyCollectPlaces);

void MoneyCollectPlaces::Start() {
    eng::Object* self = gameObject();
    for (int i = self->childCount() - 1; i >= 0; --i) world()->Destroy(self->child(i));
    Spawn();
    CloseMeshRender();
    restore();
    started_ = true;
}

void MoneyCollectPlaces::restore() {
    eng::World& w = *world();
    // Two piles at one path would both take its bills: each has a number after the first.
    const std::string path = gameObject()->path();
    int same = 0;
    bool before = true;
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& p) {
        if (&p == this) before = false;
        if (before && p.gameObject()->path() == path) ++same;
    });
    key_ = same == 0 ? path : path + "#" + std::to_string(same + 1);
    restored_ = SavedPiles::restore(w.serial(), w.sceneName, key_);
    if (restored_ <= 0) return;
    // Laid straight into the lowest slots, as the slot markers they look like; no flight, no cue.
    restoredShown_ = std::min<std::int64_t>(restored_, std::int64_t(allModels.size()));
    overflow_ = restored_ - restoredShown_;
    for (size_t i = 0; i < size_t(restoredShown_); ++i) showMarker(i, true);
    showOverflow();
}

void MoneyCollectPlaces::showMarker(size_t slot, bool shown) {
    if (slot >= allModels.size()) return;
    if (eng::Object* o = allModels[slot].get())
        for (auto* m : o->GetComponents<eng::Model>()) m->setEnabled(shown || markersShown_);
}

// "+N" over the pile for the bills it holds past its top; made the first time there are any.
void MoneyCollectPlaces::showOverflow() {
    eng::Object* label = overflowLabel_.get();
    if (!label && overflow_ <= 0) return;
    if (!label) {
        eng::World& w = *world();
        eng::Vec3 s = spacing();
        const int l = std::max(length, 1), wd = std::max(width, 1);
        label = w.createObject("Overflow", gameObject());
        label->setPosition(gameObject()->position() + eng::Vec3(s.x * float(l - 1) / 2,
                                                                s.y * float(std::max(layers_, 1)) + 1.0f,
                                                                s.z * float(wd - 1) / 2));
        label->setLocalScale(eng::Vec3(0.01f));
        label->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::WorldSpace;
        label->AddComponent<LookAtCamera>();
        eng::Object* face = w.createObject("Face", label);
        face->setLocalRotation(eng::eulerToQuat(eng::Vec3(0, 180, 0)));
        face->AddComponent<eng::UIRect>()->size = eng::Vec2(170, 64);
        auto* back = face->AddComponent<eng::Image>();
        back->color = eng::Vec4(0.18f, 0.55f, 0.27f, 0.9f);
        back->sprite = "rounded";
        eng::Object* text = w.createObject("Text", face);
        text->AddComponent<eng::UIRect>()->size = eng::Vec2(170, 64);
        text->AddComponent<eng::Text>()->fontSize = 42;
        overflowLabel_.reset(label);
    }
    label->SetActive(overflow_ > 0);
    if (eng::Object* t = label->find("Face/Text"))
        if (auto* text = t->GetComponent<eng::Text>()) text->text = "+" + std::to_string(overflow_);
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
    // From now on the bill is the pile's, kept beside the save until its money is in the wallet.
    SavedPiles::add(world()->sceneName, keptName(), 1);
}

const std::string& MoneyCollectPlaces::keptName() {
    // A bill sent before the start hook (by another component's start) finds the pile unnamed.
    if (key_.empty()) key_ = gameObject()->path();
    return key_;
}

eng::Object* MoneyCollectPlaces::takeLastElement() {
    size_t next = size_t(restoredShown_) + currentFillPlaces.size();
    if (next < allModels.size()) return allModels[next].get();
    if (allModels.empty()) return gameObject();
    return allModels.back().get();
}

MoneyMoveOnScreen* MoneyCollectPlaces::createMoneyImage(eng::World& w, const eng::Vec3& worldPoint) {
    SceneReferences* refs = SceneReferences::instance.get();
    eng::Object* canvas = refs ? refs->moneyMoveCanvas.get() : nullptr;
    if (!refs || !canvas || !refs->moneyMoveImage) {
        w.programmingError("money image without canvas",
                           "a money image needs SceneReferences with moneyMoveCanvas and moneyMoveImage set");
        return nullptr;
    }
    eng::Object* image = w.Instantiate(refs->moneyMoveImage, canvas);
    eng::Camera* cam = w.mainCamera();
    eng::Vec3 screen = cam ? cam->WorldToScreenPoint(worldPoint) : eng::Vec3(0);
    image->setPosition(eng::Vec3(screen.x, screen.y, image->position().z));
    return image->GetComponent<MoneyMoveOnScreen>();
}

void MoneyCollectPlaces::CreateCoinImage(eng::Object* at) {
    if (!at) return;
    MoneyMoveOnScreen* image = createMoneyImage(*world(), at->position());
    // The bill stays kept until its image credits the wallet; an image that credits nothing (none
    // made) leaves it with the wallet's next save gone from the pile all the same.
    if (image)
        image->comesFrom(world()->sceneName, keptName());
    else
        SavedPiles::collected(world()->sceneName, keptName());
}

void MoneyCollectPlaces::countLanded() {
    const size_t room = allModels.size() - size_t(std::min<std::int64_t>(restoredShown_, allModels.size()));
    bool counted = false;
    for (size_t i = currentFillPlaces.size(); i-- > room;) {
        MoneyStackable* bill = currentFillPlaces[i].get();
        if (!bill || bill->flying()) continue;
        world()->Destroy(bill->gameObject());
        currentFillPlaces.erase(currentFillPlaces.begin() + std::ptrdiff_t(i));
        ++overflow_;
        counted = true;
    }
    if (counted) showOverflow();
}

void MoneyCollectPlaces::Update() {
    // Bills destroyed by someone else take their money with them.
    size_t gone = std::erase_if(currentFillPlaces, [](const eng::Ref<MoneyStackable>& b) { return !b; });
    if (gone) SavedPiles::add(world()->sceneName, keptName(), -std::int64_t(gone));
    countLanded();
    switch (_moneyStackEvents) {
        case MoneyStack::Idle:
            return;
        case MoneyStack::GivingMoney:
            break;
        default:
            eng::throwEnumOutOfRange("MoneyStack", int(_moneyStackEvents));
    }
    if (billCount() == 0) return;
    float dt = eng::Time::deltaTime();
    if (vibratorTime > 0) {
        vibratorTime -= dt;
    } else {
        eng::Haptics::MediumImpact();
        vibratorTime = kHapticInterval;
    }
    if (timer > 0) {
        timer -= dt;
        return;
    }
    handOver();
    timer = kHandOverInterval;
}

// Newest first, as the pile is stacked: bills flying past its top, the counted ones above it, the bills
// lying in its slots, then the kept ones in its lowest slots.
void MoneyCollectPlaces::handOver() {
    world()->cue(cue::Money, gameObject()->position(), 20);
    const size_t room = allModels.size() - size_t(std::min<std::int64_t>(restoredShown_, allModels.size()));
    if (!currentFillPlaces.empty() && (currentFillPlaces.size() > room || overflow_ == 0)) {
        MoneyStackable* bill = currentFillPlaces.back().get();
        CreateCoinImage(bill->gameObject());
        world()->Destroy(bill->gameObject());
        currentFillPlaces.pop_back();
        return;
    }
    if (overflow_ > 0) {
        --overflow_;
        CreateCoinImage(allModels.empty() ? gameObject() : allModels.back().get());
        showOverflow();
        return;
    }
    --restoredShown_;
    size_t slot = size_t(restoredShown_);
    CreateCoinImage(slot < allModels.size() ? allModels[slot].get() : gameObject());
    showMarker(slot, false);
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
