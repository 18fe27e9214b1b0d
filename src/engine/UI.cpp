/*
 * Works out where UI rectangles lie on the screen, tests points against them, runs the calls bound
 * to a button, and reads or writes the components' fields. World::layoutUI calls UIRect::layout
 * once the pass number has moved on; layout writes the result into the object's position, and
 * screenMin and contains read it back from there, so a hit test sees the last placing. Canvas and
 * parent rectangle come from a cache keyed on the world's hierarchyVersion. Button::press and
 * Button::declinePress talk through one file-wide flag.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cstring>

#include "engine/Debug.h"
#include "engine/Reflect.h"
#include "engine/World.h"

// In all three lists the names stand in the order of the enumerators' values, from 0 up.
ENG_ENUM_NAMES(eng::RenderMode, "ScreenSpace", "WorldSpace");
ENG_ENUM_NAMES(eng::TextAlign, "Left", "Center", "Right");
ENG_ENUM_NAMES(eng::FillMethod, "None", "Horizontal", "Vertical", "Radial");

namespace eng {

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(UIRect);
ENG_REGISTER_COMPONENT(Text);
ENG_REGISTER_COMPONENT(Image);
ENG_REGISTER_COMPONENT(Button);
ENG_REGISTER_COMPONENT(Joystick);

// With the 1080x1920 reference, a 720x1440 screen and a 1440x720 one both give 720 / 1080 = 0.667.
// World-space canvases, and a reference side of zero or less, give 1.
float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    World* w = world();
    // Match the shorter screen side to the shorter reference side: portrait and landscape read alike.
    float screenShort = float(std::min(w->screenWidth(), w->screenHeight()));
    float refShort = std::min(referenceResolution.x, referenceResolution.y);
    return refShort > 0 ? screenShort / refShort : 1.0f;
}

void Canvas::reflect(FieldIO& io) {
    io("renderMode", renderMode)("referenceResolution", referenceResolution, {1, 100000})("sortOrder",
                                                                                          sortOrder);
}

// One version covers both cached pointers, and a null result is kept as well, so a rectangle
// without a canvas does not climb the hierarchy again until the version changes.
void UIRect::findAncestors() const {
    World* w = world();
    if (ancestorsVersion_ == w->hierarchyVersion()) return;
    ancestorsVersion_ = w->hierarchyVersion();
    canvas_ = nullptr;
    for (Object* o = gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) {
            canvas_ = c;
            break;
        }
    // The direct parent alone counts: with a plain object in between, layout() takes the rectangle
    // as outermost and places it against the screen.
    Object* p = gameObject()->parent();
    parentRect_ = p ? p->GetComponent<UIRect>() : nullptr;
}

Canvas* UIRect::canvas() const {
    findAncestors();
    return canvas_;
}

// On a screen canvas the canvas's own scale is divided out, so the scale below it is what counts:
// size 100, factor 0.5, object scale 2 under a canvas of scale 2 gives 100 * 0.5 * 2 / 2 = 50
// pixels. A zero canvas scale divides by 1 instead.
Vec2 UIRect::screenSize() const {
    Canvas* c = canvas();
    float s = c ? c->scaleFactor() : 1.0f;
    Vec3 ls = gameObject()->lossyScale();
    if (c && c->renderMode == RenderMode::WorldSpace) return size * Vec2(ls.x, ls.y);
    Vec3 cs = c ? c->gameObject()->lossyScale() : Vec3(1);
    return size * s * Vec2(ls.x / (cs.x != 0 ? cs.x : 1), ls.y / (cs.y != 0 ? cs.y : 1));
}

namespace {
// A square screen counts as portrait.
bool landscapeScreen(const World* w) { return w && w->screenWidth() > w->screenHeight(); }
}  // namespace

Vec2 UIRect::placedPivot() const {
    return anchored && landscapeLayout && landscapeScreen(world()) ? landscapePivot : pivot;
}

Vec2 UIRect::screenMin() const {
    Vec3 p = gameObject()->position();
    Vec2 sz = screenSize();
    return Vec2(p.x, p.y) - sz * placedPivot();
}

// All four edges count as inside. A rectangle without any canvas is still tested, at scale 1.
bool UIRect::contains(const Vec2& s) const {
    Canvas* c = canvas();
    if (c && c->renderMode == RenderMode::WorldSpace) return false;
    Vec2 mn = screenMin(), sz = screenSize();
    return s.x >= mn.x && s.y >= mn.y && s.x <= mn.x + sz.x && s.y <= mn.y + sz.y;
}

// The 96 bytes are 24 four-byte values after the two pointers. A new field changes this sum and
// must also be filled in layout(), or a change in it goes unnoticed.
static_assert(sizeof(UIRect::LayoutInputs) == 2 * sizeof(void*) + 96,
              "layout inputs are compared as bytes: no padding");

void UIRect::layout() {
    World* w = world();
    if (laidOutPass_ == w->layoutPass()) return;
    // Stamped before any work, so that further children asking in the same pass return at once.
    laidOutPass_ = w->layoutPass();
    Canvas* c = canvas();
    if (!c || c->renderMode == RenderMode::WorldSpace) return;
    float s = c->scaleFactor();
    // Outermost rectangles sit inside the screen's safe area.
    const Vec4 in = w->safeInsets();
    // The insets are x left, y bottom, z right, w top: a width of 1000 with x 40 and z 60 leaves
    // 900 pixels starting at 40. Insets larger than the screen give size 0 rather than a negative
    // one.
    Vec2 pmin(in.x, in.y), psize(std::max(0.0f, float(w->screenWidth()) - in.x - in.z),
                                 std::max(0.0f, float(w->screenHeight()) - in.y - in.w));
    const bool side = landscapeLayout && landscapeScreen(w);
    LayoutInputs k;
    // Fields that stay unset, such as those of a missing parent, must hold the same bytes on each
    // pass for memcmp to find them equal.
    std::memset(&k, 0, sizeof k);
    k.scale = s;
    k.insets = in;
    k.screenW = w->screenWidth();
    k.screenH = w->screenHeight();
    k.side = side;
    k.anchor = side ? landscapeAnchor : anchor;
    k.offset = side ? landscapeOffset : offset;
    // parentRect_ is up to date here because canvas() above has run findAncestors().
    if (UIRect* pr = parentRect_) {
        // The parent moves first, so the transform version taken below already includes its place
        // for this pass.
        if (pr->anchored) pr->layout();
        // What its screenMin and screenSize read.
        k.parent = pr;
        k.parentVersion = pr->gameObject()->transformVersion();
        k.parentSize = pr->size;
        k.parentPivot = pr->pivot;
        k.parentLandscapePivot = pr->landscapePivot;
        k.parentAnchored = pr->anchored;
        k.parentLandscape = pr->landscapeLayout;
        if (Canvas* pc = pr->canvas()) {
            k.parentCanvas = pc;
            k.parentScale = pc->scaleFactor();
            k.parentMode = std::uint32_t(pc->renderMode);
            k.parentCanvasVersion = pc->gameObject()->transformVersion();
        }
    }
    Object* o = gameObject();
    // The object's own version is checked too: if something else moved it, equal inputs are not
    // enough and it is put back.
    if (inputsValid_ && placedValid_ && placedVersion_ == o->transformVersion() &&
        std::memcmp(&k, &inputs_, sizeof k) == 0)
        return;
    inputs_ = k;
    inputsValid_ = true;
    if (UIRect* pr = parentRect_) {
        pmin = pr->screenMin();
        psize = pr->screenSize();
    }
    // Example: a parent from 0 to 1000, anchor 0.5, offset 20 and scale 0.5 give 0 + 500 + 10 =
    // 510. Depth (z) is left as it was.
    Vec2 pos = pmin + psize * k.anchor + k.offset * s;
    Vec3 want(pos, o->position().z);
    // Bitwise: the same point from an unmoved pose would set the same local position again.
    if (placedValid_ && placedVersion_ == o->transformVersion() &&
        std::memcmp(&want, &placed_, sizeof want) == 0)
        return;
    o->setPosition(want);
    placed_ = want;
    // Read after setPosition, so that this move is not taken for someone else's on the next pass.
    placedVersion_ = o->transformVersion();
    placedValid_ = true;
}

void UIRect::reflect(FieldIO& io) {
    io("size", size, {0, 100000})("pivot", pivot)("anchored", anchored)("anchor", anchor)("offset", offset);
    // Only where used, so rectangles without it dump as they did.
    if (io.reading() || landscapeLayout)
        io("landscapeLayout", landscapeLayout)("landscapeAnchor", landscapeAnchor)(
            "landscapePivot", landscapePivot)("landscapeOffset", landscapeOffset);
}

void Text::reflect(FieldIO& io) {
    io("text", text)("fontSize", fontSize, {0, 1000})("color", color)("alignment", alignment)("bold", bold)(
        "outline", outline);
}

void Image::reflect(FieldIO& io) {
    io("color", color)("fillAmount", fillAmount, {0, 1})("fillMethod", fillMethod)("sprite", sprite);
}

namespace {
// Set by declinePress during the bound calls of one press; presses do not nest.
bool pressDeclined = false;
}  // namespace

void Button::declinePress() { pressDeclined = true; }

// A button that is not interactable returns false without counting the press. Calls run in list
// order, and a failed one does not stop the unmarked calls after it.
bool Button::press() {
    if (!interactable) return false;
    ++presses_;
    lastPress_ = Time::time();
    bool ok = true;
    World* w = world();
    pressDeclined = false;
    for (const auto& call : onClick) {
        if (call.onlyIfDone && pressDeclined) continue;
        Object* t = call.target.empty() ? gameObject() : w->find(call.target);
        // The first matching component whose invoke() returns true takes the call; an empty
        // component name tries them all in turn. The pointer goes back to null after each refusal,
        // so null after the loop means nobody answered.
        Component* target = nullptr;
        if (t)
            for (auto& c : t->components())
                if (call.component.empty() || call.component == c->typeName()) {
                    target = c.get();
                    if (target->invoke(call.method, call.args)) break;
                    target = nullptr;
                }
        if (!target) {
            Debug::Log("Button " + gameObject()->path() + ": nothing answers " + call.component + "." +
                       call.method + " at " + call.target);
            // An unanswered call counts as declined too, so later onlyIfDone calls are skipped.
            ok = false;
            pressDeclined = true;
        }
    }
    pressDeclined = false;
    return ok;
}

// lastPress_ starts at -100, so at time 0 a button not yet pressed reads 100 seconds and does not
// look pressed.
float Button::pressedAgo() const { return Time::time() - lastPress_; }

template <>
struct FieldCodec<ButtonCall> {
    static void read(const json& j, ButtonCall& v, FieldContext* ctx) {
        if (!j.is_object()) throw std::runtime_error("expected {target, component, method, args}");
        // Unknown keys are refused, so a misspelt optional key fails at load instead of being
        // dropped silently.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                it.key() != "args" && it.key() != "onlyIfDone")
                throw std::runtime_error("unknown key \"" + it.key() + "\" in a button call");
        v.target = j.value("target", "");
        v.component = j.value("component", "");
        v.method = j.value("method", "");
        if (v.method.empty()) throw std::runtime_error("a button call needs a method");
        if (j.contains("args")) FieldCodec<std::vector<float>>::read(j["args"], v.args, ctx);
        if (j.contains("onlyIfDone")) FieldCodec<bool>::read(j["onlyIfDone"], v.onlyIfDone, ctx);
        // The target is checked only when there is a context to resolve it in; it is then stored
        // as the path the context gives for the object found.
        if (!v.target.empty() && ctx && !ctx->resolve(v.target))
            throw std::runtime_error("missing reference: no object at \"" + v.target + "\"");
        if (!v.target.empty() && ctx) v.target = ctx->pathOf(ctx->resolve(v.target));
    }
    static json write(const ButtonCall& v, FieldContext*) {
        json j{{"target", v.target}, {"component", v.component}, {"method", v.method}, {"args", v.args}};
        if (v.onlyIfDone) j["onlyIfDone"] = true;
        return j;
    }
};

void Button::reflect(FieldIO& io) {
    io("interactable", interactable)("onClick", onClick);
    // Output only: the count shows in dumps and is not taken from content.
    if (!io.reading()) io("pressCount", presses_);
}

float Joystick::Horizontal() const { return world()->input().horizontal(); }
float Joystick::Vertical() const { return world()->input().vertical(); }
void Joystick::reflect(FieldIO& io) {
    if (!io.reading()) {
        float h = Horizontal(), v = Vertical();
        io("Horizontal", h)("Vertical", v);
    }
}

}  // namespace eng
