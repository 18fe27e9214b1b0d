// The VIP call button: its wait, the press, the seconds left, and the spawner's VIP flag.
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/customers/AIcreator.h"
#include "game/customers/AImoneyDrop.h"
#include "game/upgrades/CallVIPJoker.h"
#include "game/support/CourtScene.h"

using namespace gametest;
using mc::CallVIPJoker;
using Ev = CallVIPJoker::VIPbuttonEvent;

namespace {

constexpr float kDt = 0.125f;  // exact in binary: the countdowns land on 0

// A court whose spawner never picks a VIP on its own, a four-seat table, and the VIP call on a canvas
// that stays shown, its button below it.
json vipScene(float wait, float duration) {
    // The button and its two texts hang below the object that holds the call, so hiding the button
    // leaves the call itself active to count down. After starts inactive and Before active, the
    // state in which the button is first shown.
    json s = courtScene(1000);
    addTable(s, "Table", 0, 0, 4);
    s["objects"].push_back(
        {{"name", "VIP"},
         {"components",
          {{{"type", "Canvas"}},
           {{"type", "CallVIPJoker"},
            {"timerForActivate", wait},
            {"ActivateTimer", duration},
            {"ButtonHolder", "VIP/Button"},
            {"BeforeText", "VIP/Button/Before"},
            {"AfterText", "VIP/Button/After"}}}},
         {"children",
          {{{"name", "Button"},
            {"components",
             {{{"type", "UIRect"}},
              {{"type", "Button"}, {"onClick", {{{"target", "VIP"}, {"component", "CallVIPJoker"}, {"method", "EnableBuff"}}}}}}},
            {"children",
             {{{"name", "Before"}, {"components", {{{"type", "UIRect"}}}}},
              {{"name", "After"}, {"active", false}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}}}}}}}}}}});
    return s;
}

// One game on the VIP scene. Every getter looks its object up anew, and press() goes straight to
// the button without a frame passing, so a test can check what the press did before any countdown
// runs.
struct Vip {
    GameFixture g;
    Vip(float wait, float duration) : g(vipScene(wait, duration), kDt) {}
    CallVIPJoker* call() { return g.get<CallVIPJoker>("VIP"); }
    bool shown(const char* path) { return g.find(path)->activeSelf(); }
    std::string label() { return g.get<eng::Text>("VIP/Button/After")->text; }
    bool vipAlways() { return g.get<mc::AIcreator>("Registry")->ViPalways(); }
    void press() { g.get<eng::Button>("VIP/Button")->press(); }
};

TEST(VipCall, ShowsAfterItsWaitAndThenWaitsForAPressAsLongAsItTakes) {
    Vip v(1.0f, 2.0f);
    v.g.step(8);
    EXPECT_FALSE(v.shown("VIP/Button"));
    EXPECT_EQ(v.call()->state(), Ev::CountDownForActivation);
    // Counted down to 0 by the eighth frame; the ninth finds it there.
    v.g.step();
    EXPECT_TRUE(v.shown("VIP/Button"));
    EXPECT_TRUE(v.shown("VIP/Button/Before"));
    EXPECT_FALSE(v.shown("VIP/Button/After"));
    EXPECT_EQ(v.call()->state(), Ev::Idle);
    // Two minutes without a press: the two-second duration must not start to run until the button
    // is pressed.
    v.g.run(120);
    EXPECT_TRUE(v.shown("VIP/Button"));
    EXPECT_EQ(v.call()->state(), Ev::Idle);
    EXPECT_FALSE(v.vipAlways());
}

TEST(VipCall, APressCountsTheSecondsDownRoundedAndASecondPressAddsNone) {
    Vip v(0.5f, 10.0f);
    // A wait of 0.5 s is four frames down to 0, and the fifth finds it there and shows the button.
    v.g.step(5);
    ASSERT_EQ(v.call()->state(), Ev::Idle);
    std::vector<int> frames;  // per activation, the frames it lasted
    // Two rounds on the same object show that the duration is restored after use and that the
    // texts are switched back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        v.press();
        EXPECT_EQ(v.call()->state(), Ev::AvtiveNow);
        EXPECT_FALSE(v.shown("VIP/Button/Before"));
        EXPECT_TRUE(v.shown("VIP/Button/After"));
        EXPECT_TRUE(v.vipAlways());
        std::vector<std::string> labels;
        int n = 0;
        // The limit on n ends the loop if the effect never does. A label is kept only while the
        // effect is still on, so the frame that ends it adds none: 81 frames leave 80 labels.
        while (v.call()->state() == Ev::AvtiveNow && n < 1000) {
            v.g.step();
            ++n;
            // Pressed 2.5 s into the effect. If it restarted the countdown, the round would last
            // 101 frames instead of 81.
            if (n == 20) v.press();  // changes nothing
            if (v.call()->state() == Ev::AvtiveNow) labels.push_back(v.label());
        }
        frames.push_back(n);
        // Stops here if the list is too short, because the checks below index into it from both
        // ends.
        ASSERT_GE(labels.size(), 80u);
        // Label i shows 10 - 0.125 * (i + 1) seconds, rounded.
        EXPECT_EQ(labels.front(), "10");                   // 9.875
        EXPECT_EQ(labels[3], "10") << "9.5 rounds away from zero";
        EXPECT_EQ(labels[4], "9");                         // 9.375
        EXPECT_EQ(labels[labels.size() - 5], "1");         // 0.5
        // The last four stand for 0.375, 0.25, 0.125 and 0, all rounded to 0 while the effect is
        // still on.
        for (size_t i = labels.size() - 4; i < labels.size(); ++i) EXPECT_EQ(labels[i], "0");
        // Then the button goes, the flag with it, and the wait starts again.
        EXPECT_FALSE(v.shown("VIP/Button"));
        EXPECT_FALSE(v.vipAlways());
        EXPECT_EQ(v.call()->state(), Ev::CountDownForActivation);
        // The countdown gets its full duration back when the effect ends, ready for the next
        // press.
        EXPECT_FLOAT_EQ(v.g.fields("VIP", "CallVIPJoker")["ActivateTimer"].get<float>(), 10);
        v.g.step(4);
        EXPECT_FALSE(v.shown("VIP/Button"));
        v.g.step();
        EXPECT_TRUE(v.shown("VIP/Button")) << "shown again a wait after the effect ends";
        EXPECT_TRUE(v.shown("VIP/Button/Before"));
        EXPECT_FALSE(v.shown("VIP/Button/After"));
    }
    EXPECT_EQ(frames[0], 81) << "80 frames of countdown, and the frame that finds it at 0";
    EXPECT_EQ(frames[1], frames[0]) << "every activation lasts the same";
}

TEST(VipCall, CustomersCreatedWhileItIsOnAreVipsAndStaySo) {
    Vip v(0.25f, 3.0f);
    // Returns the number of VIP customers and the number of all customers in the world at this
    // moment.
    auto vips = [&] {
        int n = 0, all = 0;
        v.g.world().each<mc::AImoneyDrop>([&](mc::AImoneyDrop& d) {
            ++all;
            n += d.VIP ? 1 : 0;
        });
        return std::pair{n, all};
    };
    // Two frames count the 0.25 s wait down and the third shows the button.
    v.g.step(3);
    ASSERT_EQ(v.call()->state(), Ev::Idle);
    auto [before, made] = vips();
    EXPECT_EQ(before, 0);
    v.press();
    // The effect takes 25 frames: 24 to count 3 s down and one to find it at 0. This runs 26, so
    // the flag is already off, but the next wait, due to end on frame 28, is still running.
    v.g.run(3.25f);
    ASSERT_EQ(v.call()->state(), Ev::CountDownForActivation);
    auto [during, after] = vips();
    // No VIP existed before the press, so the VIPs now must equal the growth in customers. The
    // subtraction holds only as long as no customer leaves the world during the run.
    EXPECT_EQ(during, after - made) << "every customer created meanwhile";
    EXPECT_GT(during, 0);
    EXPECT_FALSE(v.vipAlways());
    EXPECT_EQ(vips().first, during) << "the flag's end leaves them VIPs";
}

// Each case spoils one field of a scene that otherwise loads, so the message can only come from
// that field. They cover a missing holder, a holder that would hide the call along with the
// button, and a label object that has a UIRect but no Text.
TEST(VipCall, ContentItCannotRunOnIsRefused) {
    struct Case {
        const char* field;
        json value;
        const char* message;
    } cases[] = {
        {"ButtonHolder", nullptr, "ButtonHolder names no object"},
        {"ButtonHolder", "VIP", "ButtonHolder \"VIP\" holds the VIP call itself"},
        {"AfterText", "VIP/Button/Before", "\"VIP/Button/Before\" has no Text"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        json s = vipScene(1, 1);
        component(s, "VIP", "CallVIPJoker")[c.field] = c.value;
        // Searches for a part of the message, which leaves the loader free to put more text around
        // it.
        std::string why = refusal(s);
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
}

}  // namespace
