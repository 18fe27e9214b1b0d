#include "game/presentation/AwayEarnings.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Dump.h"
#include "engine/World.h"
#include "game/core/SceneReferences.h"
#include "game/customers/HotDogQueuManager.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/presentation/LevelGoal.h"
#include "game/save/SavedCourt.h"
#include "game/staff/PlayerAIMove.h"

namespace mc {

ENG_REGISTER_COMPONENT(AwayEarnings);

eng::Instance<AwayEarnings> AwayEarnings::instance;

namespace {
std::int64_t awayCollected = 0;

// A clock the game can measure an absence by: a number the court's file can hold.
bool awayClockUsable(double now) { return std::isfinite(now) && now > 0 && now <= SavedCourt::kMaxClock; }
}  // namespace

std::int64_t AwayEarnings::collectedTotal() { return awayCollected; }

std::string AwayEarnings::duration(double seconds) {
    const long long minutes = std::max(1LL, (long long)std::floor(std::max(0.0, seconds) / 60));
    const long long h = minutes / 60, m = minutes % 60;
    if (h == 0) return std::to_string(m) + " min";
    if (m == 0) return std::to_string(h) + " h";
    return std::to_string(h) + " h " + std::to_string(m) + " min";
}

std::string AwayEarnings::cardLine(std::int64_t amount, double seconds) {
    return "Welcome back! Your court earned " + LevelGoal::money(amount) + " while you were away (" +
           duration(seconds) + ")";
}

void AwayEarnings::Awake() {
    instance.claim(this);
    IAwayMeter::instance.claim(this, this);
}

void AwayEarnings::Start() {
    const Court& court = SavedCourt::get();
    renovations_ = court.renovations;
    // What the last session here measured, as it left it (this one's own heartbeats do not feed back).
    startRate_ = court.scene == world()->sceneName ? court.rate : 0;
    if (eng::Object* c = card.get()) c->SetActive(false);
}

bool AwayEarnings::courtWorksAlone() const {
    bool works = false;
    world()->each<PlayerAIMove>([&](PlayerAIMove& bot) { works = works || bot.hired(); });
    world()->each<HotDogQueuManager>(
        [&](HotDogQueuManager& line) { works = works || line.gameObject()->activeInHierarchy(); });
    return works;
}

void AwayEarnings::paidWithoutPlayer(int bills) {
    if (bills > 0) payments_.emplace_back(played_, std::int64_t(bills) * PlayerMoneyData::kImageValue);
}

double AwayEarnings::rate() const {
    // A renovated court is a new one: it has earned nothing yet.
    if (SavedCourt::get().renovations != renovations_ || !courtWorksAlone()) return 0;
    const double window = std::max(1.0, double(rateWindowSeconds));
    double earned = 0;
    for (const auto& [at, dollars] : payments_)
        if (at > played_ - window) earned += double(dollars);
    // Until this scene has run a whole window, the rest of it is what was measured here before.
    const double measured = std::min(played_, window);
    return std::clamp((earned + startRate_ * (window - measured)) / window, 0.0, SavedCourt::kMaxRate);
}

bool AwayEarnings::cardShowing() const {
    const eng::Object* c = card.get();
    return c && c->activeInHierarchy();
}

std::int64_t AwayEarnings::cardAmount() const { return SavedCourt::get().owed; }
double AwayEarnings::cardSeconds() const { return SavedCourt::get().owedSeconds; }

// Another copy of the game on the same data (a second tab) counts nothing and shows nothing: it would
// pay the same absence again.
void AwayEarnings::countAbsence() {
    if (!eng::Application::ownsDataFolder()) return;
    const double now = eng::Application::wallClock();
    if (!awayClockUsable(now)) return;
    const Court& court = SavedCourt::get();
    const double absence = now - court.leftAt;
    std::int64_t reward = 0;
    double seconds = 0;
    // Never played here (no time left), a clock that ran backwards, or a short break: nothing to pay.
    if (court.leftAt > 0 && absence >= 0 && absence >= double(minAbsenceSeconds)) {
        seconds = std::min(absence, double(awayCapSeconds));
        const double pay = rate() * double(awayShare) * seconds * SavedCourt::multiplier();
        reward = std::llround(std::clamp(pay, 0.0, double(SavedCourt::kMaxOwed)));
    }
    const double r = rate();
    const std::string scene = world()->sceneName;
    // Written at once, leftAt moved on with it: a kill before collecting keeps it owed, and the same time
    // is never counted twice.
    SavedCourt::update([&](Court& c) {
        if (reward > 0) {
            c.owed = std::min(c.owed + reward, SavedCourt::kMaxOwed);
            c.owedSeconds = std::min(c.owedSeconds + seconds, SavedCourt::kMaxOwedSeconds);
        }
        c.leftAt = now;
        c.scene = scene;
        c.rate = r;
    });
    lastBeat_ = now;
    lastReward_ = reward;
    if (reward > 0)
        eng::Debug::Log("Away " + std::to_string(std::llround(seconds)) + " s: the court earned " +
                        std::to_string(reward));
}

void AwayEarnings::heartbeat() {
    // Before the start's absence is counted, a write would move its time on unpaid.
    if (!started_ || !eng::Application::ownsDataFolder()) return;
    const double now = eng::Application::wallClock();
    if (!awayClockUsable(now)) return;
    const double r = rate();
    const std::string scene = world()->sceneName;
    SavedCourt::update([&](Court& c) {
        c.leftAt = now;
        c.scene = scene;
        c.rate = r;
    });
    lastBeat_ = now;
}

void AwayEarnings::showCard() {
    eng::Object* c = card.get();
    if (!c) return;
    const std::string line = cardLine(cardAmount(), cardSeconds());
    if (eng::Text* t = cardText.get(); t && t->text != line) t->text = line;
    if (!c->activeSelf()) c->SetActive(true);
}

void AwayEarnings::Update() {
    if (!started_) {
        // In the first frame rather than the start hook: the bots bought earlier are hired by then.
        started_ = true;
        countAbsence();
    }
    played_ += eng::Time::deltaTime();
    const double window = std::max(1.0, double(rateWindowSeconds));
    while (!payments_.empty() && payments_.front().first <= played_ - window) payments_.pop_front();
    const double now = eng::Application::wallClock();
    // Frames that stopped for a while (the page hidden, the device asleep) were an absence: counted here
    // if the page's comeBack has not counted it first, never as a beat that would move its time on unpaid.
    const double gap = now - lastBeat_;
    if (gap >= std::max(double(minAbsenceSeconds), 3.0 * double(heartbeatSeconds)))
        countAbsence();
    else if (gap >= double(heartbeatSeconds) || now < lastBeat_)
        heartbeat();
    // Also an amount a killed session left uncollected.
    if (cardAmount() > 0 && eng::Application::ownsDataFolder()) showCard();
}

void AwayEarnings::comeBack() {
    if (!started_) return;  // the first frame counts it
    countAbsence();
    if (cardAmount() > 0 && eng::Application::ownsDataFolder()) showCard();
}

void AwayEarnings::leaving() { heartbeat(); }

void AwayEarnings::Collect() {
    eng::Object* c = card.get();
    if (c) c->SetActive(false);
    if (!eng::Application::ownsDataFolder()) return;
    const std::int64_t owed = SavedCourt::get().owed;
    if (owed <= 0) return;
    // The court's change rides with the wallet's save, in the same writer job: a kill leaves both old (the
    // card shows again) or both new, never the money twice or not at all.
    SavedCourt::change([](Court& court) {
        court.owed = 0;
        court.owedSeconds = 0;
    });
    PlayerMoneyData::credit(owed);
    awayCollected += owed;
    eng::Debug::Log("Collected " + std::to_string(owed) + " earned away");
    flyBills(owed);
}

// For the eye only: the money is in the wallet already.
void AwayEarnings::flyBills(std::int64_t amount) {
    SceneReferences* refs = SceneReferences::instance.get();
    eng::Object* canvas = refs ? refs->moneyMoveCanvas.get() : nullptr;
    const eng::Object* c = card.get();
    const eng::UIRect* rect = c ? c->GetComponent<eng::UIRect>() : nullptr;
    if (!canvas || !refs->moneyMoveImage || !rect) return;
    const eng::Vec2 middle = rect->screenMin() + 0.5f * rect->screenSize();
    const std::int64_t each = std::max<std::int64_t>(1, PlayerMoneyData::imageValue());
    const int n = int(std::clamp<std::int64_t>(amount / each, 1, kMaxFlyingBills));
    for (int i = 0; i < n; ++i) {
        eng::Object* image = world()->Instantiate(refs->moneyMoveImage, canvas);
        const float spread = 36.0f * (float(i) - float(n - 1) / 2);
        image->setPosition(
            eng::Vec3(middle.x + spread, middle.y - 12.0f * float(i % 3), image->position().z));
        if (MoneyMoveOnScreen* m = image->GetComponent<MoneyMoveOnScreen>()) m->takeCredit();
    }
}

void AwayEarnings::OnApplicationQuit() { heartbeat(); }

// A scene change ends the world without a quit hook.
void AwayEarnings::OnDestroy() { heartbeat(); }

void AwayEarnings::reflect(eng::FieldIO& io) {
    io("awayShare", awayShare, {0, 1})("awayCapSeconds", awayCapSeconds, {0, 1e6});
    io("minAbsenceSeconds", minAbsenceSeconds, {0, 1e6})("rateWindowSeconds", rateWindowSeconds, {1, 86400});
    io("heartbeatSeconds", heartbeatSeconds, {0.1, 3600});
    io("card", card)("cardText", cardText);
    if (io.reading()) return;
    const Court& court = SavedCourt::get();
    float r = float(rate()), stored = float(startRate_), played = float(played_);
    float owedSeconds = float(court.owedSeconds), collected = float(awayCollected);
    int owed = int(court.owed), payments = int(payments_.size()), last = int(lastReward_);
    io("rate", r)("storedRate", stored)("played", played)("payments", payments);
    io("owed", owed)("owedSeconds", owedSeconds)("lastReward", last)("collectedTotal", collected);
}

void AwayEarnings::validate(std::vector<std::string>& problems) const {
    if (card && !cardText) problems.push_back("cardText names no Text: the card would not say what it pays");
}

bool AwayEarnings::invoke(const std::string& method, const std::vector<float>&) {
    if (method != "Collect") return false;
    Collect();
    return true;
}

}  // namespace mc
