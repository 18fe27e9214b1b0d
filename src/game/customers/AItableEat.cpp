/*
 * Takes a seated customer through its meal as a state machine stepped by Update: turn to the meal
 * spot, order, wait, eat, leave through AIcontroller. SetParameters must come first, as it stores
 * the source and seat number and enters Placing. The wait for the meal has no timer: after
 * ordering the state rests in Idle until TableManager::MealGiven calls StartEating, whose
 * coroutine enters Eating after a short delay.
 */
#include "game/customers/AItableEat.h"

#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/core/SceneReferences.h"
#include "game/customers/AIanimController.h"
#include "game/customers/AIcontroller.h"

namespace mc {

ENG_REGISTER_COMPONENT(AItableEat);

void AItableEat::SetParameters(eng::Object* lookPlace, ICreatableAI* creatableAI) {
    botIndex = creatableAI ? creatableAI->GetBotIndex() : 0;
    if (SceneData* data = SceneData::instance.get()) eatTime = data->tableEatTime;
    _creatableAI.reset(creatableAI);
    MyTableID = creatableAI ? creatableAI->GetSeatID() : 0;
    eng::Object* self = gameObject();
    defaultRot = self->rotation();
    lookAt = defaultRot;
    if (lookPlace) {
        eng::Vec3 d = lookPlace->position() - self->position();
        // The height difference is dropped so the customer turns without tilting. A spot straight
        // above or below leaves no direction to face, and the current rotation is kept.
        d.y = 0;
        if (glm::length(d) > 1e-6f) lookAt = eng::lookRotation(d);
    }
    _tableEvent = TableEvent::Placing;
}

void AItableEat::Update() {
    switch (_tableEvent) {
        case TableEvent::Idle:
        case TableEvent::StandingUp:
        case TableEvent::End:
            return;
        case TableEvent::Placing:
            // Despite its name this is the blend fraction between the two rotations. It grows by 2
            // per second, so from 0 the turn ends after about half a second.
            turnSpeed += 2 * eng::Time::deltaTime();
            gameObject()->setRotation(eng::slerpClamped(defaultRot, lookAt, turnSpeed));
            if (turnSpeed > 1) _tableEvent = TableEvent::OrderRequested;
            return;
        case TableEvent::OrderRequested:
            if (IStaffRegistry* db = IStaffRegistry::instance.get())
                db->AddMeToDictionary(this, MyTableID, botIndex);
            if (ICreatableAI* seat = _creatableAI.get()) seat->CustomerOrderRequested();
            _tableEvent = TableEvent::Idle;
            return;
        case TableEvent::Eating:
            if (eatTime > 0) {
                // eatTime is itself the countdown, so eatTimeLeft gives the seconds still to go
                // once eating has begun.
                eatTime -= eng::Time::deltaTime();
                return;
            }
            _tableEvent = TableEvent::FollowExit;
            return;
        case TableEvent::FollowExit:
            // The state moves on before the call, so the customer is sent to its exit once and
            // later updates return at once.
            _tableEvent = TableEvent::End;
            if (auto* c = gameObject()->GetComponent<AIcontroller>()) c->SendAItoFinish();
            return;
        default:
            eng::throwEnumOutOfRange("TableEvent", int(_tableEvent));
    }
}

void AItableEat::StartEating() {
    // The order is withdrawn and its canvas hidden right away, not after the delay, during which
    // the state is still Idle and Update does nothing.
    if (IStaffRegistry* db = IStaffRegistry::instance.get()) db->DeleteMeFromDictionary(this, botIndex);
    if (auto* c = gameObject()->GetComponent<AIcontroller>())
        if (eng::Object* canvas = c->wantedCanvas.get()) canvas->SetActive(false);
    StartCoroutine(StartEatingDelay());
}

eng::Routine AItableEat::StartEatingDelay() {
    co_await eng::WaitForSeconds{kEatDelay};
    _tableEvent = TableEvent::Eating;
    eng::Object* self = gameObject();
    if (auto* a = self->GetComponent<AIanimController>()) a->playAnimWithName("eat", 3);
    SceneReferences* refs = SceneReferences::instance.get();
    if (refs && refs->eatingParticle) {
        eng::Object* effect = world()->Instantiate(
            refs->eatingParticle, self->position() + 0.1f * self->forward(), eng::Quat(1, 0, 0, 0));
        effect->setRotation(self->rotation());
        // No Update has run since Eating was set above, so eatTime is still the whole meal and the
        // effect lasts as long as the eating.
        world()->Destroy(effect, eatTime);
    }
}

void AItableEat::reflect(eng::FieldIO& io) {
    io("_tableEvent", _tableEvent);
    if (!io.reading())
        io("turnSpeed", turnSpeed)("eatTime", eatTime)("MyTableID", MyTableID)("botIndex", botIndex)(
            "servedByBot", servedByBot);
}

}  // namespace mc
