#pragma once
#include "engine/Component.h"

namespace eng {

enum class RenderMode { ScreenSpace = 0, WorldSpace = 1 };

// A UI canvas. Screen-space canvases place their elements in screen pixels (bottom-left origin);
// `scaleFactor` follows the screen so that layouts authored at the reference size read well on a phone.
class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};
    int sortOrder = 0;
    float scaleFactor() const;
    void reflect(FieldIO& io) override;
};

// A rectangle of UI. With `anchored` the layout places it every frame at anchor (fractions of the parent
// rectangle, or of the screen) plus offset (reference pixels); otherwise its position is its
// transform's, in screen pixels — for elements placed over a world point.
class UIRect : public Component {
    ENG_COMPONENT(UIRect)
public:
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    // Looked at when the world's structure changes (a component added, an object moved or destroyed):
    // set it as the rectangle is made, not later on its own.
    bool anchored = false;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    // On a screen wider than tall, anchored at these instead (a panel at the side rather than the foot).
    bool landscapeLayout = false;
    Vec2 landscapeAnchor{0.5f, 0.5f};
    Vec2 landscapePivot{0.5f, 0.5f};
    Vec2 landscapeOffset{0, 0};
    // The pivot in use for this screen.
    Vec2 placedPivot() const;
    // Screen-space rectangle (pixels) as laid out this frame.
    Vec2 screenMin() const;
    Vec2 screenSize() const;
    bool contains(const Vec2& screen) const;
    Canvas* canvas() const;
    // Places an anchored rectangle for the world's current layout pass, its anchored parent first; once
    // per pass, however many children ask.
    void layout();
    void reflect(FieldIO& io) override;

private:
    // Found up the hierarchy, kept while the world's structure stays as it was.
    void findAncestors() const;
    std::uint64_t laidOutPass_ = 0;
    mutable std::uint64_t ancestorsVersion_ = 0;
    mutable Canvas* canvas_ = nullptr;
    mutable UIRect* parentRect_ = nullptr;
    // What the last placing set, and the pose it left: placing again to the same point changes nothing.
    Vec3 placed_{0, 0, 0};
    std::uint32_t placedVersion_ = 0;
    bool placedValid_ = false;

public:
    // Everything the place is worked out from, bit for bit (no padding: compared as bytes). While it holds
    // and the pose is the one the last placing left, the rectangle is where it would be put again.
    struct LayoutInputs {
        const UIRect* parent;
        const Canvas* parentCanvas;
        float scale, parentScale;
        Vec4 insets;
        std::int32_t screenW, screenH;
        std::uint32_t side, parentAnchored, parentLandscape, parentMode;
        Vec2 anchor, offset;
        Vec2 parentSize, parentPivot, parentLandscapePivot;
        std::uint32_t parentVersion, parentCanvasVersion;
    };

private:
    LayoutInputs inputs_{};
    bool inputsValid_ = false;
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Text : public Component {
    ENG_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 40;
    Vec4 color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    bool bold = true;
    bool outline = true;
    void reflect(FieldIO& io) override;
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

class Image : public Component {
    ENG_COMPONENT(Image)
public:
    Vec4 color{1, 1, 1, 1};
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    // A named shape or icon the renderer knows: "rect", "rounded", "circle", "ring", "arrow", "icon:<name>".
    std::string sprite = "rounded";
    void reflect(FieldIO& io) override;
};

// A call bound to a button: `method` on the component `component` of the object at `target`.
struct ButtonCall {
    std::string target;
    std::string component;
    std::string method;
    std::vector<float> args;
    // Runs only when no earlier call of the same press declined: a notice after a purchase.
    bool onlyIfDone = false;
};

class Button : public Component {
    ENG_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    // Runs the bound calls; false when a call names something that is not there.
    bool press();
    int pressCount() const { return presses_; }
    float pressedAgo() const;  // seconds since the last press, for the pressed look
    // Called by a bound operation that did nothing (a blocked row, a purchase the wallet cannot pay): the
    // press's later calls marked onlyIfDone are skipped.
    static void declinePress();
    void reflect(FieldIO& io) override;

private:
    int presses_ = 0;
    float lastPress_ = -100;
};

// The on-screen joystick control: axis values in -1..1 from the platform's touch or keyboard input.
class Joystick : public Component {
    ENG_COMPONENT(Joystick)
public:
    float Horizontal() const;
    float Vertical() const;
    void reflect(FieldIO& io) override;
};

}  // namespace eng
