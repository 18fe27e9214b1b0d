/*
 * Checks the pose arithmetic of engine objects, the projection of world points by a camera, and
 * the placing of UI rectangles, against numbers worked out by hand. Each test builds a scene in a
 * fresh world and changes poses, parents or screen size. Poses, parent links and camera
 * projections are read back straight away, while rectangle places, hooks and taps need a world
 * step first. Tests that compare hook order empty the shared recorder log just before the action
 * they examine.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Recorder.h"
#include "engine/UI.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TestWorld;

namespace {

// Bounds the straight-line distance between the points, not each component, so the tolerance
// covers the combined error. A miss is recorded without ending the test, and later checks still
// run.
void expectNear(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_LE(glm::length(a - b), tol)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}
// The inverse of one rotation times the other is the turn that leads from a to b, and its angle is
// returned in degrees. Normalizing first removes rounding drift in the product's length, which
// would distort the angle.
float angleBetween(const eng::Quat& a, const eng::Quat& b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

TEST(Transform, YawTurnsForwardTowardsPlusX) {
    TestWorld t;
    eng::Object* o = t.make("O");
    // Angles are in degrees, ordered pitch, yaw, roll. Unrotated, forward is +z and right is +x,
    // so a yaw of 90 carries forward to +x and right to -z.
    o->setEulerAngles({0, 90, 0});
    expectNear(o->forward(), {1, 0, 0});
    expectNear(o->right(), {0, 0, -1});
    o->setEulerAngles({90, 0, 0});  // pitch down
    expectNear(o->forward(), {0, -1, 0});
}

TEST(Transform, CachedWorldPoseFollowsEveryChangeAboveIt) {
    TestWorld t;
    // A chain, read once so every level has a cached pose, then changed at each level in turn.
    std::vector<eng::Object*> chain{t.make("L0")};
    for (int i = 1; i < 4; ++i) {
        chain.push_back(t.make("L" + std::to_string(i), chain.back()));
        chain.back()->setLocalPosition({1, 0, 0});
    }
    eng::Object* leaf = chain.back();
    expectNear(leaf->position(), {3, 0, 0});
    // Taken after a read, so the cached pose is already up to date and a second read has no reason
    // to change the version.
    std::uint32_t still = leaf->transformVersion();
    expectNear(leaf->position(), {3, 0, 0});
    EXPECT_EQ(leaf->transformVersion(), still) << "nothing moved: no recompute";

    chain[0]->setEulerAngles({0, 90, 0});  // the root turns: +x becomes -z
    expectNear(leaf->position(), {0, 0, -3});
    EXPECT_NE(leaf->transformVersion(), still);
    // Scaling L1 stretches the offsets below it but not its own: L1 stays at z -1, then L2 and L3
    // each add 2 instead of 1, giving -5.
    chain[1]->setLocalScale(eng::Vec3(2));
    expectNear(leaf->position(), {0, 0, -5});
    expectNear(leaf->lossyScale(), eng::Vec3(2));
    expectNear(leaf->inverseTransformPoint({0, 0, -5}), {0, 0, 0});
    // Marked twice before a read: the second mark stops at the already-marked level, the leaf still follows.
    chain[2]->setLocalPosition({0, 0, 0});
    // L1 now sits at (0, 1, 0) and L2 on top of it. The leaf's own offset of 1 is doubled by L1's
    // scale and turned to -z by the root, hence (0, 1, -2).
    chain[1]->setLocalPosition({0, 1, 0});
    expectNear(leaf->position(), {0, 1, -2});
    // Moved under another parent without keeping the world pose: it takes the new parent's.
    eng::Object* other = t.make("Other");
    other->setLocalPosition({10, 0, 0});
    // With false the local offset (1, 0, 0) is kept as it stands and read against the new parent
    // at x 10, giving 11. The old chain's turn and scale no longer apply.
    leaf->setParent(other, false);
    expectNear(leaf->position(), {11, 0, 0});
    // The fourth component of 1 makes the matrix apply its translation; a 0 would transform a
    // direction. It is dropped when the result becomes a three-part vector.
    expectNear(leaf->worldToLocal() * eng::Vec4(11, 0, 0, 1), {0, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    struct Case {
        eng::Vec3 parentPos, parentEuler;
        float parentScale;
        eng::Vec3 childPos, childEuler;
    } cases[] = {
        {{1, 2, 3}, {0, 90, 0}, 2, {5, 0, 0}, {0, 30, 0}},
        {{-4, 0, 7}, {20, 45, 10}, 0.5f, {0, 1, -2}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, 1, {3, 3, 3}, {10, 200, 0}},
    };
    for (const auto& c : cases) {
        TestWorld t;
        eng::Object* parent = t.make("Parent");
        parent->setLocalPosition(c.parentPos);
        parent->setEulerAngles(c.parentEuler);
        parent->setLocalScale(eng::Vec3(c.parentScale));
        eng::Object* child = t.make("Child");
        child->setPosition(c.childPos);
        child->setEulerAngles(c.childEuler);
        eng::Quat rot = child->rotation();

        // Without a second argument the world pose is kept, so the local pose must be recomputed.
        // In the first case the child is (4, -2, -3) from the parent; undoing the yaw of 90 and
        // the scale of 2 gives a local position of (1.5, -1, 2) and a local scale of 0.5.
        child->setParent(parent);
        EXPECT_EQ(child->parent(), parent);
        EXPECT_EQ(parent->child(0), child);
        EXPECT_EQ(t.world.find("Parent/Child"), child);
        expectNear(child->position(), c.childPos);
        EXPECT_LT(angleBetween(child->rotation(), rot), 0.01f);
        expectNear(child->lossyScale(), eng::Vec3(1));
        // It now follows its parent.
        parent->setLocalPosition(parent->localPosition() + eng::Vec3(1, 0, 0));
        // The parent is a root, so its shift is in world units and its own scale does not enlarge
        // it: the child moves by exactly 1.
        expectNear(child->position(), c.childPos + eng::Vec3(1, 0, 0));

        // Detaching folds the parent's turn and scale back into the child's local values, so the
        // local scale returns to 1.
        child->setParent(nullptr);
        expectNear(child->position(), c.childPos + eng::Vec3(1, 0, 0));
        EXPECT_LT(angleBetween(child->rotation(), rot), 0.01f);
        expectNear(child->localScale(), eng::Vec3(1));
        EXPECT_EQ(parent->childCount(), 0);
    }
}

TEST(Transform, ReparentingUnderAHiddenParentDisablesAndRefusesCycles) {
    TestWorld t;
    eng::Object* hidden = t.make("Hidden");
    hidden->SetActive(false);
    Recorder* r = t.rec("R");
    t.step();
    // Drops what R logged while waking and running its first frame, leaving just the effect of the
    // new parent.
    takeLog();
    // The disable hook runs inside this call, because the log is compared without another step.
    r->gameObject()->setParent(hidden);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"R.OnDisable"}));
    eng::Object* a = t.make("A");
    eng::Object* b = t.make("B", a);
    // B is already a child of A, so this would close a loop. The refusal must leave both parent
    // links as they were, which the next checks confirm.
    EXPECT_THROW(a->setParent(b), eng::ProgrammingError);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

TEST(Transform, FindByPathAndChildByIndex) {
    TestWorld t;
    eng::Object* p = t.make("Player");
    eng::Object* back = t.make("Back", p);
    t.make("Slot0", back);
    eng::Object* s1 = t.make("Slot1", back);
    EXPECT_EQ(t.world.find("Player/Back/Slot1"), s1);
    // A path given to an object starts at its children and leaves out its own name, whereas a path
    // given to the world starts at a root.
    EXPECT_EQ(p->find("Back/Slot1"), s1);
    EXPECT_EQ(back->child(1), s1);
    // Back has children 0 and 1. An index past the end gives null, as does a path with no match,
    // rather than an exception.
    EXPECT_EQ(back->child(2), nullptr);
    EXPECT_EQ(t.world.find("Player/Nope"), nullptr);
    EXPECT_EQ(s1->path(), "Player/Back/Slot1");
}

// One projection to check: a camera pose with angles in degrees, a world point, and where it
// should appear.
struct CameraCase {
    const char* what;
    eng::Vec3 camPos, camEuler, point;
    eng::Vec3 screen;  // x, y in pixels from the bottom-left; z distance
};

TEST(Camera, WorldToScreenPointFromTheBottomLeftWithTheDistanceAsZ) {
    // 800 x 600, vertical field of view 60: one unit off-axis at distance 5 is 0.2 / tan 30 of the half
    // height.
    const float k = 0.2f / std::tan(30.0f * eng::kDeg2Rad);
    // Here k is about 0.346, or 104 pixels of the 300 pixel half height, so the point to the right
    // lands near x 504. The horizontal cases use the half height too, as the field of view is
    // vertical and pixels are square.
    const CameraCase cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {400, 300, 5}},
        {"right", {0, 0, 0}, {0, 0, 0}, {1, 0, 5}, {400 + 300 * k, 300, 5}},
        {"up", {0, 0, 0}, {0, 0, 0}, {0, 1, 5}, {400, 300 + 300 * k, 5}},
        {"left and down", {0, 0, 0}, {0, 0, 0}, {-1, -1, 5}, {400 - 300 * k, 300 - 300 * k, 5}},
        {"yawed camera, ahead", {0, 0, 0}, {0, 90, 0}, {5, 0, 0}, {400, 300, 5}},
        {"yawed camera, its right is -z", {0, 0, 0}, {0, 90, 0}, {5, 0, -1}, {400 + 300 * k, 300, 5}},
        {"moved and pitched camera", {0, 10, -10}, {45, 0, 0}, {0, 0, 0}, {400, 300, 10 * std::sqrt(2.0f)}},
        {"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {400, 300, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld t;
        t.world.setScreenSize(800, 600);
        eng::Object* o = t.make("Cam");
        o->setLocalPosition(c.camPos);
        o->setEulerAngles(c.camEuler);
        auto* cam = o->AddComponent<eng::Camera>();
        cam->fieldOfView = 60;
        EXPECT_EQ(t.world.mainCamera(), cam);
        eng::Vec3 s = cam->WorldToScreenPoint(c.point);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        // A point behind the camera is recognised by its negative distance; its x and y are left
        // unchecked.
        if (c.screen.z > 0) {
            EXPECT_NEAR(s.x, c.screen.x, 0.05f);
            EXPECT_NEAR(s.y, c.screen.y, 0.05f);
        }
    }
}

TEST(Camera, MinimumHorizontalAngleWidensOnlyNarrowScreens) {
    // A point 30 degrees off to the right sits on the right edge when 60 degrees must show across.
    const eng::Vec3 edge{std::sin(30.0f * eng::kDeg2Rad), 0, std::cos(30.0f * eng::kDeg2Rad)};
    struct Case {
        int w, h;
        float screenX;  // where the edge point lands
    } cases[] = {
        {720, 1280, 720},
        {600, 600, 600},
        {1280, 720,
         640 + 640 * std::tan(30.0f * eng::kDeg2Rad) / (std::tan(30.0f * eng::kDeg2Rad) * 1280 / 720)}};
    // At 720 x 1280 a vertical angle of 60 shows only about 36 degrees across, so the view must
    // widen. The square screen shows exactly 60. The wide one already shows more, so the edge
    // point lands inside the border, at 640 + 360 = 1000.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TestWorld t;
        t.world.setScreenSize(c.w, c.h);
        auto* cam = t.make("Cam")->AddComponent<eng::Camera>();
        cam->fieldOfView = 60;
        cam->minHorizontalFieldOfView = 60;
        EXPECT_NEAR(cam->WorldToScreenPoint(edge).x, c.screenX, 0.5f);
        EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 5}).y, c.h / 2.0f, 0.01f);
    }
}

TEST(Camera, MainCameraIsTheFirstActiveOneMarkedMain) {
    TestWorld t;
    auto* side = t.make("Side")->AddComponent<eng::Camera>();
    side->main = false;
    auto* hidden = t.make("Hidden")->AddComponent<eng::Camera>();
    hidden->gameObject()->SetActive(false);
    // The hidden camera is passed over because its object is inactive. With no active camera
    // marked main, an active unmarked one serves instead.
    EXPECT_EQ(t.world.mainCamera(), side);
    auto* main = t.make("Main")->AddComponent<eng::Camera>();
    // The new camera wins although Side was made earlier, so the mark counts before creation
    // order. The flag is not set here because a camera is marked main by default.
    EXPECT_EQ(t.world.mainCamera(), main);
}

// A 1080 x 1920 reference canvas on a 540 x 960 screen: everything at half size.
struct UiScene : TestWorld {
    eng::Object* canvas;
    UiScene() {
        world.setScreenSize(540, 960);
        canvas = make("Canvas");
        canvas->AddComponent<eng::Canvas>()->referenceResolution = {1080, 1920};
    }
    // Adds an anchored rectangle. The anchor is a fraction of the parent's rectangle, the offset
    // and size are in reference units, and the pivot is the fraction of the rectangle itself that
    // lands on the anchor plus the offset.
    eng::UIRect* rect(const std::string& name, eng::Object* parent, eng::Vec2 anchor, eng::Vec2 offset,
                      eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f}) {
        eng::Object* o = make(name, parent);
        auto* r = o->AddComponent<eng::UIRect>();
        r->anchored = true;
        r->anchor = anchor;
        r->offset = offset;
        r->size = size;
        r->pivot = pivot;
        return r;
    }
};

TEST(UIRect, AnchoredRectsArePlacedInScreenPixelsInsideTheirParents) {
    UiScene ui;
    auto* joystick = ui.rect("Joystick", ui.canvas, {0.5f, 0.2f}, {0, 0}, {300, 300});
    auto* panel = ui.rect("Panel", ui.canvas, {0, 0}, {100, 100}, {400, 400}, {0, 0});
    auto* corner = ui.rect("Corner", panel->gameObject(), {1, 1}, {-10, 0}, {100, 50}, {1, 1});
    auto* top = ui.rect("Top", ui.canvas, {0.5f, 1}, {0, -60}, {900, 90});
    // Rectangles are laid out during a step, so their screen values are read only after it.
    ui.step();

    // Corner, for example: Panel spans 50 to 250, so its top right is 250. The offset of -10
    // becomes -5 and the width of 100 becomes 50, and with the pivot at the right edge the left
    // edge is 250 - 5 - 50 = 195.
    struct Expect {
        eng::UIRect* r;
        eng::Vec2 min, size;
    } expected[] = {
        {joystick, {270 - 75, 192 - 75}, {150, 150}},
        {panel, {50, 50}, {200, 200}},
        {corner, {250 - 5 - 50, 250 - 25}, {50, 25}},
        {top, {270 - 225, 960 - 30 - 22.5f}, {450, 45}},
    };
    for (auto e : expected) {
        SCOPED_TRACE(e.r->gameObject()->name);
        EXPECT_NEAR(e.r->screenMin().x, e.min.x, 1e-3f);
        EXPECT_NEAR(e.r->screenMin().y, e.min.y, 1e-3f);
        EXPECT_NEAR(e.r->screenSize().x, e.size.x, 1e-3f);
        EXPECT_NEAR(e.r->screenSize().y, e.size.y, 1e-3f);
    }
    EXPECT_TRUE(joystick->contains({270, 192}));
    EXPECT_TRUE(joystick->contains({196, 118}));
    EXPECT_FALSE(joystick->contains({190, 192}));

    // A new screen size is followed in the next frame.
    ui.world.setScreenSize(1080, 1920);
    ui.step();
    EXPECT_NEAR(corner->screenMin().x, 500 - 10 - 100, 1e-3f);
    EXPECT_NEAR(corner->screenSize().x, 100, 1e-3f);
}

TEST(UIRect, OutermostRectsKeepInsideTheSafeAreaAndAWideScreenTakesTheLandscapePlace) {
    UiScene ui;
    // A panel at the foot in portrait, at the right on a wide screen; a child inside it follows it.
    auto* panel = ui.rect("Panel", ui.canvas, {0.5f, 0}, {0, 20}, {400, 200}, {0.5f, 0});
    // Only Panel gets a landscape place. Inner keeps its single anchor at Panel's top left corner
    // and moves because Panel does.
    panel->landscapeLayout = true;
    panel->landscapeAnchor = {1, 0.5f};
    panel->landscapePivot = {1, 0.5f};
    panel->landscapeOffset = {-20, 0};
    auto* inner = ui.rect("Inner", panel->gameObject(), {0, 1}, {0, 0}, {100, 100}, {0, 1});
    auto* corner = ui.rect("Corner", ui.canvas, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    // Insets are left, bottom, right, top in real screen pixels. They are not scaled with the
    // canvas and stay in force when the screen size changes.
    ui.world.setSafeInsets({10, 30, 20, 40});
    struct Case {
        int w, h;
        eng::Vec2 panelMin, innerMin, cornerMax;
    } cases[] = {
        // 540 x 960: half size; the safe area is 10..520 across and 30..920 up.
        {540, 960, {265 - 100, 30 + 10}, {165, 140 - 50}, {520, 920}},
        // 1280 x 720 against 1080: two thirds; the panel's right edge 20 reference pixels inside the safe area.
        {1280, 720, {1260 - 13.3333f - 266.6667f, 30 + 325 - 66.6667f}, {980, 421.6667f - 66.6667f}, {1260, 680}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ui.world.setScreenSize(c.w, c.h);
        ui.step();
        EXPECT_NEAR(panel->screenMin().x, c.panelMin.x, 1e-2f);
        EXPECT_NEAR(panel->screenMin().y, c.panelMin.y, 1e-2f);
        EXPECT_NEAR(inner->screenMin().x, c.innerMin.x, 1e-2f);
        EXPECT_NEAR(inner->screenMin().y, c.innerMin.y, 1e-2f);
        EXPECT_NEAR(corner->screenMin().x + corner->screenSize().x, c.cornerMax.x, 1e-2f);
        EXPECT_NEAR(corner->screenMin().y + corner->screenSize().y, c.cornerMax.y, 1e-2f);
    }
}

TEST(UIRect, LaidOutBeforeStartHooksRead) {
    // A start hook that reads a rectangle (the wallet icon as a flight target) sees its place.
    UiScene ui;
    auto* icon = ui.rect("Icon", ui.canvas, {1, 1}, {-100, -100}, {100, 100});
    auto* reader = ui.make("Reader")->AddComponent<Recorder>();
    // Starts at a value no laid-out icon would have, so a hook that did not run would fail the
    // checks.
    eng::Vec3 seen(-1);
    reader->onStart = [&](Recorder&) { seen = icon->gameObject()->position(); };
    ui.step();
    EXPECT_NEAR(seen.x, 540 - 50, 1e-3f);
    EXPECT_NEAR(seen.y, 960 - 50, 1e-3f);
}

// A rectangle that is not anchored keeps its local position in screen pixels, while its size is
// still scaled by the canvas. The 200 wide buttons are thus 100 pixels wide here: Below covers x
// 50 to 150 and Above 100 to 200.
TEST(UIRect, FreeRectsKeepTheirScreenPositionAndTapsPressTheTopmostButton) {
    UiScene ui;
    eng::Object* below = ui.make("Below", ui.canvas);
    below->AddComponent<eng::UIRect>()->size = {200, 200};
    below->setLocalPosition({100, 100, 0});
    auto* b1 = below->AddComponent<eng::Button>();
    eng::Object* above = ui.make("Above", ui.canvas);
    above->AddComponent<eng::UIRect>()->size = {200, 200};
    above->setLocalPosition({150, 100, 0});
    auto* b2 = above->AddComponent<eng::Button>();
    ui.step();
    EXPECT_NEAR(below->position().x, 100, 1e-4f);
    // Taps are queued and handled in the next step. This one goes to Above alone, the later child
    // and so the one on top; if it also reached Below, that button would count two presses.
    ui.world.input().tap({110, 100});  // inside both
    ui.world.input().tap({60, 100});   // inside the lower one only
    ui.world.input().tap({500, 500});  // nothing
    ui.step();
    EXPECT_EQ(b1->pressCount(), 1);
    EXPECT_EQ(b2->pressCount(), 1);
}

}  // namespace
