/*
 * Flies an item between holders in frames of 0.125 s and checks its progress, place, hop and
 * parent, then watches a canvas notice rise and fade. Flight builds the scene and runs one frame
 * before a test calls StartMove; from there step() drives the motion. At speed 2 a frame adds 0.25
 * to the timer, so an undisturbed flight reaches its holder in the fourth frame and is parented in
 * the fifth. The step counts in the tests rest on that.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/player/MoveAbleMeal.h"
#include "game/support/GameFixture.h"

using namespace gametest;
using Ev = mc::MoveAbleMeal::moveEvent;

namespace {

// One item at the origin with a tent-shaped hop of height 1 at the middle of the flight, and holders to fly
// to.
json flightScene(float moveSpeed) {
    // Slopes of 2 and -2 join the curve's keys with straight lines, so the hop is 0.5 at a quarter
    // of the flight, 1 in the middle and 0.5 again at three quarters.
    json s = json::parse(R"({"objects": [
      {"name": "Item", "components": [
        {"type": "MoveAbleMeal", "realHotDog": "Item/Model", "_animationCurve": [[0, 0, 0, 2], [0.5, 1, 2, -2], [1, 0, -2, 0]],
         "upDownPower": 1}],
       "children": [{"name": "Model"}]},
      {"name": "Holder", "position": [4, 0, 0], "rotation": [0, 90, 0]},
      {"name": "Other", "position": [2, 0, 4]},
      {"name": "Container", "components": [{"type": "SupplyBoxContainer", "boxPlaces": ["Holder", "Other"]}]}
    ]})");
    s["objects"][0]["components"][0]["MoveSpeed"] = moveSpeed;
    return s;
}

struct Flight : GameFixture {
    explicit Flight(float moveSpeed = 2) : GameFixture(flightScene(moveSpeed), 0.125f) {
        item_ = get<mc::MoveAbleMeal>("Item");
        step();
    }
    // Held directly: its path changes when it lands on a holder.
    mc::MoveAbleMeal* item() { return item_; }
    mc::MoveAbleMeal* item_;
    eng::Object* itemObject() { return item()->gameObject(); }
    // The hop lifts the Model child while the item itself keeps to the straight path, so it is
    // read as the child's local height.
    float hop() { return itemObject()->find("Model")->localPosition().y; }
};

TEST(MealFlight, ProgressesByMoveSpeedAndEndsInTheFrameAfterReachingTheHolder) {
    Flight f;
    eng::Object* holder = f.find("Holder");
    f.item()->StartMove(holder, Ev::ToPlayer, false, nullptr);
    struct Frame {
        float progress, x, hop;
        bool flying;
    } frames[] = {{0.25f, 1, 0.5f, true},
                  {0.5f, 2, 1, true},
                  {0.75f, 3, 0.5f, true},
                  {1.0f, 4, 0, true},
                  {1.25f, 4, 0, false}};
    int n = 0;
    for (auto fr : frames) {
        f.step();
        SCOPED_TRACE(++n);
        EXPECT_FLOAT_EQ(f.item()->moveTimer(), fr.progress);
        EXPECT_NEAR(f.itemObject()->position().x, fr.x, 1e-5f);
        EXPECT_NEAR(f.hop(), fr.hop, 1e-5f);
        EXPECT_EQ(f.item()->isMoving(), fr.flying);
        // Parented only when the flight has ended, not when progress reaches exactly 1.
        EXPECT_EQ(f.itemObject()->parent(), fr.flying ? nullptr : holder);
    }
    EXPECT_NEAR(glm::length(f.itemObject()->localPosition()), 0, 1e-5f);
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    // The holder is turned by 90 degrees and the item starts unturned, so a match means the
    // holder's rotation was taken over.
    float turned = glm::abs(glm::dot(f.itemObject()->rotation(), holder->rotation()));
    EXPECT_NEAR(turned, 1, 1e-5f);
    EXPECT_EQ(f.item()->_moveEvent, Ev::ToPlayer);
}

TEST(MealFlight, HomesInOnAWalkingHolderAndTravelsWithItAfterwards) {
    Flight f;
    eng::Object* holder = f.find("Holder");
    f.item()->StartMove(holder, Ev::ToPlayer, false, nullptr);
    for (int i = 0; i < 5; ++i) {
        holder->translate({0, 0, 1});
        f.step();
    }
    EXPECT_EQ(f.itemObject()->parent(), holder);
    EXPECT_NEAR(glm::distance(f.itemObject()->position(), holder->position()), 0, 1e-5f);
    // No frame runs after this move, so the item can follow through its parent alone.
    holder->translate({3, 0, 0});
    EXPECT_NEAR(glm::distance(f.itemObject()->position(), holder->position()), 0, 1e-5f);
}

TEST(MealFlight, ARestartHalfWayStartsFromTheCurrentPointWithAFreshHop) {
    Flight f;
    f.item()->StartMove(f.find("Holder"), Ev::ToCookPlace, false, nullptr);
    f.step(2);  // at (2, 0, 0), top of the hop
    f.item()->StartMove(f.find("Other"), Ev::ToPlayer, false, nullptr);
    EXPECT_FLOAT_EQ(f.item()->moveTimer(), 0);
    // A quarter of the way from (2, 0, 0) to (2, 0, 4) is (2, 0, 1). Starting again from the
    // origin would give x 0.5.
    f.step();
    EXPECT_NEAR(f.itemObject()->position().x, 2, 1e-5f);
    EXPECT_NEAR(f.itemObject()->position().z, 1, 1e-5f);
    EXPECT_NEAR(f.hop(), 0.5f, 1e-5f);
    f.step(4);
    EXPECT_EQ(f.itemObject()->parent(), f.find("Other"));
}

TEST(MealFlight, AZeroedHopStaysZeroForLaterFlights) {
    Flight f;
    f.item()->StartMove(f.find("Other"), Ev::ToPlayer, true, nullptr);
    f.step(2);
    EXPECT_FLOAT_EQ(f.hop(), 0);
    // Three more frames make five, so the first flight has landed before the second begins. The
    // second passes false, yet its middle stays flat, because the first one left upDownPower at 0.
    f.step(3);
    f.item()->StartMove(f.find("Holder"), Ev::ToTable, false, nullptr);
    f.step(2);
    EXPECT_FLOAT_EQ(f.item()->upDownPower, 0);
    EXPECT_FLOAT_EQ(f.hop(), 0);
}

TEST(MealFlight, AFlightToAContainerAppendsTheBoxAtOnce) {
    Flight f;
    auto* c = f.get<mc::SupplyBoxContainer>("Container");
    f.item()->StartMove(f.find("Holder"), Ev::ToSupplyContainer, false, c);
    // No frame has run since StartMove, so the box was appended within that call.
    ASSERT_EQ(c->Boxes.size(), 1u);
    EXPECT_EQ(c->Boxes[0].get(), f.itemObject());
    EXPECT_EQ(c->BoxCount, 0);  // the carrier counts it
}

TEST(MealFlight, AFlightStartsFromUnderItsFormerHolder) {
    Flight f;
    f.item()->StartMove(f.find("Holder"), Ev::ToCookPlace, false, nullptr);
    f.step(5);
    ASSERT_EQ(f.itemObject()->parent(), f.find("Holder"));
    // The parent is cleared at once but the world position is kept, so the item still stands at
    // the old holder's x of 4.
    f.item()->StartMove(f.find("Other"), Ev::ToPlayer, false, nullptr);
    EXPECT_EQ(f.itemObject()->parent(), nullptr);
    EXPECT_NEAR(f.itemObject()->position().x, 4, 1e-5f);
    f.find("Holder")->translate({0, 0, -5});  // the old holder no longer carries it
    EXPECT_NEAR(f.itemObject()->position().z, 0, 1e-5f);
}

// A frame shows the current opacity before lowering it by speed times 0.125: speed 2 gives steps
// of 0.25, speed 0 no fading. The final 0 of the first case stands for the frame in which the
// notice must be gone, so no colour is compared with it.
TEST(HandFullNotice, RisesAndFadesThenGoes) {
    struct Case {
        float speed;
        std::vector<float> alphas;  // opacity drawn in each frame
        bool gone;
    } cases[] = {{2, {1, 0.75f, 0.5f, 0.25f, 0}, true}, {0, {1, 1, 1, 1, 1, 1, 1, 1}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        json scene =
            json::parse(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Notice", "position": [300, 200, 0], "components": [
            {"type": "UIRect"}, {"type": "Image", "color": [1, 0, 0, 1]},
            {"type": "HandFullImageMove", "BG": "Canvas/Notice", "TXT": "Canvas/Notice/Label", "moveSpeed": 80,
             "currentAlpha": 1}],
           "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "color": [1, 1, 1, 1]}]}]}]}]})");
        scene["objects"][0]["children"][0]["components"][2]["currentAlphaGoneSpeed"] = c.speed;
        GameFixture g(scene, 0.125f);
        eng::ObjRef notice(g.find("Canvas/Notice"));
        auto* bg = g.get<eng::Image>("Canvas/Notice");
        auto* txt = g.get<eng::Text>("Canvas/Notice/Label");
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            g.step();
            // The image and the label go with the notice, so bg and txt must not be read once it
            // has been destroyed.
            if (!notice) {
                EXPECT_TRUE(c.gone);
                EXPECT_EQ(i + 1, c.alphas.size()) << "gone early";
                break;
            }
            EXPECT_FLOAT_EQ(bg->color.w, c.alphas[i]);
            EXPECT_FLOAT_EQ(txt->color.w, c.alphas[i]);
            EXPECT_FLOAT_EQ(bg->color.x, 1);  // its own colour is kept
            EXPECT_FLOAT_EQ(notice->position().y, 200 + 10 * float(i + 1));
        }
        EXPECT_EQ(bool(notice), !c.gone);
    }
}

}  // namespace
