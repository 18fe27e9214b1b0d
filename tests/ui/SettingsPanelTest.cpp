/*
 * Tests of the settings card and its gear as plain geometry, with touches given as points to
 * hit(). Options, insets and setOpen() come first; layout() then places the buttons for a screen
 * size, the settings and the paused state, and hit() is asked about that layout. After opening the
 * card the tests lay it out again before asking more. The last test draws into a Frame and reads
 * back its texts.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include "ui/SettingsPanel.h"
#include "render/DrawList.h"

using mc::platform::Settings;
using mc::platform::SettingsPanel;
using A = SettingsPanel::Action;

namespace {
eng::Vec2 centre(const SettingsPanel::Button& b) { return 0.5f * (b.min + b.max); }
// Gives the first button with the action, or null when there is none, which tests also use to show
// that a button is absent. Look it up again after a layout().
const SettingsPanel::Button* find(const SettingsPanel& p, A a) {
    for (auto& b : p.buttons())
        if (b.action == a) return &b;
    return nullptr;
}
}  // namespace

// On a phone held upright, a landscape phone and desktop windows, every part of the card is on screen,
// large enough for a thumb, and no two buttons share a pixel.
TEST(SettingsPanel, FitsEveryScreenWithButtonsApartAndThumbSized) {
    struct Screen {
        int w, h;
    } screens[] = {{780, 1688}, {1688, 780}, {1280, 720}, {640, 360}, {2560, 1440}};
    // Both forms of the card: with transfer on, 8 buttons and no folder text, otherwise 7 and a
    // long folder path.
    for (bool transfer : {false, true})
        for (auto s : screens) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (transfer ? " web" : " desktop"));
            SettingsPanel p;
            p.setOptions({transfer, transfer ? "" : "/home/someone/.local/share/mealcourt"});
            p.setOpen(true);
            p.layout(s.w, s.h, Settings{}, false);
            const auto& bs = p.buttons();
            ASSERT_EQ(bs.size(), transfer ? 8u : 7u);
            for (size_t i = 0; i < bs.size(); ++i) {
                const auto& b = bs[i];
                EXPECT_GE(b.min.x, 0);
                EXPECT_GE(b.min.y, 0);
                EXPECT_LE(b.max.x, float(s.w));
                EXPECT_LE(b.max.y, float(s.h));
                if (b.action != A::Inside) EXPECT_GE(b.max.y - b.min.y, 36.0f) << b.label;
                // Starting at i + 1 takes each pair once. Rectangles are apart when one ends where
                // or before the other begins on either axis, so 10 to 50 beside 50 to 90 passes.
                for (size_t j = i + 1; j < bs.size(); ++j) {
                    const auto& o = bs[j];
                    bool apart = b.max.x <= o.min.x || o.max.x <= b.min.x || b.max.y <= o.min.y || o.max.y <= b.min.y;
                    EXPECT_TRUE(apart) << b.label << " and " << o.label;
                }
                EXPECT_EQ(p.hit(centre(b)), b.action == A::Inside ? A::Inside : b.action) << b.label;
            }
        }
}

// The gear keeps its corner's margin inside the screen's safe edges (a notch, a rounded corner), and a tap
// there still opens the card.
TEST(SettingsPanel, TheGearStandsInsideTheSafeArea) {
    for (eng::Vec4 insets : {eng::Vec4(0), eng::Vec4(90, 60, 0, 120)}) {
        SettingsPanel p;
        p.setInsets(insets);
        p.layout(780, 1688, Settings{}, false);
        const SettingsPanel::Button* gear = find(p, A::Open);
        ASSERT_TRUE(gear);
        // y grows upwards, so insets.w comes off the top. For a gear 80 wide the margin is 20:
        // with the second insets its left edge is at 90 + 20 = 110 and its top at 1688 - 120 - 20
        // = 1548.
        const float margin = 0.25f * (gear->max.x - gear->min.x);
        EXPECT_NEAR(gear->min.x, insets.x + margin, 1e-3f);
        EXPECT_NEAR(gear->max.y, 1688 - insets.w - margin, 1e-3f);
        EXPECT_EQ(p.hit(centre(*gear)), A::Open);
    }
}

TEST(SettingsPanel, TheGearOpensTheCardAndTouchesOutsideItCloseIt) {
    SettingsPanel p;
    p.layout(780, 1688, Settings{}, false);
    ASSERT_EQ(p.buttons().size(), 1u) << "closed: only the gear";
    const auto gear = p.buttons()[0];
    EXPECT_LT(gear.min.x, 100);
    EXPECT_GT(gear.max.y, 1688 - 100) << "in the top-left corner, clear of the wallet on the right";
    EXPECT_EQ(p.hit({400, 800}), A::None) << "the game's own touches pass";
    EXPECT_EQ(p.hit(centre(gear)), A::Open);
    p.setOpen(true);
    Settings s;
    s.sound = false;
    // Laid out again because the toggles take their on state from the settings given here.
    p.layout(780, 1688, s, false);
    EXPECT_EQ(p.hit(centre(p.buttons()[0])), A::Close) << "the gear closes what it opened";
    EXPECT_EQ(p.hit({5, 5}), A::Close) << "a touch beside the card";
    ASSERT_NE(find(p, A::Sound), nullptr);
    EXPECT_FALSE(find(p, A::Sound)->on);
    EXPECT_TRUE(find(p, A::Music)->on);
    EXPECT_NE(find(p, A::Pause), nullptr);
}

// Paused, the whole screen is the resume button, and the card offers Resume in Pause's place.
TEST(SettingsPanel, APausedGameResumesFromAnyTouch) {
    SettingsPanel p;
    p.layout(1280, 720, Settings{}, true);
    EXPECT_EQ(p.hit({640, 360}), A::Resume);
    EXPECT_EQ(p.hit({1270, 10}), A::Resume);
    // The gear still answers for itself while paused, ahead of the resume area around it.
    EXPECT_EQ(p.hit(centre(p.buttons()[0])), A::Open);
    p.setOpen(true);
    p.layout(1280, 720, Settings{}, true);
    EXPECT_EQ(find(p, A::Pause), nullptr);
    EXPECT_NE(find(p, A::Resume), nullptr);
}

TEST(SettingsPanel, DrawsItsLabelsAndAMessage) {
    mc::render::MeshLibrary meshes;
    mc::render::FrameBuilder builder(meshes, nullptr, nullptr);
    SettingsPanel p;
    // Transfer is on so that the export and import labels are drawn.
    p.setOptions({true, ""});
    p.setOpen(true);
    p.showMessage("Save imported", 1);
    p.layout(780, 1688, Settings{}, false);
    mc::render::Frame f;
    f.width = 780;
    f.height = 1688;
    p.draw(builder, f);
    std::vector<std::string> texts;
    for (auto& t : f.texts) texts.push_back(t.text);
    for (const char* want : {"Settings", "Music", "Sound", "Vibration", "Pause", "Export save", "Import save", "ON",
                             "Save imported"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // 1.5 seconds pass against the 1 the message was given.
    p.update(1.5f);
    EXPECT_EQ(p.message(), "") << "a message goes after its time";
}
#endif
