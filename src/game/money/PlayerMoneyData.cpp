/*
 * Holds the scene's copy of the balance and keeps it, the text on screen and the save record in
 * step. Start loads the copy from the record; after that, income passes through setTotalMoney and
 * purchases through spend, and both clamp, show, write the record and save. Images still in flight
 * are paid in on quit, on pause and when the component is destroyed. The dump section at the end
 * only reads this state.
 */
#include "game/money/PlayerMoneyData.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/Dump.h"
#include "engine/World.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"

namespace mc {

ENG_REGISTER_COMPONENT(PlayerMoneyData);

eng::Instance<PlayerMoneyData> PlayerMoneyData::instance;

std::int32_t PlayerMoneyData::saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v < lo ? lo : (v > hi ? hi : v));
}

std::int64_t PlayerMoneyData::imageValue() {
    return std::llround(double(kImageValue) * SavedCourt::multiplier());
}

void PlayerMoneyData::Awake() { instance.claim(this); }

void PlayerMoneyData::Start() {
    // Set directly and not through setTotalMoney, so the loaded balance neither counts as earned
    // here nor causes a save.
    _totalMoney = SaveLoadSystem::current().TotalMoney;
    show();
}

void PlayerMoneyData::Update() {
    if (world()->input().GetKeyDown("C")) IncreaseMoney();
}

void PlayerMoneyData::setTotalMoney(std::int64_t v) {
    const std::int32_t before = _totalMoney;
    _totalMoney = saturate(v);
    // Counts what the wallet really gained after clamping: adding 1000 to 2,147,483,000 earns only
    // 647. A drop in the balance leaves earned_ alone.
    if (_totalMoney > before) earned_ += std::int64_t(_totalMoney) - before;
    show();
    SaveLoadSystem::held().TotalMoney = _totalMoney;
    SaveLoadSystem::Save();
}

// Does not go through setTotalMoney, because that would save before alsoWrite has changed the
// record.
void PlayerMoneyData::spend(std::int64_t price, const std::function<void(SaveLoadSystem&)>& alsoWrite) {
    _totalMoney = saturate(std::int64_t(_totalMoney) - price);
    show();
    SaveLoadSystem& record = SaveLoadSystem::held();
    record.TotalMoney = _totalMoney;
    if (alsoWrite) alsoWrite(record);
    SaveLoadSystem::Save();
}

std::string PlayerMoneyData::compactAmount(std::int64_t v) {
    const bool negative = v < 0;
    // Negating the lowest int64 would overflow, so one is added before the negation and given back
    // in unsigned arithmetic.
    const std::uint64_t m = negative ? std::uint64_t(-(v + 1)) + 1 : std::uint64_t(v);
    std::string out;
    if (m <= 99999) {
        out = std::to_string(m);
    } else {
        static const struct {
            std::uint64_t unit;
            char suffix;
        } kUnits[] = {{1000000000000ull, 'T'}, {1000000000, 'B'}, {1000000, 'M'}, {1000, 'K'}};
        for (const auto& u : kUnits) {
            if (m < u.unit) continue;
            // Whole division cuts instead of rounding: 261,432 gives 2614 tenths of a thousand,
            // shown as 261.4K, and 999,999 stays 999.9K. 100,000 gives 1000 tenths, shown as 100K.
            const std::uint64_t tenths = m / (u.unit / 10);
            out = std::to_string(tenths / 10);
            if (tenths % 10) out += "." + std::to_string(tenths % 10);
            out += u.suffix;
            break;
        }
    }
    return negative ? "-" + out : out;
}

void PlayerMoneyData::show() {
    if (eng::Text* t = totalMoney.get())
        t->text = compactText ? compactAmount(_totalMoney) : std::to_string(_totalMoney);
}

void PlayerMoneyData::creditFlyingImages() {
    std::int64_t owed = 0;
    world()->each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& image) {
        if (image.takeCredit()) owed += imageValue();
    });
    // The sum is paid in one go, and with nothing owed the save is skipped.
    if (owed > 0) addMoney(owed);
}

void PlayerMoneyData::credit(std::int64_t amount) {
    if (PlayerMoneyData* wallet = instance.get()) {
        wallet->addMoney(amount);
        return;
    }
    SaveLoadSystem& record = SaveLoadSystem::current();
    record.TotalMoney = saturate(std::int64_t(record.TotalMoney) + amount);
    SaveLoadSystem::Save();
}

void PlayerMoneyData::OnApplicationQuit() {
    creditFlyingImages();
    SaveLoadSystem::held();  // Save wants a record
    SaveLoadSystem::Save();
}

void PlayerMoneyData::OnApplicationPause() { OnApplicationQuit(); }

// A scene change ends the world without a quit hook.
void PlayerMoneyData::OnDestroy() { creditFlyingImages(); }

void PlayerMoneyData::reflect(eng::FieldIO& io) {
    io("totalMoney", totalMoney);
    // Always read, but written out only when it is on.
    if (io.reading() || compactText) io("compactText", compactText);
    if (!io.reading()) io("TotalMoney", _totalMoney);
}

namespace {
// The money of a run at a glance: what the wallet holds and what is on its way to it (each image and
// each bill on a pile is worth one image's value once collected).
eng::json moneySummary(eng::World& w) {
    PlayerMoneyData* wallet = w.findObjectOfType<PlayerMoneyData>();
    size_t images = 0, bills = 0, piles = 0;
    // A credited image is already in the balance, so counting it here would show its money twice.
    w.each<MoneyMoveOnScreen>([&](MoneyMoveOnScreen& m) { images += m.credited() ? 0 : 1; });
    w.each<MoneyCollectPlaces>([&](MoneyCollectPlaces& p) {
        ++piles;
        for (auto& b : p.currentFillPlaces) bills += b ? 1 : 0;
        bills += size_t(p.countedBills());
    });
    // The section is null only when there is no wallet, pile or uncredited image; bills need no
    // test, as they are counted through piles.
    if (!wallet && piles == 0 && images == 0) return nullptr;
    eng::json j;
    j["wallet"] = wallet ? eng::json(wallet->TotalMoney()) : eng::json(nullptr);
    j["imagesInFlight"] = images;
    j["billsOnPiles"] = bills;
    j["moneyInFlight"] = std::int64_t(images + bills) * PlayerMoneyData::imageValue();
    return j;
}
}  // namespace

ENG_REGISTER_DUMP_SECTION(money, moneySummary);

bool PlayerMoneyData::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "IncreaseMoney") return false;
    IncreaseMoney();
    return true;
}

}  // namespace mc
