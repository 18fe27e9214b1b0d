#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CuePlayer.h"
#include "autoplay/Session.h"
#include "engine/Content.h"
#include "engine/Notices.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "ui/FloatingJoystick.h"
#include "ui/Settings.h"
#include "ui/SettingsPanel.h"
#include "render/DrawList.h"
#include "platform/GLRenderer.h"

namespace mc::platform {

// The one per-frame callback that the desktop and the web front-ends share: input in, one frame of the
// scene host, one frame drawn.
class GameLoop {
public:
    explicit GameLoop(eng::Content& content);
    ~GameLoop();
    // Loads the font and icons and prepares GL; needs a current GL context. Without `withFont` the font
    // waits for loadFont(), and the frames before it draw no text (the page's first frame comes sooner).
    bool initGraphics(std::string* error, bool withFont = true);
    void loadFont();
    // After a lost GL context comes back: rebuild every GL resource.
    bool restoreGraphics(std::string* error);
    // The scene to start with (empty: the player's level, the first of the build for a new player). Each
    // scene of the build that becomes current is remembered as the player's level. Throws eng::ContentError.
    void start(const std::string& scene);

    // One frame with the real frame time in seconds, drawn into a framebuffer of this size.
    void frame(float dt, int fbWidth, int fbHeight);
    // From now on the game steps by exactly `seconds` as the real time passes, as a replay steps it: none,
    // one or several steps a drawn frame (at most kMaxSteps; a slower display slows the game). 0: one step
    // of the real time a frame.
    void setFixedStep(double seconds);
    static constexpr int kMaxSteps = 4;
    // Called right before each step with the world that takes it, its input as the step will see it.
    std::function<void(eng::World&)> beforeStep;
    // The built-in player takes the joystick, as a demo; its checks run every step and a broken one ends
    // the demo with a line on standard error, the game going on under the player's hands.
    void startAutoplay();
    bool autoplaying() const { return autoplay_ != nullptr; }

    // Pointer input in framebuffer pixels, bottom-left origin. A press on a UI button is a tap;
    // anywhere else it starts the floating joystick.
    void pointerDown(int id, eng::Vec2 p);
    void pointerMove(int id, eng::Vec2 p);
    void pointerUp(int id);
    void setKeyAxes(float h, float v) { keyAxes_ = {h, v}; }
    // The edges the device keeps (the web page's env(safe-area-inset-*)), in framebuffer pixels: left,
    // bottom, right, top. The HUD keeps inside them and a margin (platform/SafeArea.h).
    void setDeviceInsets(eng::Vec4 insets) { deviceInsets_ = insets; }
    void pressKey(const std::string& key);
    // The page or app is hidden: the platform may end it there without another frame.
    void suspend();
    // The page is shown again after a while hidden: the court's absence is counted, and the welcome card
    // shows what it earned.
    void comeBack();

    // The player's settings, read at construction from the data folder. Changing one saves the file and
    // applies it (sound and music at once; vibration on the next pulse, through vibrationOn()).
    const Settings& settings() const { return settings_; }
    // Reads the settings file again (the web build's data folder is ready only after start-up).
    void loadSettings();
    void changeSettings(const Settings& s);
    bool vibrationOn() const { return settings_.vibration; }
    // The player's pause: the game's time stands still (no steps), the music rests, the screen says so.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The settings card holds the game too while it is open.
    bool holding() const { return paused_ || panel_.isOpen(); }
    SettingsPanel& panel() { return panel_; }
    // What the card's export and import buttons do; without them the card has neither.
    std::function<void()> onExportSave, onImportSave;
    void enableSaveTransfer();
    // The bundle of the save file as the disk holds it (once every save so far is written) with the side
    // files that go with it; empty if there is no save.
    std::vector<std::uint8_t> exportSave();
    // Takes a bundle or a save file's bytes as the player's progress: refused whole with the reason, and
    // nothing changed, unless every part is good. On success the file is replaced and the scene starts
    // again from it.
    bool importSave(const std::vector<std::uint8_t>& bytes, std::string* message);
    // A tap on the card or the gear as a button press, by its action name ("music", "pause", ...).
    bool pressPanel(const std::string& action);

    eng::SceneManager& scenes() { return scenes_; }
    render::GLRenderer& renderer() { return gl_; }
    const render::Frame& lastFrame() const { return frame_; }
    // Wall milliseconds the last frame spent in the game (the scene's step, a scene change's slice or swap),
    // drawing apart.
    double lastStepMs() const { return lastStepMs_; }
    bool started() const { return started_; }

private:
    void act(SettingsPanel::Action a);
    void applySettings();
    double lastStepMs_ = 0;
    Settings settings_;
    SettingsPanel panel_;
    bool paused_ = false;
    double realClock_ = 0;
    audio::CuePlayer cueSounds_;
    double fixedStep_ = 0, owed_ = 0;
    std::unique_ptr<autoplay::Session> autoplay_;
    double autoplayTime_ = 0;
    bool hitsButton(eng::Vec2 p);
    eng::SceneManager scenes_;
    render::MeshLibrary meshes_;
    render::Font font_;
    render::IconAtlas icons_;
    std::unique_ptr<render::FrameBuilder> builder_;
    render::GLRenderer gl_;
    render::Frame frame_;
    FloatingJoystick joy_;
    eng::SaveNotice saveNotice_;
    eng::NoticeBanner noticeBanner_;
    int pointer_ = -1;
    eng::Vec2 keyAxes_{0};
    eng::Vec4 deviceInsets_{0};
    int width_ = 1280, height_ = 720;
    bool started_ = false;
};

}  // namespace mc::platform
