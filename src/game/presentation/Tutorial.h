#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace mc {

class CharacterStackManager;
class MoneyCreateForTutorial;

// Leads a new player through seven stages, one arrow each, turning a pointer towards the current arrow.
// The stage reached is saved at every advance, so a restart resumes there.
class Tutorial : public eng::Component {
    ENG_COMPONENT(Tutorial)
public:
    static constexpr int kStages = 7;
    static constexpr int kFillStage = 4;  // waits for full hands before it can end
    static constexpr int kMoneyStage = 2;
    static constexpr float kReach = 1.5f;
    static constexpr float kFillReach = 2.0f;

    std::vector<eng::ObjRef> arrows;
    eng::ObjRef arrowIndicator;
    eng::Ref<MoneyCreateForTutorial> _moneyCreateForTutorial;

    void SetForCurrentStage(int _id, eng::Object* lookAT = nullptr);
    void NextStage();
    void closeAllArrows();

    int stage() const { return currentStage; }
    eng::Object* lookingAt() const { return currentLookAt.get(); }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

private:
    static void show(const eng::ObjRef& o, bool shown);
    float distanceToTarget() const;

    eng::ObjRef currentLookAt;
    eng::Vec3 targetPoint{0, 0, 0};
    int currentStage = 0;
    eng::Ref<CharacterStackManager> _characterStackManager;
};

}  // namespace mc
