/*
 * Pays a customer's bill in one of two ways: all at once, as loose objects dropped one unit above
 * the customer, or over time, as stackable bills sent one after another to the customer source
 * that served it. StartMoneyDrop picks the way; the timed one is a coroutine, so it goes on over
 * later frames. The amount comes from SceneData through moneyAmount, and paymentCutShort uses the
 * coroutine's own interval to compare the length of a payment with the walk out.
 */
#include "game/customers/AImoneyDrop.h"

#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/core/SceneRules.h"
#include "game/money/MoneyStackable.h"

namespace mc {

ENG_REGISTER_COMPONENT(AImoneyDrop);
// The amounts live in SceneData.
MC_READS_SCENE_REGISTRY(AImoneyDrop);

int AImoneyDrop::moneyAmount(bool sitting) const {
    SceneData* data = SceneData::instance.get();
    return data ? data->moneyDropAmount(sitting, VIP) : 0;
}

void AImoneyDrop::StartMoneyDrop(int _amount, bool stackable, ICreatableAI* _creatableAI) {
    if (stackable) {
        StartCoroutine(DropMoneyWithDelay(_amount, _creatableAI));
        return;
    }
    eng::Vec3 at = gameObject()->position() + eng::Vec3(0, 1, 0);
    for (int i = 0; i < _amount; ++i) world()->Instantiate(moneyToDrop, at, eng::Quat(1, 0, 0, 0));
}

eng::Routine AImoneyDrop::DropMoneyWithDelay(int amount, ICreatableAI* _creatableAI) {
    // The coroutine outlives the call that started it, so the source is held in a Ref and looked
    // up again after each wait instead of keeping the raw pointer.
    eng::Ref<ICreatableAI> source(_creatableAI);
    for (int i = 0; i < amount; ++i) {
        co_await eng::WaitForSeconds{kBillInterval};
        // A source gone with its table has no pile left to pay onto.
        ICreatableAI* to = source.get();
        if (!to) co_return;
        MoneyStackable* bill = createBill(this, moneyStackable);
        if (!bill) co_return;
        ++billsCreated_;
        if (withoutPlayer)
            if (IAwayMeter* meter = IAwayMeter::instance.get()) meter->paidWithoutPlayer(1);
        bill->StartMove(to);
    }
}

std::optional<std::string> AImoneyDrop::paymentCutShort(const std::vector<eng::Vec3>& path, float speed,
                                                        int amount) {
    if (amount <= 0 || speed <= 0) return std::nullopt;
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    // At 0.05 s a bill, ten bills take 0.5 s. A path of 1 unit at speed 2.5 is walked in 0.4 s and
    // is reported; one of 2 units takes 0.8 s and fits.
    float walk = length / speed, pay = float(amount) * kBillInterval;
    if (walk >= pay) return std::nullopt;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "the exit path (%.2f units) is walked in %.2f s at speed %.2f, before the %.2f s a payment "
                  "of %d bills takes to create: the payment is cut short (make the path at least %.2f long)",
                  length, walk, speed, pay, amount, pay * speed);
    return std::string(buf);
}

void AImoneyDrop::reflect(eng::FieldIO& io) {
    io("moneyToDrop", moneyToDrop)("moneyStackable", moneyStackable)("VIP", VIP);
    if (!io.reading()) io("billsCreated", billsCreated_)("withoutPlayer", withoutPlayer);
}

void AImoneyDrop::validate(std::vector<std::string>& problems) const {
    if (!moneyStackable) problems.push_back("moneyStackable names no template: the customer could not pay");
}

}  // namespace mc
