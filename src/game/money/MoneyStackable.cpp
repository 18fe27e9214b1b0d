/*
 * Carries one bill from where it was made to a slot on a pile. StartMove takes the slot, joins the
 * pile's list and records the starting pose; Update then blends from that pose to the slot and
 * goes idle when the time is up. createBill only spawns, so its caller must follow with StartMove
 * or the bill stays where it is. checkBillTemplate reports from content alone what createBill
 * would otherwise meet at run time.
 */
#include "game/money/MoneyStackable.h"

#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/core/Cues.h"

ENG_ENUM_NAMES(mc::MoneyStackable::MoneyStackEvents, "Idle", "Move");

namespace mc {

ENG_REGISTER_COMPONENT(MoneyStackable);

void MoneyStackable::StartMove(ICreatableAI* _creatableAI) {
    StartMove(_creatableAI ? _creatableAI->GiveMeMoneyCollectPlaceData() : nullptr);
}

void MoneyStackable::StartMove(MoneyCollectPlaces* _moneyCollectPlaces) {
    if (!_moneyCollectPlaces) {
        world()->programmingError("bill without pile",
                                  "a bill was sent to no money pile; give its source a MoneyCollectPlaces");
        return;
    }
    targetTransform.reset(_moneyCollectPlaces->takeLastElement());
    _moneyCollectPlaces->addMeToList(this);
    defPos = gameObject()->position();
    defRot = gameObject()->rotation();
    _moneyStackEvents = MoneyStackEvents::Move;
}

void MoneyStackable::Update() {
    switch (_moneyStackEvents) {
        case MoneyStackEvents::Idle:
            return;
        case MoneyStackEvents::Move:
            break;
        default:
            eng::throwEnumOutOfRange("MoneyStackEvents", int(_moneyStackEvents));
    }
    timer += eng::Time::deltaTime();
    if (eng::Object* slot = targetTransform.get()) {
        // kFlightSeconds is 1, so timer serves directly as the blend fraction: at 0.25 the bill is
        // a quarter of the way. The slot's pose is read anew each frame, so a moving slot is
        // followed, and the clamp puts the last frame exactly on it.
        gameObject()->setPosition(eng::lerpClamped(defPos, slot->position(), timer));
        gameObject()->setRotation(eng::slerpClamped(defRot, slot->rotation(), timer));
    }
    // The arc goes on realMoney's local height, separate from the blend of the bill's own
    // position.
    if (eng::Object* visible = realMoney.get())
        visible->setLocalPosition(eng::Vec3(0, _gradient.Evaluate(timer) * _gradientPower, 0));
    if (timer >= kFlightSeconds) {
        _moneyStackEvents = MoneyStackEvents::Idle;
        world()->cue(cue::Bill, gameObject()->position());
    }
}

void MoneyStackable::reflect(eng::FieldIO& io) {
    io("_gradient", _gradient)("_gradientPower", _gradientPower)("realMoney", realMoney);
    // Flight state is written out but not read in, so content cannot start a bill in mid-flight.
    if (!io.reading()) {
        io("defPos", defPos)("defRot", defRot)("targetTransform", targetTransform)("timer", timer);
        io("_moneyStackEvents", _moneyStackEvents);
    }
}

void checkBillTemplate(const eng::Prefab& p, std::vector<std::string>& problems) {
    if (!p) {
        problems.push_back("moneyStackable names no template");
        return;
    }
    for (const auto& type : p.rootComponents)
        if (type == MoneyStackable::kTypeName) return;
    problems.push_back("moneyStackable: template \"" + p.name +
                       "\" has no MoneyStackable on its root object, so it makes no bills");
}

MoneyStackable* createBill(eng::Component* owner, const eng::Prefab& bill) {
    eng::World* w = owner->world();
    eng::Object* o =
        w->Instantiate(bill, owner->gameObject()->position() + eng::Vec3(0, 1, 0), eng::Quat(1, 0, 0, 0));
    if (MoneyStackable* m = o->GetComponent<MoneyStackable>()) return m;
    w->programmingError("bill template", "\"" + bill.name + "\" has no MoneyStackable: it makes no bills");
    w->Destroy(o);
    return nullptr;
}

}  // namespace mc
