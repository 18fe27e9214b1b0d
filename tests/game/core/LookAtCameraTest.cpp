/*
 * Drives two equal walker-and-widget pairs in one world, one widget turned by the component and
 * one by hand, and compares their local rotations byte for byte after each frame. A table of moves
 * disturbs the camera, the walker or the widget ahead of a frame. FacingScene::step() then lets
 * the component run, copies the resulting local poses to the twin and turns it with a plain
 * lookAt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/Camera.h"
#include "engine/World.h"
#include "game/core/LookAtCamera.h"

namespace {

// A widget over a walker, turned by LookAtCamera, beside a twin turned by Object::lookAt as the widget was
// before it kept its last turn: after every frame both hold the very same local rotation.
struct FacingScene {
    eng::World world;
    eng::Object* cam;
    eng::Object* walker;
    eng::Object* widget;
    eng::Object* twinWalker;
    eng::Object* twin;
    bool faceView;
    explicit FacingScene(bool faceView) : faceView(faceView) {
        world.rethrowExceptions = true;
        cam = world.createObject("Camera");
        cam->AddComponent<eng::Camera>();
        cam->setPosition({0.3f, 9.7f, -11.1f});
        cam->setEulerAngles({41, 3, 0});
        walker = world.createObject("Walker");
        walker->setPosition({2.25f, 0, 3.5f});
        widget = world.createObject("Bar", walker);
        widget->setLocalPosition({0, 2.1f, 0});
        widget->AddComponent<mc::LookAtCamera>()->faceView = faceView;
        twinWalker = world.createObject("TwinWalker");
        twin = world.createObject("TwinBar", twinWalker);
        twin->setLocalPosition({0, 2.1f, 0});
    }
    void step() {
        // The world steps first, so the twin is turned from the same camera, walker and widget
        // poses the component has just seen.
        world.step(1.0f / 60.0f);
        // The twin's parent keeps the walker's pose exactly.
        twinWalker->setLocalPosition(walker->localPosition());
        twinWalker->setLocalRotation(walker->localRotation());
        twinWalker->setLocalScale(walker->localScale());
        twin->setLocalPosition(widget->localPosition());
        // Facing the view, the target lies one unit back along the camera's forward axis from the
        // twin, so the turn depends on the camera's rotation and not on where the widget stands.
        if (faceView)
            twin->lookAt(twin->position() - cam->forward(), eng::kUp);
        else
            twin->lookAt(cam->position(), eng::kUp);
    }
};

TEST(LookAtCamera, TurnsBitForBitAsLookAtDidThroughEveryKindOfMove) {
    struct Move {
        const char* what;
        std::function<void(FacingScene&, int)> apply;
    } moves[] = {
        {"nothing", [](FacingScene&, int) {}},
        {"the camera pans",
         [](FacingScene& s, int i) {
             s.cam->translate({0.013f * float(i), 0, 0.007f});
         }},
        {"the camera turns",
         [](FacingScene& s, int i) {
             s.cam->setEulerAngles({41, 3 + 0.37f * float(i), 0});
         }},
        {"the walker walks",
         [](FacingScene& s, int i) {
             s.walker->translate({0.031f, 0, 0.017f * float(i % 3)});
         }},
        {"the walker turns",
         [](FacingScene& s, int i) {
             s.walker->setEulerAngles({0, 11.0f * float(i), 0});
         }},
        {"the walker turns back and forth",
         [](FacingScene& s, int i) {
             s.walker->setEulerAngles({0, i % 2 ? 30.0f : 0.0f, 0});
         }},
        {"the widget is turned by code",
         [](FacingScene& s, int i) {
             // Nothing but the widget's own rotation changes here, so a turn kept from the last
             // frame has to be applied again although camera and walker stand still.
             s.widget->setLocalRotation(eng::eulerToQuat({0, 5.0f * float(i), 0}));
         }},
        {"the widget moves on the walker",
         [](FacingScene& s, int i) {
             s.widget->setLocalPosition({0, 2.1f + 0.01f * float(i % 4), 0});
         }},
        {"the widget is detached",
         [](FacingScene& s, int i) {
             // Frames 0 to 2 run under the parents and 3 to 11 without; both widgets are detached
             // together so their local rotations stay comparable.
             if (i == 3) {
                 s.widget->setParent(nullptr);
                 s.twin->setParent(nullptr);
             }
         }},
    };
    for (bool faceView : {true, false})
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(m.what) + (faceView ? ", facing the view" : ", facing the camera"));
            FacingScene s(faceView);
            for (int i = 0; i < 12; ++i) {
                m.apply(s, i);
                s.step();
                eng::Quat a = s.widget->localRotation(), b = s.twin->localRotation();
                // Comparing bytes allows no tolerance and even tells 0.0 from -0.0, which == on
                // floats would not.
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << i;
            }
        }
}

}  // namespace
