/*
 * Carries a customer from its set-up to its removal. One of the two SetAIAgent overloads stores
 * the source and paths, starts the walk in, shows the wanted meal and adds the seated or the
 * queued behaviour. AIarrivedDestination and SendAItoFinish then branch on which behaviour
 * reference is set, so SetAIAgent has to come first. Leaving starts the exit path and the payment,
 * and AIfinished destroys the object.
 */
#include "game/customers/AIcontroller.h"

#include "engine/World.h"
#include "game/customers/AImoneyDrop.h"
#include "game/customers/AIpathFollower.h"
#include "game/customers/AItableEat.h"
#include "game/customers/AItruckEat.h"

ENG_ENUM_NAMES(mc::AIcontroller::AIevent, "TableEat", "StandEat");

namespace mc {

ENG_REGISTER_COMPONENT(AIcontroller);

// Defined here because the header only forward-declares the behaviour types.
AItableEat* AIcontroller::tableEat() const { return _aItableEat.get(); }
AItruckEat* AIcontroller::truckEat() const { return _aItruckEat.get(); }

// Only switches the chosen picture on; the others keep the state they had. An index of -1 shows
// none.
void AIcontroller::showPicture(std::vector<eng::ObjRef>& pictures, int index) {
    // Content checks hold the arrays to four pictures; a short one shows nothing rather than failing.
    if (index < 0 || size_t(index) >= pictures.size()) return;
    if (eng::Object* p = pictures[size_t(index)].get()) p->SetActive(true);
}

void AIcontroller::SetAIAgent(eng::Object* enter, eng::Object* exit, AIevent _ievent,
                              ICreatableAI* creatableAI, eng::Object* sandwichPlace,
                              int customerWantsImageIndex) {
    _creatableAI.reset(creatableAI);
    _aIpathFollower.reset(gameObject()->GetComponent<AIpathFollower>());
    enterPath.reset(enter);
    exitPath.reset(exit);
    sandwichPos.reset(sandwichPlace);
    if (AIpathFollower* f = _aIpathFollower.get()) f->SetPathAndMove(enter, true);
    showPicture(CustomerWantsImage, customerWantsImageIndex);
    // The behaviour is added now but gets its meal spot and source only on arrival, in
    // AIarrivedDestination.
    if (_ievent == AIevent::TableEat) _aItableEat.reset(gameObject()->AddComponent<AItableEat>());
}

// The event is ignored: this overload always adds the queued behaviour, and it stores no meal
// spot.
void AIcontroller::SetAIAgent(eng::Object* enter, eng::Object* exit, AIevent, ICreatableAI* creatableAI,
                              int customerWantsImageIndex) {
    _creatableAI.reset(creatableAI);
    _aIpathFollower.reset(gameObject()->GetComponent<AIpathFollower>());
    enterPath.reset(enter);
    exitPath.reset(exit);
    if (AIpathFollower* f = _aIpathFollower.get()) f->SetPathAndMove(enter, true);
    showPicture(CustomerWantsImageStand, customerWantsImageIndex);
    AItruckEat* truck = gameObject()->AddComponent<AItruckEat>();
    _aItruckEat.reset(truck);
    // Unlike the seated behaviour, this one receives the source at once, before the customer has
    // walked in.
    truck->StartAI(creatableAI);
}

void AIcontroller::AIarrivedDestination() {
    if (AItableEat* t = _aItableEat.get()) {
        t->SetParameters(sandwichPos.get(), _creatableAI.get());
        if (eng::Object* c = wantedCanvas.get()) c->SetActive(true);
        if (auto* a = gameObject()->GetComponent<AIanimController>()) a->playAnimWithName("sit", 3);
    } else if (AItruckEat* q = _aItruckEat.get()) {
        q->SetParamatersAndGo();
    }
}

// A queued customer returns early, so only the other branch reports CustomerEatAlready to the
// source. The payment flag is set before StartMoneyDrop in both branches, so that it already holds
// when the drop starts.
void AIcontroller::SendAItoFinish() {
    leaving_ = true;
    if (AIpathFollower* f = _aIpathFollower.get()) f->SetPathAndMove(exitPath.get(), false);
    AImoneyDrop* pay = gameObject()->GetComponent<AImoneyDrop>();
    ICreatableAI* source = _creatableAI.get();
    if (_aItruckEat) {
        if (pay) {
            pay->withoutPlayer = true;
            pay->StartMoneyDrop(pay->moneyAmount(false), true, source);
        }
        return;
    }
    if (pay) {
        // The reference is tested first, so servedByBot is read only when there is a seated
        // behaviour; without one the flag is false.
        pay->withoutPlayer = _aItableEat && _aItableEat->servedByBot;
        pay->StartMoneyDrop(pay->moneyAmount(true), true, source);
    }
    if (source) source->CustomerEatAlready();
}

void AIcontroller::AIfinished() { world()->Destroy(gameObject()); }

void AIcontroller::reflect(eng::FieldIO& io) {
    io("CustomerWantsImage", CustomerWantsImage)("CustomerWantsImageStand", CustomerWantsImageStand);
    io("wantedCanvas", wantedCanvas);
    // Set at run time by SetAIAgent and SendAItoFinish, so these are written out but not read
    // back.
    if (!io.reading()) {
        io("enterPath", enterPath)("exitPath", exitPath)("sandwichPos", sandwichPos);
        io("leaving", leaving_);
    }
}

void AIcontroller::validate(std::vector<std::string>& problems) const {
    // Comparing addresses tells which list is at fault for the message. Three pictures are
    // reported; more than four pass.
    for (auto* list : {&CustomerWantsImage, &CustomerWantsImageStand})
        if (list->size() < size_t(kPictures))
            problems.push_back(
                std::string(list == &CustomerWantsImage ? "CustomerWantsImage" : "CustomerWantsImageStand") +
                " has " + std::to_string(list->size()) +
                " pictures: it needs one per meal (hot dog, hamburger, pizza, fried chicken), 4");
    // The steps above skip a component they cannot find, so without this check a customer lacking
    // one would fail to walk, sit or pay with no message.
    for (const char* needed : {"AIpathFollower", "AIanimController", "AImoneyDrop"}) {
        bool has = false;
        for (auto& c : gameObject()->components()) has = has || std::string(c->typeName()) == needed;
        if (!has) problems.push_back(std::string("a customer needs ") + needed + " on its object");
    }
}

}  // namespace mc
