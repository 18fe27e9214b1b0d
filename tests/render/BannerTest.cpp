#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <algorithm>

#include "render/DrawList.h"

namespace {

using namespace mc::render;

// The save notice sits at the top centre, inside the screen at any size, and draws nothing once faded.
TEST(Banner, StaysAtTheTopCentreInsideTheScreen) {
    MeshLibrary meshes;
    Font font;
    font.load(Font::defaultPath());
    FrameBuilder builder(meshes, &font, nullptr);
    const std::string text = "Progress not saved: save.dat cannot be read (permission denied)";
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{360, 640}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Frame f;
        f.width = w;
        f.height = h;
        builder.addBanner(f, text, 1);
        ASSERT_EQ(f.texts.size(), 1u);
        const TextRun& t = f.texts[0];
        EXPECT_EQ(t.text, text);
        EXPECT_GE(t.min.x, 0);
        EXPECT_LE(t.max.x, float(w));
        EXPECT_LE(t.max.y, float(h));
        // Here y grows upwards, so the lower edge of the text must lie above 0.8 of the height,
        // which is 576 on a 720 screen.
        EXPECT_GT(t.min.y, float(h) * 0.8f) << "near the top";
        // Centred text has edges that sum to the width: 340 and 940 give 1280.
        EXPECT_NEAR(t.min.x + t.max.x, float(w), 1.0f) << "centred";
        EXPECT_FALSE(f.screenUI.empty());

        Frame faded;
        faded.width = w;
        faded.height = h;
        builder.addBanner(faded, text, 0);
        EXPECT_TRUE(faded.texts.empty());
        EXPECT_TRUE(faded.screenUI.empty());
    }
}

// A notice longer than a phone's width (a level that would not open, with its reason) keeps every glyph
// on its backing, and a second banner row sits below the first without touching it.
TEST(Banner, ALongNoticeStaysOnItsBackingAndASecondRowSitsBelow) {
    MeshLibrary meshes;
    Font font;
    font.load(Font::defaultPath());
    FrameBuilder builder(meshes, &font, nullptr);
    const std::string text =
        "Could not open the next level: level-2.json: object \"Main Camera\": unknown component "
        "\"FancyFountain\"";
    struct Box {
        float x0, y0, x1, y1;
    };
    auto boxOf = [](const std::vector<UIVertex>& v, size_t from, size_t to) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i = from; i < to; ++i) {
            b.x0 = std::min(b.x0, v[i].pos.x), b.y0 = std::min(b.y0, v[i].pos.y);
            b.x1 = std::max(b.x1, v[i].pos.x), b.y1 = std::max(b.y1, v[i].pos.y);
        }
        return b;
    };
    for (auto [w, h] : {std::pair{390, 844}, std::pair{360, 780}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Frame f;
        f.width = w;
        f.height = h;
        builder.addBanner(f, text, 1);
        // The backing is the first quad; the glyphs follow it.
        ASSERT_GT(f.screenUI.size(), 6u);
        const Box back = boxOf(f.screenUI, 0, 6);
        const Box glyphs = boxOf(f.screenUI, 6, f.screenUI.size());
        EXPECT_GE(back.x0, 0);
        EXPECT_LE(back.x1, float(w));
        EXPECT_LE(back.y1, float(h));
        EXPECT_GE(glyphs.x0, back.x0);
        EXPECT_LE(glyphs.x1, back.x1);
        EXPECT_GE(glyphs.y0, back.y0);
        EXPECT_LE(glyphs.y1, back.y1);

        Frame two;
        two.width = w;
        two.height = h;
        builder.addBanner(two, "Progress not saved: the disk is full", 1);
        const size_t first = two.screenUI.size();
        builder.addBanner(two, "Could not open the next level", 1, 1);
        const Box top = boxOf(two.screenUI, 0, 6), below = boxOf(two.screenUI, first, first + 6);
        EXPECT_LT(below.y1, top.y0) << "below the first, apart from it";
    }
}

}  // namespace
#endif
