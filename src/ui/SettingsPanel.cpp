/*
 * Lays out, hit-tests and draws the settings card, the gear that opens it and the notice of a
 * paused game. The layout step turns screen size, settings and pause state into a list of buttons
 * with their boxes; hit-testing and drawing both read that list, so what is seen and what is
 * tapped agree, and both need a layout first. A tap comes back as an action for the caller to
 * carry out, since nothing here changes the settings. Positions are in pixels with y growing
 * upwards. A short message with its own countdown is drawn last, over the rest.
 */
#include "ui/SettingsPanel.h"

#include <algorithm>
#include <cmath>

#include "render/DrawList.h"

namespace mc::platform {

using eng::Vec2;
using eng::Vec4;
using render::ShapeId;

namespace {
// The edges count as inside, so two boxes that share an edge both match there and the order of
// testing decides.
bool inside(Vec2 p, Vec2 mn, Vec2 mx) { return p.x >= mn.x && p.y >= mn.y && p.x <= mx.x && p.y <= mx.y; }

const Vec4 kInk(0.13f, 0.11f, 0.16f, 1);       // the card's text
const Vec4 kCard(1.0f, 0.98f, 0.94f, 1);       // the card
const Vec4 kOn(0.27f, 0.72f, 0.33f, 1);        // a switch that is on
const Vec4 kOff(0.62f, 0.6f, 0.64f, 1);        // a switch that is off
const Vec4 kAction(0.23f, 0.47f, 0.83f, 1);    // a button that does something
const Vec4 kShade(0.05f, 0.05f, 0.1f, 0.55f);  // over the game while the card is up
}  // namespace

// The switch has no default, so a compiler can warn when a new action lacks a name; None leaves it
// for the return below.
const char* SettingsPanel::nameOf(Action a) {
    switch (a) {
        case Action::Open: return "open";
        case Action::Close: return "close";
        case Action::Music: return "music";
        case Action::Sound: return "sound";
        case Action::Vibration: return "vibration";
        case Action::Pause: return "pause";
        case Action::Resume: return "resume";
        case Action::Export: return "export";
        case Action::Import: return "import";
        case Action::Inside: return "inside";
        case Action::None: break;
    }
    return "none";
}

void SettingsPanel::layout(int w, int h, const Settings& s, bool paused) {
    // Called again with nothing changed, this keeps the old boxes. The open state, the insets and
    // the options are not compared here, so a change to one of them needs laidOut_ cleared before
    // it shows.
    if (laidOut_ && w == width_ && h == height_ && paused == paused_ && s == laidFor_) return;
    laidOut_ = true;
    laidFor_ = s;
    width_ = w;
    height_ = h;
    paused_ = paused;
    buttons_.clear();
    const float shorter = float(std::max(1, std::min(w, h)));
    // Text a thumb can hit and an eye can read on a phone, not a giant in a big window.
    unit_ = std::clamp(0.042f * shorter, 14.0f, 30.0f);
    const float u = unit_;
    // The gear stays in the corner whatever is open: a second tap closes what it opened.
    const float g = std::clamp(0.1f * shorter, 40.0f, 72.0f), margin = 0.25f * g;
    const float gearLeft = insets_.x + margin, gearTop = float(h) - insets_.w - margin;
    Button gear{open_ ? Action::Close : Action::Open, "Settings", Vec2(gearLeft, gearTop - g),
                Vec2(gearLeft + g, gearTop)};
    // The gear has to be the first button: draw knows it by that place, and a tap is tested
    // against it before anything else.
    buttons_.push_back(gear);
    if (!open_) {
        if (paused_) {
            // A paused game says so, and the whole screen resumes it.
            buttons_.push_back({Action::Resume, "Tap to resume", Vec2(0), Vec2(float(w), gearTop - g)});
        }
        return;
    }
    const float cw = std::min(0.9f * float(w), 20.0f * u), row = 2.6f * u, gap = 0.5f * u;
    // Five rows are always there: three switches, pause and close. The count must match the calls
    // of next() below, or the card's height no longer fits its rows. At 1280x720 the unit is 30, a
    // row with its gap takes 93, and five rows make a card 96 + 465 + 48 = 609 high.
    int rows = 5 + (options_.transfer ? 1 : 0) + (options_.saveFolder.empty() ? 0 : 1);
    const float ch = 3.2f * u + float(rows) * (row + gap) + 1.6f * u;
    cardMin_ = Vec2(0.5f * (float(w) - cw), std::max(0.0f, 0.5f * (float(h) - ch)));
    cardMax_ = cardMin_ + Vec2(cw, ch);
    const float left = cardMin_.x + u, right = cardMax_.x - u;
    float y = cardMax_.y - 3.2f * u;
    // Hands out the next row's box from the top down and moves y below it, so the order of the
    // calls is the order on the card.
    auto next = [&] {
        Vec2 mn(left, y - row), mx(right, y);
        y -= row + gap;
        return std::pair{mn, mx};
    };
    auto toggle = [&](Action a, const char* label, bool on) {
        auto [mn, mx] = next();
        buttons_.push_back({a, label, mn, mx, on});
    };
    toggle(Action::Music, "Music", s.music);
    toggle(Action::Sound, "Sound", s.sound);
    toggle(Action::Vibration, "Vibration", s.vibration);
    {
        auto [mn, mx] = next();
        buttons_.push_back({paused_ ? Action::Resume : Action::Pause, paused_ ? "Resume" : "Pause", mn, mx});
    }
    if (options_.transfer) {
        auto [mn, mx] = next();
        // The two buttons share one row, each stopping a quarter unit short of the middle, which
        // leaves half a unit between them.
        float mid = 0.5f * (mn.x + mx.x);
        buttons_.push_back({Action::Export, "Export save", mn, Vec2(mid - 0.25f * u, mx.y)});
        buttons_.push_back({Action::Import, "Import save", Vec2(mid + 0.25f * u, mn.y), mx});
    }
    if (!options_.saveFolder.empty()) {
        auto [mn, mx] = next();
        buttons_.push_back({Action::Inside, "Save folder: " + options_.saveFolder, mn, mx});
    }
    {
        auto [mn, mx] = next();
        buttons_.push_back({Action::Close, "Close", mn, mx});
    }
}

SettingsPanel::Action SettingsPanel::hit(Vec2 p) const {
    for (const Button& b : buttons_)
        if (b.action != Action::Inside && inside(p, b.min, b.max)) return b.action;
    // With the card open, a tap that met no button is swallowed on the card and closes it anywhere
    // else. With it closed, None is the answer for a tap that met nothing.
    if (open_) return inside(p, cardMin_, cardMax_) ? Action::Inside : Action::Close;
    return Action::None;
}

// Replaces whatever message is showing, along with its time. With seconds at zero or below, update
// does not count down and the text stays until another call replaces it.
void SettingsPanel::showMessage(std::string text, float seconds) {
    message_ = std::move(text);
    messageLeft_ = seconds;
}

void SettingsPanel::update(float dt) {
    if (messageLeft_ <= 0) return;
    messageLeft_ -= dt;
    if (messageLeft_ <= 0) message_.clear();
}

void SettingsPanel::draw(render::FrameBuilder& b, render::Frame& f) const {
    const float u = unit_;
    auto& ui = f.screenUI;
    using render::FrameBuilder;
    // The order of the quads matters from here on: shade, card shadow, card, then the buttons,
    // each laid over the one before.
    if (open_ || paused_) FrameBuilder::quad(ui, Vec2(0), Vec2(float(width_), float(height_)), kShade, ShapeId::Rect);
    if (open_) {
        FrameBuilder::quad(ui, cardMin_ + Vec2(0, -0.25f * u), cardMax_ + Vec2(0, -0.25f * u), Vec4(0, 0, 0, 0.3f),
                           ShapeId::Rounded, 1.0f * u);
        FrameBuilder::quad(ui, cardMin_, cardMax_, kCard, ShapeId::Rounded, 1.0f * u);
        b.addScreenText(f, "Settings", 1.3f * u, Vec2(cardMin_.x, cardMax_.y - 2.6f * u),
                        Vec2(cardMax_.x, cardMax_.y - 0.4f * u), 1, kInk);
    }
    for (const Button& bt : buttons_) {
        const Vec2 mn = bt.min, mx = bt.max, c = 0.5f * (mn + mx), size = mx - mn;
        switch (bt.action) {
            case Action::Open:
            case Action::Close:
                // The Close button at the card's foot has the same action as the gear of an open
                // card, so the gear is told apart by its address as the first element; the loop
                // must go on binding by reference for this.
                if (&bt == &buttons_.front()) {
                    // The gear: a toothed wheel on a dark chip that reads over any floor.
                    const float r = 0.5f * size.x;
                    FrameBuilder::quad(ui, mn, mx, Vec4(0.1f, 0.1f, 0.14f, 0.72f), ShapeId::Rounded, 0.3f * size.x);
                    const Vec4 white(1, 1, 1, 0.95f);
                    // Eight teeth, 45 degrees apart, are centred on the rim of the wheel drawn
                    // next, so their outer halves stick out past it.
                    for (int k = 0; k < 8; ++k) {
                        float a = float(k) * 3.14159265f / 4;
                        Vec2 t = c + 0.5f * r * Vec2(std::cos(a), std::sin(a));
                        FrameBuilder::quad(ui, t - Vec2(0.13f * r), t + Vec2(0.13f * r), white, ShapeId::Rounded, 0.04f * r);
                    }
                    FrameBuilder::quad(ui, c - Vec2(0.5f * r), c + Vec2(0.5f * r), white, ShapeId::Circle);
                    FrameBuilder::quad(ui, c - Vec2(0.2f * r), c + Vec2(0.2f * r), Vec4(0.1f, 0.1f, 0.14f, 1), ShapeId::Circle);
                    continue;
                }
                break;
            default:
                break;
        }
        // While the card is closed, this button's box is the large tap area, so the notice gets a
        // centred box of its own. With the card open, Resume is an ordinary row and is drawn
        // below.
        if (bt.action == Action::Resume && !open_) {
            // The paused card in the middle of the screen.
            const float w = std::min(0.8f * float(width_), 14.0f * u), h = 5.4f * u;
            Vec2 cmn(0.5f * (float(width_) - w), 0.5f * (float(height_) - h)), cmx = cmn + Vec2(w, h);
            FrameBuilder::quad(ui, cmn, cmx, kCard, ShapeId::Rounded, 0.8f * u);
            b.addScreenText(f, "Paused", 1.5f * u, Vec2(cmn.x, cmn.y + 2.4f * u), Vec2(cmx.x, cmx.y - 0.4f * u), 1, kInk);
            b.addScreenText(f, "Tap to resume", 0.9f * u, Vec2(cmn.x, cmn.y + 0.5f * u), Vec2(cmx.x, cmn.y + 2.2f * u), 1,
                            Vec4(0.35f, 0.33f, 0.4f, 1));
            continue;
        }
        switch (bt.action) {
            case Action::Music:
            case Action::Sound:
            case Action::Vibration: {
                b.addScreenText(f, bt.label, u, mn, Vec2(mx.x - 5 * u, mx.y), 0, kInk);
                // The switch: a pill with its knob on the side it is set to, and the word on it.
                Vec2 pmn(mx.x - 4.4f * u, c.y - 0.8f * u), pmx(mx.x, c.y + 0.8f * u);
                FrameBuilder::quad(ui, pmn, pmx, bt.on ? kOn : kOff, ShapeId::Rounded, 0.8f * u);
                // The knob's centre sits 0.8 units from the pill's end, which is also the radius
                // of the rounded corners, so it keeps an even rim of 0.18 units around it.
                float kx = bt.on ? pmx.x - 0.8f * u : pmn.x + 0.8f * u;
                FrameBuilder::quad(ui, Vec2(kx - 0.62f * u, c.y - 0.62f * u), Vec2(kx + 0.62f * u, c.y + 0.62f * u),
                                   Vec4(1), ShapeId::Circle);
                // The word gets the 2.8 units of the pill that the knob leaves free: the left part
                // for ON, the right part for OFF.
                Vec2 tmn = bt.on ? pmn : Vec2(pmn.x + 1.6f * u, pmn.y), tmx = bt.on ? Vec2(pmx.x - 1.6f * u, pmx.y) : pmx;
                b.addScreenText(f, bt.on ? "ON" : "OFF", 0.7f * u, tmn, tmx, 1, Vec4(1));
                break;
            }
            case Action::Inside:
                b.addScreenText(f, bt.label, 0.62f * u, mn, mx, 0, Vec4(0.3f, 0.29f, 0.34f, 1));
                break;
            default: {
                Vec4 col = bt.action == Action::Close ? Vec4(0.35f, 0.34f, 0.4f, 1) : kAction;
                // The same shape in a darker tone, set slightly lower, shows as the button's
                // bottom edge.
                FrameBuilder::quad(ui, mn + Vec2(0, -0.15f * u), mx + Vec2(0, -0.15f * u), col * Vec4(0.7f, 0.7f, 0.7f, 1),
                                   ShapeId::Rounded, 0.6f * u);
                FrameBuilder::quad(ui, mn, mx, col, ShapeId::Rounded, 0.6f * u);
                b.addScreenText(f, bt.label, 0.9f * u, mn, mx, 1, Vec4(1));
                break;
            }
        }
    }
    if (!message_.empty()) {
        // Over the card's foot, or at the bottom of the game: dark and bright, for any background.
        const float px = 0.8f * u, tw = b.measureText(message_, px) + 2 * u;
        const float w = std::min(0.94f * float(width_), tw);
        const float y0 = open_ ? cardMin_.y - 2.4f * u : 2.5f * u;
        // The strip is 2 units high and starts 2.4 below the card, but is kept on the screen: with
        // a unit of 30 and the card's foot at 55.5 it would start at -16.5, so it is raised to 6
        // and overlaps the card.
        Vec2 mn(0.5f * (float(width_) - w), std::max(0.2f * u, y0)), mx = mn + Vec2(w, 2 * u);
        FrameBuilder::quad(ui, mn, mx, Vec4(0.08f, 0.07f, 0.1f, 0.92f), ShapeId::Rounded, u);
        b.addScreenText(f, message_, px, mn + Vec2(0.5f * u, 0), mx - Vec2(0.5f * u, 0), 1, Vec4(1, 1, 1, 1));
    }
}

}  // namespace mc::platform
