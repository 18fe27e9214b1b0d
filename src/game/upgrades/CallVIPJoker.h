#pragma once
#include "engine/Component.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

namespace mc {

// The VIP call button: shown after its wait, and once pressed every new customer is a VIP for its
// duration, the seconds left on its label. Then it hides and the wait begins again.
class CallVIPJoker : public eng::Component {
    ENG_COMPONENT(CallVIPJoker)
public:
    enum class VIPbuttonEvent { Idle = 0, CountDownForActivation = 1, AvtiveNow = 2 };

    float timerForActivate = 30;
    float ActivateTimer = 10;
    eng::ObjRef ButtonHolder;
    eng::ObjRef BeforeText;
    eng::Ref<eng::Text> AfterText;
    // Shown beside the button on its first showing in the scene only, until the press: what the button does.
    // `firstTipLine` is written on `firstTip` with "{s}" as the seconds the VIPs keep coming. None: no tip.
    eng::Ref<eng::Text> firstTip;
    std::string firstTipLine;
    float firstTipSeconds = 0;  // how long the tip stays up; 0: until the press

    void EnableBuff();
    VIPbuttonEvent state() const { return _viPbuttonEvent; }

    void Start() override;
    void Update() override;
    void reflect(eng::FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
    bool invoke(const std::string& method, const std::vector<float>& args) override;

    // The seconds left as the label shows them: nearest whole number, halves away from zero.
    static std::string secondsLabel(float seconds);

private:
    static void show(eng::Object* o, bool shown);
    static void setVIPalways(bool on);

    float timerForActivateSave = 0;
    float ActivateTimerSave = 0;
    int showings_ = 0;
    float tipLeft_ = 0;
    VIPbuttonEvent _viPbuttonEvent = VIPbuttonEvent::Idle;
};

}  // namespace mc

ENG_ENUM_NAMES(mc::CallVIPJoker::VIPbuttonEvent, "Idle", "CountDownForActivation", "AvtiveNow");
