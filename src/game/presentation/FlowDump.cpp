// The runner's view of the scene flow: which scene of the build this is, the tutorial's stage and arrow,
// whether the loading overlay covers the screen, and the VIP call.
#include "engine/Dump.h"
#include "engine/World.h"
#include "game/customers/AIcreator.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/SceneLoad.h"
#include "game/presentation/Tutorial.h"
#include "game/upgrades/CallVIPJoker.h"

namespace mc {
namespace {

eng::json flowSummary(eng::World& w) {
    eng::json j{{"scene", w.sceneName}, {"buildIndex", w.buildIndex}};
    bool any = false;
    w.each<Tutorial>([&](Tutorial& t) {
        eng::Object* arrow = t.lookingAt();
        j["tutorial"] = {{"stage", t.stage()}, {"arrow", arrow ? eng::json(arrow->path()) : eng::json()}};
        any = true;
    });
    w.each<LoadingScreen>([&](LoadingScreen& l) {
        const eng::Text* text = l.LoadingText.get();
        j["loading"] = {{"shown", l.gameObject()->activeInHierarchy()},
                        {"text", text ? eng::json(text->text) : eng::json()}};
        any = true;
    });
    w.each<SceneLoad>([&](SceneLoad& s) {
        j["sceneChangeStarted"] = s.started();
        any = true;
    });
    w.each<CallVIPJoker>([&](CallVIPJoker& v) {
        j["vipCall"] = {{"state", eng::enumName(v.state())},
                        {"vipAlways", AIcreator::instance.get() && AIcreator::instance->ViPalways()}};
        any = true;
    });
    if (!any) return nullptr;
    return j;
}

}  // namespace

ENG_REGISTER_DUMP_SECTION(flow, flowSummary);

}  // namespace mc
