#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Instance.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

class SaveLoadSystem;

// The wallet: mirrors the save record's balance for the scene, shows it, and saves at every change.
class PlayerMoneyData : public eng::Component {
    ENG_COMPONENT(PlayerMoneyData)
public:
    static eng::Instance<PlayerMoneyData> instance;
    // What one money image is worth when it reaches the wallet, before the court's renovations.
    static constexpr int kImageValue = 20;
    // What one is worth now: kImageValue times the renovation multiplier (whole dollars at +50 % a step).
    static std::int64_t imageValue();

    eng::Ref<eng::Text> totalMoney;
    // The levels' choice: beyond five digits the text takes the genre's short form (261.4K, 1.2M, 2.1B) so
    // any balance fits the wallet; off, it shows every digit.
    bool compactText = false;

    // The balance as the text shows it: whole up to 99,999, then cut (never rounded up) to one decimal of
    // thousands, millions or billions, a ".0" left out.
    static std::string compactAmount(std::int64_t v);

    std::int32_t TotalMoney() const { return _totalMoney; }
    // Money that came into the wallet since this scene started (payments in never count against it).
    std::int64_t earnedHere() const { return earned_; }
    // Writes the balance, the text and the record, and saves, also when nothing changed. Saturates at the
    // int32 range: a balance that wrapped would turn a rich player's wallet negative.
    void setTotalMoney(std::int64_t v);
    void addMoney(std::int64_t delta) { setTotalMoney(std::int64_t(_totalMoney) + delta); }
    void IncreaseMoney() { addMoney(1000); }
    // A purchase: takes `price` and lets `alsoWrite` change the record (a level), then saves both at once,
    // so a crash between the two cannot keep the money and lose what it bought.
    void spend(std::int64_t price, const std::function<void(SaveLoadSystem&)>& alsoWrite);

    // Credits every money image still on its way (one save for all), so collected money reaches the wallet
    // even when the scene goes away first. Each image counts once.
    void creditFlyingImages();
    // Adds to the scene's wallet, or straight to the record (one save) when there is none.
    static void credit(std::int64_t amount);

    static std::int32_t saturate(std::int64_t v);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    // The app goes to the background, where it may be ended without a word: what is on its way to the
    // wallet is credited now (each image still flies, and counts once), and the record is saved.
    void OnApplicationPause();
    void OnDestroy() override;
    void reflect(eng::FieldIO& io) override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    void show();
    std::int32_t _totalMoney = 0;
    std::int64_t earned_ = 0;
};

}  // namespace mc
