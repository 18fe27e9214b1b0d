/*
 * Queues requests for customers and builds the customers themselves. A source joins through
 * AddMeTolist, and Update calls SendData on the one at the front whenever the shared wait timer
 * has run out. CreateTableAI and CreateTruckQueuAI both go through spawnCustomer, which takes its
 * template from pickRandomAI, and then hand the paths, source and picture index to the new
 * AIcontroller. Seated and queued customers therefore advance the same ordinary-to-VIP count.
 */
#include "game/customers/AIcreator.h"

#include "engine/World.h"
#include "game/customers/AIcontroller.h"
#include "game/customers/SeatData.h"

namespace mc {

ENG_REGISTER_COMPONENT(AIcreator);

eng::Instance<AIcreator> AIcreator::instance;

void AIcreator::Awake() { instance.claim(this); }

void AIcreator::AddMeTolist(ICreatableAI* _creatableAI) { AIcreateWaitingList.emplace_back(_creatableAI); }

void AIcreator::Update() { createAIforTable(); }

void AIcreator::createAIforTable() {
    if (AIcreateWaitingList.empty()) return;
    // The timer runs only while somebody waits, so time left from the last turn survives an empty
    // list. The frame that brings it to zero or below still returns; the request is served on the
    // next call.
    if (tableAIcreateWaitTime > 0) {
        tableAIcreateWaitTime -= eng::Time::deltaTime();
        return;
    }
    // The size still counts the request about to be served: with 4 waiting the next turn is 0.25 s
    // away, with 1 it is a full second. The check for an empty list above also keeps this from
    // dividing by zero.
    tableAIcreateWaitTime = 1.0f / float(AIcreateWaitingList.size());
    // Taken off the list first: the source may post its next request while it is served.
    eng::Ref<ICreatableAI> first = AIcreateWaitingList.front();
    AIcreateWaitingList.erase(AIcreateWaitingList.begin());
    // A source that no longer exists still uses up its turn.
    if (ICreatableAI* source = first.get()) source->SendData();
}

// The choice is a fixed cycle: with VIPcustomerRatio 3 the counter goes 0, 1, 2, 3 over three
// ordinary customers, then the fourth is a VIP and it restarts. A ratio of 0 makes every customer
// a VIP. Each call moves the cycle on unless VIPalways is set, so don't call this just to look.
const eng::Prefab& AIcreator::pickRandomAI() {
    // Static, so that the reference returned for a missing entry stays valid after the call.
    static const eng::Prefab none;
    auto at = [&](size_t i) -> const eng::Prefab& { return i < allAI.size() ? allAI[i] : none; };
    if (VIPalways) return at(1);
    if (currentVIPratio < VIPcustomerRatio) {
        ++currentVIPratio;
        return at(0);
    }
    currentVIPratio = 0;
    return at(1);
}

eng::Object* AIcreator::spawnCustomer() {
    const eng::Prefab& t = pickRandomAI();
    // Only the first start position is used; without it the customer appears where the spawner
    // stands.
    eng::Object* start = AIstartPos.empty() ? nullptr : AIstartPos[0].get();
    if (!t) {
        world()->programmingError("no customer template",
                                  "AIcreator.allAI needs the ordinary and the VIP customer");
        return nullptr;
    }
    eng::Object* o =
        world()->Instantiate(t, start ? start->position() : gameObject()->position(), eng::Quat(1, 0, 0, 0));
    ++created_;
    return o;
}

void AIcreator::CreateTableAI(eng::Object* enterPath, eng::Object* exitPath, eng::Object* sandwichPlace,
                              ICreatableAI* _creatableAI, SeatData* _seatData, int _MealType) {
    eng::Object* o = spawnCustomer();
    AIcontroller* c = o ? o->GetComponent<AIcontroller>() : nullptr;
    if (!c) return;
    c->SetAIAgent(enterPath, exitPath, AIcontroller::AIevent::TableEat, _creatableAI, sandwichPlace,
                  _MealType);
    if (_seatData) _seatData->currentAI.reset(c);
}

void AIcreator::CreateTruckQueuAI(eng::Object* enterPath, eng::Object* exitPath, ICreatableAI* _creatableAI,
                                  int customerWantsImageIndex) {
    eng::Object* o = spawnCustomer();
    AIcontroller* c = o ? o->GetComponent<AIcontroller>() : nullptr;
    if (!c) return;
    c->SetAIAgent(enterPath, exitPath, AIcontroller::AIevent::StandEat, _creatableAI,
                  customerWantsImageIndex);
}

void AIcreator::reflect(eng::FieldIO& io) {
    io("allAI", allAI)("AIstartPos", AIstartPos)("VIPcustomerRatio", VIPcustomerRatio, {0, 1000000});
    if (!io.reading()) {
        int waiting = int(AIcreateWaitingList.size());
        io("waiting", waiting)("currentVIPratio", currentVIPratio)("tableAIcreateWaitTime",
                                                                   tableAIcreateWaitTime);
        io("VIPalways", VIPalways)("created", created_);
    }
}

namespace {
// The wish pictures a template gives its customer, read from its file so that a short list is found when
// the scene loads, not at the first spawn. -1 when the list may come from a template it is an instance of.
int picturesIn(const eng::Prefab& t, const char* field) {
    const auto& root = *t.desc;
    if (!root.is_object() || !root.contains("components") || !root["components"].is_array()) return -1;
    for (const auto& c : root["components"]) {
        if (!c.is_object() || c.value("type", "") != "AIcontroller") continue;
        if (c.contains(field) && c[field].is_array()) return int(c[field].size());
        // The first AIcontroller entry decides; later ones are not looked at.
        break;
    }
    return root.contains("template") ? -1 : 0;
}
}  // namespace

void AIcreator::validate(std::vector<std::string>& problems) const {
    if (allAI.size() < 2) {
        problems.push_back("allAI needs two customer templates, the ordinary one and the VIP one");
        // The loop below indexes entries 0 and 1 directly, so a shorter list must stop here.
        return;
    }
    for (size_t i = 0; i < 2; ++i) {
        const eng::Prefab& t = allAI[i];
        std::string which = i == 0 ? "allAI[0] (ordinary)" : "allAI[1] (VIP)";
        if (!t) {
            problems.push_back(which + " names no template");
            // picturesIn dereferences the template's description, so an empty entry must not get
            // that far.
            continue;
        }
        for (const char* needed : {"AIcontroller", "AIpathFollower", "AIanimController", "AImoneyDrop"}) {
            bool has = false;
            for (auto& c : t.rootComponents) has = has || c == needed;
            if (!has)
                problems.push_back(which + ": template \"" + t.name + "\" has no " + needed + " on its root");
        }
        for (const char* field : {"CustomerWantsImage", "CustomerWantsImageStand"}) {
            int n = picturesIn(t, field);
            // An unknown count of -1 is passed over, while 0 is reported.
            if (n >= 0 && n < AIcontroller::kPictures)
                problems.push_back(
                    which + ": template \"" + t.name + "\": " + field + " has " + std::to_string(n) +
                    " pictures: it needs one per meal (hot dog, hamburger, pizza, fried chicken), 4");
        }
    }
    if (AIstartPos.empty() || !AIstartPos[0]) problems.push_back("AIstartPos needs the spawn point");
}

}  // namespace mc
