#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "ui/Settings.h"

namespace mc::render {
class FrameBuilder;
struct Frame;
}  // namespace mc::render

namespace mc::platform {

// The gear button in the top-left corner and the settings card it opens: the music, sound and
// vibration switches, the pause, and the save's way off the device (export and import on the web, the
// save's folder on the desktop). The same on every front-end: laid out in framebuffer pixels from the
// screen's size, drawn into the frame's screen UI, hit-tested by the game loop before the game sees a
// touch. While the card is open or the game is paused, no touch reaches the game.
class SettingsPanel {
public:
    enum class Action { None, Open, Close, Music, Sound, Vibration, Pause, Resume, Export, Import, Inside };
    struct Button {
        Action action = Action::None;
        std::string label;
        eng::Vec2 min{0}, max{0};
        bool on = false;  // a switch's state
    };
    struct Options {
        bool transfer = false;   // export and import buttons (the web build)
        std::string saveFolder;  // shown on the desktop
    };

    void setOptions(Options o) {
        options_ = std::move(o);
        laidOut_ = false;
    }
    const Options& options() const { return options_; }
    // The screen's safe edges (pixels: left, bottom, right, top); the gear keeps inside them.
    void setInsets(eng::Vec4 insets) {
        laidOut_ = laidOut_ && insets == insets_;
        insets_ = insets;
    }
    // Lays the buttons out for this screen and these settings; call before hit() and draw().
    void layout(int width, int height, const Settings& s, bool paused);
    // What a press at `p` does (Inside: on the card but on no button; None: not the panel's).
    Action hit(eng::Vec2 p) const;
    bool isOpen() const { return open_; }
    void setOpen(bool open) {
        laidOut_ = laidOut_ && open == open_;
        open_ = open;
    }
    const std::vector<Button>& buttons() const { return buttons_; }
    // A line at the card's foot (or over the game when the card is closed) for a few seconds.
    void showMessage(std::string text, float seconds = 5);
    const std::string& message() const { return message_; }
    void update(float realDt);
    void draw(render::FrameBuilder& b, render::Frame& f) const;
    static const char* nameOf(Action a);

private:
    Options options_;
    eng::Vec4 insets_{0};
    bool open_ = false, paused_ = false;
    // What the buttons were laid out for: every frame asks, and mostly nothing has changed.
    bool laidOut_ = false;
    Settings laidFor_;
    int width_ = 0, height_ = 0;
    float unit_ = 16;
    eng::Vec2 cardMin_{0}, cardMax_{0};
    std::vector<Button> buttons_;
    std::string message_;
    float messageLeft_ = 0;
};

}  // namespace mc::platform
