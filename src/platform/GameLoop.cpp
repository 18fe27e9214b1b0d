/*
 * Turns pointer, key and timing input into zero or more game steps and one drawn frame. frame() is
 * the hub: it passes size, insets and steering to the current world, steps the scene host, then
 * builds the draw list, adds the overlays and renders. The pointer handlers only sort presses
 * between settings card, UI buttons and joystick, leaving state that the next frame() reads. Pause
 * and the open card both stop the steps through holding(). initGraphics() must succeed before a
 * started game is framed, because the builder is used there without a null test.
 */
#include "platform/GameLoop.h"

#include <chrono>
#include <cstdio>

#include "audio/Audio.h"
#include "audio/CuePlayer.h"
#include "engine/Debug.h"
#include "engine/UI.h"
#include "game/money/PlayerMoneyData.h"
#include "game/presentation/AwayEarnings.h"
#include "game/presentation/LoadingScreen.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveLoadSystem.h"
#include "platform/SafeArea.h"
#include "ui/SaveTransfer.h"

namespace mc::platform {

using eng::Vec2;

GameLoop::GameLoop(eng::Content& content) : scenes_(content) {
    // Captures `this`, so the loop must stay at its address while the scene host lives. Before the
    // first frame() a new world gets the default 1280 by 720.
    scenes_.onNewWorld = [this](eng::World& w) { w.setScreenSize(width_, height_); };
    CurrentLevel::follow(scenes_);
    loadSettings();
}

void GameLoop::loadSettings() {
    settings_ = Settings::load();
    // The builder exists only from initGraphics() on, which hands it the flag itself; a reload
    // after that has to pass it on here.
    if (builder_) builder_->setMoveHintDone(settings_.moveHintDone);
    applySettings();
}

GameLoop::~GameLoop() = default;

void GameLoop::applySettings() {
    // An open card silences sounds but not music; only the pause stops both. Switching music on
    // the card is therefore heard at once.
    audio::Audio::setSoundOn(settings_.sound && !holding());
    audio::Audio::setMusicOn(settings_.music && !paused_);
}

void GameLoop::changeSettings(const Settings& s) {
    // act() calls this after every action, changed or not, so this test is what keeps the settings
    // file from being rewritten on each press.
    if (s == settings_) return;
    settings_ = s;
    settings_.save();
    applySettings();
}

void GameLoop::setPaused(bool paused) {
    paused_ = paused;
    if (paused) {
        // A thumb held down when the game stopped must not walk the cook when it goes on.
        pointer_ = -1;
        joy_.release();
    }
    applySettings();
}

void GameLoop::enableSaveTransfer() {
    // Works on a copy of the present options, so the other ones survive.
    SettingsPanel::Options o = panel_.options();
    o.transfer = true;
    panel_.setOptions(o);
}

std::vector<std::uint8_t> GameLoop::exportSave() { return platform::exportSave(); }

bool GameLoop::importSave(const std::vector<std::uint8_t>& bytes, std::string* message) {
    if (!platform::importSave(scenes_, bytes, message)) return false;
    // The scene starts again from the imported save, so a thumb held in the old one must not steer
    // the new. A refused import leaves the hold alone.
    pointer_ = -1;
    joy_.release();
    return true;
}

// Edits a copy of the settings, so that changeSettings() can compare it with the current ones and
// save only a real difference.
void GameLoop::act(SettingsPanel::Action a) {
    using A = SettingsPanel::Action;
    Settings s = settings_;
    switch (a) {
        case A::Open:
            panel_.setOpen(true);
            pointer_ = -1;
            joy_.release();
            break;
        case A::Close:
            panel_.setOpen(false);
            break;
        case A::Music:
            s.music = !s.music;
            break;
        case A::Sound:
            s.sound = !s.sound;
            break;
        case A::Vibration:
            s.vibration = !s.vibration;
            break;
        case A::Pause:
            panel_.setOpen(false);
            setPaused(true);
            break;
        case A::Resume:
            panel_.setOpen(false);
            setPaused(false);
            break;
        case A::Export:
            if (onExportSave) onExportSave();
            break;
        case A::Import:
            if (onImportSave) onImportSave();
            break;
        // Inside changes nothing, yet it differs from None, so pointerDown() still treats the
        // press as taken and the game never sees it.
        case A::Inside:
        case A::None:
            break;
    }
    changeSettings(s);
    // Opening or closing the card changes holding() but no setting. On Open with sound on,
    // changeSettings() returns early, and it is this call that mutes the sounds.
    applySettings();
    panel_.layout(width_, height_, settings_, paused_);
}

bool GameLoop::pressPanel(const std::string& action) {
    panel_.layout(width_, height_, settings_, paused_);
    for (const auto& b : panel_.buttons())
        if (action == SettingsPanel::nameOf(b.action)) {
            // act() lays the panel out again, which may rebuild the list being looped over, so the
            // loop must end right after it.
            act(b.action);
            return true;
        }
    return false;
}

bool GameLoop::initGraphics(std::string* error, bool withFont) {
    if (withFont) loadFont();
    icons_ = render::buildIconAtlas();
    // The builder and the renderer get the addresses of font_ and icons_, which is why a font
    // loaded later needs no new builder.
    builder_ = std::make_unique<render::FrameBuilder>(meshes_, &font_, &icons_);
    builder_->setMoveHintDone(settings_.moveHintDone);
    return gl_.init(&font_, &icons_, error);
}

void GameLoop::loadFont() {
    if (font_.loaded()) return;
    if (!font_.load(render::Font::defaultPath())) {
        eng::Debug::Log("Font not found at " + render::Font::defaultPath() + "; texts are not drawn");
        return;
    }
    // Before initGraphics() the renderer takes the font with the rest.
    if (builder_) gl_.setFont(&font_);
}

bool GameLoop::restoreGraphics(std::string* error) {
    // The old GL objects died with their context, so the renderer must drop its handles before
    // init() makes new ones. Font, icons and builder are kept.
    gl_.forgetContext();
    return gl_.init(&font_, &icons_, error);
}

void GameLoop::start(const std::string& scene) {
    CurrentLevel::start(scenes_, scene);
    // Reached only if the scene opened; after an exception frame() goes on drawing an empty
    // picture.
    started_ = true;
}

bool GameLoop::hitsButton(Vec2 p) {
    if (!scenes_.hasWorld()) return false;
    bool hit = false;
    // A greyed-out button still takes the touch: a finger on a blocked row must not walk the cook.
    scenes_.world().each<eng::Button, eng::UIRect>([&](eng::Button& b, eng::UIRect& r) {
        if (b.gameObject()->activeInHierarchy() && r.contains(p)) hit = true;
    });
    return hit;
}

// The order of the tests matters: the panel comes before holding(), or a paused game could not be
// resumed by touch, and buttons come before the joystick.
void GameLoop::pointerDown(int id, Vec2 p) {
    panel_.layout(width_, height_, settings_, paused_);
    if (SettingsPanel::Action a = panel_.hit(p); a != SettingsPanel::Action::None) {
        act(a);
        return;
    }
    if (holding()) return;
    if (hitsButton(p)) {
        scenes_.world().input().tap(p);
        return;
    }
    // One finger steers at a time. While finger 1 steers, finger 2 can still tap a button above,
    // but elsewhere it is ignored, and its later move and release match no pointer_.
    if (pointer_ >= 0) return;
    pointer_ = id;
    joy_.press(p);
}

void GameLoop::pointerMove(int id, Vec2 p) {
    if (id == pointer_) joy_.move(p);
}

void GameLoop::pointerUp(int id) {
    if (id != pointer_) return;
    pointer_ = -1;
    joy_.release();
}

void GameLoop::pressKey(const std::string& key) {
    if (scenes_.hasWorld()) scenes_.world().input().pressKey(key);
}

void GameLoop::startAutoplay() {
    autoplay_ = std::make_unique<autoplay::Session>(scenes_.content().buildScenes());
    autoplayTime_ = 0;
    // The player plans in fixed steps, as in the runner, whatever the display's rate.
    if (fixedStep_ <= 0) setFixedStep(1.0 / 60.0);
}

void GameLoop::setFixedStep(double seconds) {
    fixedStep_ = seconds;
    owed_ = 0;
}

void GameLoop::frame(float dt, int fbW, int fbH) {
    width_ = std::max(1, fbW);
    height_ = std::max(1, fbH);
    const eng::Vec4 insets = safeInsetsFor(width_, height_, deviceInsets_);
    panel_.setInsets(insets);
    joy_.setScreen(width_, height_);
    realClock_ += dt;
    panel_.update(dt);
    audio::Audio::update(dt);
    if (started_ && scenes_.hasWorld()) {
        eng::World& w = scenes_.world();
        w.setScreenSize(width_, height_);
        w.setSafeInsets(insets);
        Vec2 axes = joy_.active() ? joy_.axes() : keyAxes_;
        // Two keys give (1, 1), of length 1.41, which becomes about (0.71, 0.71), so diagonals are
        // no faster. Shorter vectors keep their length for slow walking.
        if (glm::length(axes) > 1) axes = glm::normalize(axes);
        w.input().setJoystick(axes.x, axes.y);
        const bool hold = holding();
        int steps = hold ? 0 : 1;
        float stepDt = dt;
        // Real time is saved up and spent in whole steps. At 1/60 s, a 0.04 s frame is worth 2.4
        // steps: two run and 0.4 is carried over. A 0.11 s frame is worth 6.6: four run and the
        // rest is dropped, so a slow display cannot pile up debt. While held nothing is saved up,
        // so resuming brings no burst.
        if (fixedStep_ > 0 && !hold) {
            owed_ += double(dt);
            steps = int(owed_ / fixedStep_);
            // Must test the count before it is capped below, or the overflow would never be
            // noticed.
            owed_ = steps > kMaxSteps ? 0 : owed_ - steps * fixedStep_;
            steps = std::min(steps, kMaxSteps);
            stepDt = float(fixedStep_);
        }
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) {
            // A scene change replaces the world; the next step's takes the same input and size.
            eng::World& now = scenes_.world();
            now.setScreenSize(width_, height_);
            now.setSafeInsets(insets);
            now.input().setJoystick(axes.x, axes.y);
            // Runs after the joystick is set, so the built-in player can override it, and before
            // beforeStep, so that hook sees the final input.
            if (autoplay_) autoplay_->beforeFrame(now, autoplayTime_, stepDt);
            if (beforeStep) beforeStep(now);
            scenes_.frame(stepDt);
            // Cues are read after each step, as several may run before one drawing, and from the
            // world fetched anew, as the step may have replaced it.
            cueSounds_.play(scenes_.world(), realClock_);
            builder_->takeCues(scenes_.world());
            if (autoplay_) {
                autoplayTime_ += stepDt;
                try {
                    autoplay_->afterFrame(scenes_.world(), autoplayTime_);
                } catch (const autoplay::InvariantBroken& e) {
                    std::fprintf(stderr, "mealcourt: autoplay stopped: %s\n", e.what());
                    // The remaining steps of this frame find no session and go on with the
                    // player's own axes.
                    autoplay_.reset();
                }
            }
        }
        lastStepMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // A scene change replaces the world; it takes the same input and size.
        scenes_.world().setScreenSize(width_, height_);
        scenes_.world().setSafeInsets(insets);
        scenes_.world().input().setJoystick(axes.x, axes.y);
        // The joystick, banners and panel below are added to this frame, so they have to come
        // after it.
        builder_->build(scenes_.world(), frame_);
        // The second test makes the finished hint save the settings once, not on every frame.
        if (builder_->moveHintDone() && !settings_.moveHintDone) {
            Settings s = settings_;
            s.moveHintDone = true;
            changeSettings(s);
        }
        // The loading overlay covers the whole game, the controls over it included: nothing is to be steered.
        const bool covered = LoadingScreen::shownIn(scenes_.world());
        if (joy_.active() && !covered)
            render::FrameBuilder::addJoystick(frame_, joy_.base(), joy_.knob(), joy_.radius(), 1);
        // A write that failed with no save after it must still raise the notice.
        mc::SaveLoadSystem::poll();
        saveNotice_.update(dt);
        noticeBanner_.update(dt);
        // Needed before buttons() is read below: a press, a pause or a new size may have moved
        // them.
        panel_.layout(width_, height_, settings_, paused_);
        // Under the HUD's row, so a notice never hides the wallet or the gear.
        const float top = belowTopHud(scenes_.world(), panel_.buttons().front().min.y);
        // The second under the first, however many lines the first takes.
        const float next = builder_->addBanner(frame_, saveNotice_.text(), saveNotice_.alpha(), 0, top);
        builder_->addBanner(frame_, noticeBanner_.text(), noticeBanner_.alpha(), 0, next);
        // Under the loading overlay the gear is left out, but an open card or a pause stays
        // visible, so the player can still get out of it.
        if (!covered || panel_.isOpen() || paused_) panel_.draw(*builder_, frame_);
    } else {
        // With no world to build from, the lists are emptied by hand, and the render below still
        // runs.
        frame_.clearLists();
        frame_.width = width_;
        frame_.height = height_;
        frame_.hasCamera = false;
    }
    gl_.render(frame_, width_, height_);
}

}  // namespace mc::platform

namespace mc::platform {

void GameLoop::suspend() {
    if (!started_ || !scenes_.hasWorld()) return;
    // The singletons looked up next belong to the current world. Either may be absent from a
    // scene, hence the null tests.
    scenes_.world().makeCurrent();
    // The court's rate and the time it was left, for the absence to be counted from.
    if (AwayEarnings* away = AwayEarnings::instance.get()) away->leaving();
    if (PlayerMoneyData* wallet = PlayerMoneyData::instance.get()) wallet->OnApplicationPause();
}

// Counterpart of suspend(), but not called as often: the web page suspends at each hiding and
// calls this only after 120 seconds or more away.
void GameLoop::comeBack() {
    if (!started_ || !scenes_.hasWorld()) return;
    scenes_.world().makeCurrent();
    if (AwayEarnings* away = AwayEarnings::instance.get()) away->comeBack();
}

}  // namespace mc::platform
