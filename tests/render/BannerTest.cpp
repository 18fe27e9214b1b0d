/*
 * Checks that the banner FrameBuilder adds to a frame stays within the screen at three sizes, sits
 * centred near the top, and emits neither text nor shapes at zero opacity.
 */
#include <gtest/gtest.h>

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

}  // namespace
