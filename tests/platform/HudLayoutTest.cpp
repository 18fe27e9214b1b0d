// The HUD as a player's screen shows it, taken apart into rectangles: every shown element of every
// screen-space canvas (the wallet with its icon and amount, the VIP call, the joystick's area, and whatever
// else a scene adds), the front-end's gear and the upgrade notices over the cook, at the phone and window
// sizes the game is tried at and for the wallet's smallest, longest-whole and largest balances. No two may
// overlap, no text may spill out of its rectangle, and inside an element a text never runs into an image
// that is not its backing; the front-end's banners stand under them. Full-screen overlays and panels (the
// shops, the loading cover, cards) are drawn over the HUD on purpose and are left out, as are images placed
// over a world point (money flying to the wallet, the hand-full notice), which belong to the court.
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/money/PlayerMoneyData.h"
#include "game/upgrades/CallVIPJoker.h"
#include "game/upgrades/PlayerUpgradeController.h"
#include "platform/SafeArea.h"
#include "ui/SettingsPanel.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "support/SceneFixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;

struct Box {
    std::string name;
    Vec2 min{0}, max{0};
    // A shared edge, or a pixel of anti-aliasing, is no overlap.
    bool overlaps(const Box& o) const {
        constexpr float e = 1.0f;
        return min.x + e < o.max.x && o.min.x + e < max.x && min.y + e < o.max.y && o.min.y + e < max.y;
    }
    bool contains(const Box& o) const {
        constexpr float e = 1.0f;
        return o.min.x >= min.x - e && o.min.y >= min.y - e && o.max.x <= max.x + e && o.max.y <= max.y + e;
    }
    void add(const Box& o) {
        min = glm::min(min, o.min);
        max = glm::max(max, o.max);
    }
    float area() const { return std::max(0.0f, max.x - min.x) * std::max(0.0f, max.y - min.y); }
};

std::string describe(const Box& b) {
    std::ostringstream s;
    s << b.name << " [" << b.min.x << ", " << b.min.y << " .. " << b.max.x << ", " << b.max.y << "]";
    return s.str();
}

std::string pathOf(const eng::Object* o) {
    std::string p = o->name;
    for (const eng::Object* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
    return p;
}

// Reads the screen as the renderer draws it (render/DrawList.cpp): a text's pixel size follows its
// rectangle's scale, and it is centred, or set to a side, in its rectangle on one line.
struct Reader {
    const mc::render::Font& font;
    int width, height;

    Box rectOf(const eng::Object* o, const eng::UIRect& r) const {
        const Vec2 mn = r.screenMin();
        return {pathOf(o), mn, mn + r.screenSize()};
    }

    Box textOf(const eng::Object* o, const eng::UIRect& r, const eng::Text& t) const {
        Box rect = rectOf(o, r);
        const float px = t.fontSize * (r.size.y > 0 ? r.screenSize().y / r.size.y : 1.0f);
        const float tw = font.measure(t.text, px), th = font.lineHeight(px) * 0.8f;
        const float cx = 0.5f * (rect.min.x + rect.max.x), cy = 0.5f * (rect.min.y + rect.max.y);
        float x0 = cx - 0.5f * tw;
        if (t.alignment == eng::TextAlign::Left) x0 = rect.min.x;
        if (t.alignment == eng::TextAlign::Right) x0 = rect.max.x - tw;
        return {pathOf(o) + " \"" + t.text + "\"", Vec2(x0, cy - 0.5f * th), Vec2(x0 + tw, cy + 0.5f * th)};
    }

    // One element of a screen canvas: everything it shows, and what is wrong inside it.
    bool element(eng::Object* el, Box& out, std::vector<std::string>& problems) const {
        auto* r = el->GetComponent<eng::UIRect>();
        if (!r || !r->anchored || !el->activeInHierarchy()) return false;
        out = rectOf(el, *r);
        // Overlays and panels cover the HUD on purpose.
        if (out.area() >= 0.2f * float(width) * float(height)) return false;
        std::vector<Box> images, texts;
        walk(el, images, texts, problems);
        for (const Box& b : images) out.add(b);
        for (const Box& t : texts) {
            out.add(t);
            for (const Box& i : images)
                if (t.overlaps(i) && !i.contains(t))
                    problems.push_back("the text " + describe(t) + " runs into " + describe(i));
        }
        return true;
    }

    void walk(eng::Object* o, std::vector<Box>& images, std::vector<Box>& texts,
              std::vector<std::string>& problems) const {
        if (!o->activeSelf()) return;
        if (auto* r = o->GetComponent<eng::UIRect>()) {
            auto* img = o->GetComponent<eng::Image>();
            if (img && img->enabled() && img->color.w > 0.01f) images.push_back(rectOf(o, *r));
            auto* t = o->GetComponent<eng::Text>();
            if (t && t->enabled() && !t->text.empty()) {
                Box drawn = textOf(o, *r, *t);
                if (!rectOf(o, *r).contains(drawn))
                    problems.push_back("the text " + describe(drawn) + " spills out of its rectangle " +
                                       describe(rectOf(o, *r)));
                texts.push_back(drawn);
            }
        }
        for (int i = 0; i < o->childCount(); ++i) walk(o->child(i), images, texts, problems);
    }

    // A world-space notice as the camera shows it.
    bool projected(eng::World& w, eng::Object* o, Box& out) const {
        auto* r = o->GetComponent<eng::UIRect>();
        eng::Camera* cam = w.mainCamera();
        if (!r || !cam || !o->activeInHierarchy()) return false;
        const eng::Mat4 m = o->localToWorld();
        const Vec2 lo = -r->pivot * r->size, hi = lo + r->size;
        out = {pathOf(o), Vec2(1e9f), Vec2(-1e9f)};
        for (int k = 0; k < 4; ++k) {
            const Vec3 p =
                cam->WorldToScreenPoint(Vec3(m * eng::Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, 0, 1)));
            out.add({"", Vec2(p), Vec2(p)});
        }
        return true;
    }
};

std::vector<Box> hud(eng::World& w, const Reader& read, const mc::platform::SettingsPanel& panel,
                     std::vector<std::string>& problems) {
    std::vector<Box> out;
    for (const auto& b : panel.buttons())
        if (b.action == mc::platform::SettingsPanel::Action::Open) out.push_back({"the gear", b.min, b.max});
    w.each<eng::Canvas>([&](eng::Canvas& c) {
        eng::Object* o = c.gameObject();
        if (c.renderMode != eng::RenderMode::ScreenSpace || !o->activeInHierarchy()) return;
        for (eng::Object* p = o->parent(); p; p = p->parent())
            if (p->GetComponent<eng::Canvas>()) return;
        for (int i = 0; i < o->childCount(); ++i) {
            Box b;
            if (read.element(o->child(i), b, problems)) out.push_back(b);
        }
    });
    if (mc::PlayerUpgradeController* notices = mc::PlayerUpgradeController::instance.get())
        if (eng::Object* canvas = notices->upgradeInstantiateCanvas.get())
            for (int i = 0; i < canvas->childCount(); ++i) {
                Box b;
                if (read.projected(w, canvas->child(i), b)) out.push_back(b);
            }
    return out;
}

void expectApart(const std::vector<Box>& boxes, const std::vector<std::string>& problems,
                 const std::string& when) {
    for (const std::string& p : problems) ADD_FAILURE() << when << ": " << p;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].overlaps(boxes[j]))
                << when << ": " << describe(boxes[i]) << " overlaps " << describe(boxes[j]);
}

struct Size {
    int w, h;
};
const Size kSizes[] = {{390, 844}, {360, 780}, {412, 915}, {768, 1024}, {1280, 720}};
const int kBalances[] = {0, 99999, 2147483647};

void checkLevel(const std::string& scene) {
    mc::render::Font font;
    ASSERT_TRUE(font.load(mc::render::Font::defaultPath()))
        << "no font at " << mc::render::Font::defaultPath();
    mctest::SceneFixture f(scene);
    f.step(2);
    auto* wallet = mc::PlayerMoneyData::instance.get();
    auto* notices = mc::PlayerUpgradeController::instance.get();
    ASSERT_TRUE(wallet && notices);
    // The VIP call as it shows once its wait is over.
    f.world().each<mc::CallVIPJoker>([](mc::CallVIPJoker& vip) { vip.timerForActivate = 0; });
    f.step(2);
    for (const Size& s : kSizes) {
        eng::World& w = f.world();
        const eng::Vec4 insets = mc::platform::safeInsetsFor(s.w, s.h, eng::Vec4(0));
        w.setScreenSize(s.w, s.h);
        w.setSafeInsets(insets);
        mc::platform::SettingsPanel panel;
        panel.setInsets(insets);
        panel.layout(s.w, s.h, mc::platform::Settings{}, false);
        Reader read{font, s.w, s.h};
        for (int balance : kBalances) {
            wallet->setTotalMoney(balance);
            f.step(1);
            std::vector<std::string> problems;
            std::vector<Box> boxes = hud(w, read, panel, problems);
            const std::string when = scene + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                     " with $" + std::to_string(balance);
            expectApart(boxes, problems, when);
            for (const char* must : {"the gear", "MoneyCanvas/Wallet", "VIPCanvas/Button", "UI/Joystick"})
                EXPECT_TRUE(
                    std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.name == must; }))
                    << when << ": the HUD's " << must << " is not among what the check sees";
        }
        {
            // The front-end's banners (a save that failed, a level that would not open) stand under the row.
            mc::render::MeshLibrary meshes;
            mc::render::FrameBuilder builder(meshes, &font, nullptr);
            mc::render::Frame frame;
            frame.width = s.w;
            frame.height = s.h;
            const float top = mc::platform::belowTopHud(w, panel.buttons().front().min.y);
            const float next = builder.addBanner(
                frame, "Progress not saved: save.dat cannot be written (no space left)", 1, 0, top);
            builder.addBanner(frame, "Could not open the next level: level-2.json is damaged", 1, 0, next);
            std::vector<std::string> problems;
            std::vector<Box> boxes = hud(w, read, panel, problems);
            for (const auto& t : frame.texts)
                boxes.push_back({"the banner \"" + t.text + "\"", t.min, t.max});
            expectApart(
                boxes, problems,
                scene + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + " with two banners");
        }
        // Two upgrades bought at once: their notices over the cook, through their whole rise.
        notices->InstantiatePrefabsOnPlayer(0);
        notices->InstantiatePrefabsOnPlayer(1);
        for (int frame = 0; frame < 300; frame += 5) {
            f.step(5);
            std::vector<std::string> problems;
            expectApart(hud(w, read, panel, problems), problems,
                        scene + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + ", " +
                            std::to_string(frame + 5) + " frames after two notices");
        }
    }
}

TEST(HudLayout, NoElementOfTheFirstLevelOverlapsAnotherAtAnySizeOrBalance) { checkLevel("level-1"); }
TEST(HudLayout, NoElementOfTheSecondLevelOverlapsAnotherAtAnySizeOrBalance) { checkLevel("level-2"); }

}  // namespace
#endif
