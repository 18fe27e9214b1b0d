/*
 * Takes a customer through a truck's line, with Update acting on _aItruckEatEvents. StartAI joins
 * the queue and gets a line number, and SetParamatersAndGo, which needs both, turns that number
 * into a target to walk to. On arrival DestinationReached makes the customer wait as Walkable, or
 * eat if it is at the head and a meal is ready. A customer that has finished calls NextOne on the
 * queue, which calls MoveNext on those behind it.
 */
#include "game/customers/AItruckEat.h"

#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/customers/AIanimController.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/HotDogQueuManager.h"

namespace mc {

ENG_REGISTER_COMPONENT(AItruckEat);

namespace {
void play(eng::Object* o, const char* state) {
    if (auto* a = o->GetComponent<AIanimController>()) a->playAnimWithName(state, 3);
}
}  // namespace

void AItruckEat::StartAI(ICreatableAI* creatableAI) {
    HotDogQueuManager* queue = creatableAI ? creatableAI->sendMeHotDogQueuManagerData() : nullptr;
    _hotDogQueuManager.reset(queue);
    if (SceneData* data = SceneData::instance.get()) {
        moveSpeed = data->customerMoveSpeed;
        eatTime = data->hotDogQueuWaitTimer;
    }
    // Joining also sets currentQueuIndex, which SetParamatersAndGo reads, so this has to happen
    // before the walk starts.
    if (queue) queue->AddMetoTruckList(this);
    _creatableAI.reset(creatableAI);
    // eatTime counts down while eating, so the full time is kept apart for the fill bar to divide
    // by.
    eatTimeDefault = eatTime;
    eng::Object* canvas = gameObject()->find("FillBarCanvas");
    hotDogTakeCanvas.reset(canvas);
    if (canvas) {
        if (canvas->childCount() > 0) hotDogTakeFillImage.reset(canvas->child(0)->GetComponent<eng::Image>());
        canvas->SetActive(false);
    }
}

void AItruckEat::SetParamatersAndGo() {
    _aItruckEatEvents = AItruckEatEvents::Moving;
    if (HotDogQueuManager* q = _hotDogQueuManager.get()) target.reset(q->placeAt(currentQueuIndex));
}

void AItruckEat::Update() {
    eng::Object* self = gameObject();
    float dt = eng::Time::deltaTime();
    switch (_aItruckEatEvents) {
        case AItruckEatEvents::Idle:
        case AItruckEatEvents::Walkable:
        case AItruckEatEvents::FollowExit:
            return;
        case AItruckEatEvents::Moving: {
            eng::Object* to = target.get();
            if (!to) return;
            self->setPosition(eng::moveTowards(self->position(), to->position(), moveSpeed * dt));
            // The fraction is taken from the current rotation on each Update, so the turn slows
            // down as it nears the target's rotation.
            self->setRotation(eng::slerpClamped(self->rotation(), to->rotation(), moveSpeed * dt));
            // At the head with no meal ready the state stays Moving, so this test passes again on
            // the next Update and asks for a meal once more. That repeated call is how a waiting
            // head customer notices a finished meal.
            if (glm::length(self->position() - to->position()) < 0.1f) DestinationReached();
            return;
        }
        case AItruckEatEvents::Eating:
            if (eatTime > 0) {
                eatTime -= dt;
                SetCanvasFillBar(eatTime);
                return;
            }
            if (auto* c = self->GetComponent<AIcontroller>()) c->SendAItoFinish();
            _aItruckEatEvents = AItruckEatEvents::FollowExit;
            // NextOne drops the first entry of the line, which is this customer, since
            // DestinationReached lets only line number 0 eat.
            if (HotDogQueuManager* q = _hotDogQueuManager.get()) q->NextOne();
            if (eng::Object* canvas = hotDogTakeCanvas.get()) canvas->SetActive(false);
            return;
        default:
            eng::throwEnumOutOfRange("AItruckEatEvents", int(_aItruckEatEvents));
    }
}

void AItruckEat::DestinationReached() {
    play(gameObject(), "Idle");
    // Customers behind the head stop here until MoveNext sets them walking again.
    if (currentQueuIndex != 0) {
        _aItruckEatEvents = AItruckEatEvents::Walkable;
        return;
    }
    ICreatableAI* source = _creatableAI.get();
    if (source && source->IsThereAnyMeal()) {
        _aItruckEatEvents = AItruckEatEvents::Eating;
        if (eng::Object* canvas = hotDogTakeCanvas.get()) canvas->SetActive(true);
    }
}

void AItruckEat::SetCanvasFillBar(float currentTime) {
    // The bar fills as the time runs out: with eatTimeDefault 4 and currentTime 1 it shows 0.75.
    // The clamp covers the last step, which can take eatTime below zero, and a zero default shows
    // a full bar instead of dividing by it.
    if (eng::Image* img = hotDogTakeFillImage.get())
        img->fillAmount = eatTimeDefault > 0 ? eng::clamp01(1 - currentTime / eatTimeDefault) : 1;
}

void AItruckEat::MoveNext() {
    currentQueuIndex -= 1;
    if (HotDogQueuManager* q = _hotDogQueuManager.get()) target.reset(q->placeAt(currentQueuIndex));
    // An Idle customer only gets its new number and target; its walk begins with
    // SetParamatersAndGo.
    if (_aItruckEatEvents == AItruckEatEvents::Walkable || _aItruckEatEvents == AItruckEatEvents::Moving) {
        _aItruckEatEvents = AItruckEatEvents::Moving;
        play(gameObject(), "walk");
    }
}

void AItruckEat::reflect(eng::FieldIO& io) {
    io("_aItruckEatEvents", _aItruckEatEvents)("moveSpeed", moveSpeed)("eatTime", eatTime);
    io("hotDogTakeCanvas", hotDogTakeCanvas)("hotDogTakeFillImage", hotDogTakeFillImage);
    if (!io.reading())
        io("currentQueuIndex", currentQueuIndex)("target", target)("eatTimeDefault", eatTimeDefault);
}

}  // namespace mc
