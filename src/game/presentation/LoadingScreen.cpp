/*
 * Cycles the overlay's text through one, two and three dots, a step each time the timer runs out.
 * The object claims the shared instance in Awake and hides itself in Start; SceneLoad later
 * reaches it through that instance to show it, and hides it again if the change fails.
 */
#include "game/presentation/LoadingScreen.h"

#include "engine/World.h"

namespace mc {

ENG_REGISTER_COMPONENT(LoadingScreen);

eng::Instance<LoadingScreen> LoadingScreen::instance;

void LoadingScreen::Awake() { instance.claim(this); }

void LoadingScreen::Start() {
    gameObject()->SetActive(false);
    setText(kOneDot);
}

void LoadingScreen::setText(const char* t) {
    if (eng::Text* text = LoadingText.get()) text->text = t;
}

void LoadingScreen::Update() {
    if (timer > 0) {
        timer -= eng::Time::deltaTime();
        return;
    }
    // _loading names the text to write next, not the one on screen: after Load2 writes two dots it
    // already holds Load3.
    switch (_loading) {
        case Loading::Load1:
            setText(kOneDot);
            _loading = Loading::Load2;
            break;
        case Loading::Load2:
            setText(kTwoDots);
            _loading = Loading::Load3;
            break;
        case Loading::Load3:
            setText(kThreeDots);
            _loading = Loading::Load1;
            break;
        default:
            eng::throwEnumOutOfRange("Loading", int(_loading));
    }
    timer = kStep;
}

void LoadingScreen::reflect(eng::FieldIO& io) {
    io("LoadingText", LoadingText);
    if (!io.reading()) io("_loading", _loading)("timer", timer);
}

void LoadingScreen::validate(std::vector<std::string>& problems) const {
    if (!LoadingText) problems.push_back("LoadingText names no Text: the overlay's \"Loading\" line");
}

bool LoadingScreen::shownIn(eng::World& w) {
    // Asks the given world rather than the shared instance, so the answer belongs to w; with no
    // overlay there it is false.
    bool shown = false;
    w.each<LoadingScreen>([&](LoadingScreen& o) { shown = shown || o.gameObject()->activeInHierarchy(); });
    return shown;
}

}  // namespace mc
