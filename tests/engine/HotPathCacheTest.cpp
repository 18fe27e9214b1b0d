// The answers the engine keeps between frames instead of working them out per call (whether an object is
// active in the hierarchy, a rectangle's canvas and place) against the same answers worked out afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "engine/Recorder.h"
#include "engine/UI.h"

using enginetest::TestWorld;

namespace {

// The walk activeInHierarchy used to make on every call: its own flag and its ancestors' up to the first
// that is gone.
bool walkedActive(const eng::Object* o) {
    // Only the object's own destroyed flag is asked for here. Ancestors are judged by activeSelf
    // alone, and the walk stops where parent() gives null.
    if (o->destroyed()) return false;
    for (; o; o = o->parent())
        if (!o->activeSelf()) return false;
    return true;
}

// True also when a and o are the same object, so one call rules out both self-parenting and moving
// an object under its own descendant. A null o gives false.
bool isAncestorOrSelf(const eng::Object* a, const eng::Object* o) {
    for (; o; o = o->parent())
        if (o == a) return true;
    return false;
}

// Applies random operations to a small forest and, after each one that was carried out, compares
// the kept answer of the surviving objects with the walk.
TEST(ActiveInHierarchy, KeptAnswerMatchesTheWalkThroughRandomShowsHidesMovesAndDestroys) {
    // Fixed seeds make a failure repeatable with the same standard library, and the trace names
    // the seed. The distribution's algorithm is left to the library, so another one may draw other
    // operations.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestWorld t;
        std::mt19937 rng(seed);
        // Both bounds are inclusive, hence n - 1. n must not be 0, because the subtraction would
        // wrap to the largest size_t; callers check for empty lists first.
        auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        std::vector<eng::ObjectId> ids;
        std::vector<eng::Object*> pendingDestroy;  // destroyed this frame: still in memory until the step
        std::set<std::uint32_t> orphans;           // made under a destroyed object, or under such
        // Looks the objects up by id again for each operation, so destroyed ones drop out and no
        // pointer is carried across a step.
        auto live = [&] {
            std::vector<eng::Object*> out;
            for (auto id : ids)
                if (eng::Object* o = t.world.get(id)) out.push_back(o);
            return out;
        };
        for (int i = 0; i < 6; ++i) ids.push_back(t.make("R" + std::to_string(i))->id());
        for (int op = 0; op < 1500; ++op) {
            auto objs = live();
            // Out of ten draws, 0-1 create, 2-5 show or hide, 6-7 move, 8 destroys and 9 steps the
            // world. An empty world creates whatever the draw.
            int kind = int(pick(10));
            if (objs.empty() || kind < 2) {
                // New objects, also under one destroyed this frame (its chain ends there).
                eng::Object* parent = nullptr;
                if (!objs.empty() && pick(4) != 0) parent = objs[pick(objs.size())];
                // The mark is inherited: an object made under a marked one is marked too, so the
                // whole branch stays out of the moves below.
                bool orphan = parent && orphans.count(parent->id().serial);
                if (!pendingDestroy.empty() && pick(8) == 0) {
                    parent = pendingDestroy[pick(pendingDestroy.size())];
                    orphan = true;
                }
                ids.push_back(t.make("O" + std::to_string(op), parent)->id());
                if (orphan) orphans.insert(ids.back().serial);
            } else if (kind < 6) {
                eng::Object* o = objs[pick(objs.size())];
                o->SetActive(pick(2) == 0);
            } else if (kind < 8) {
                eng::Object* o = objs[pick(objs.size())];
                eng::Object* p = pick(5) == 0 ? nullptr : objs[pick(objs.size())];
                // Skipping the rest of the round also skips the comparison, which loses nothing
                // since the world has not changed.
                if (p && isAncestorOrSelf(o, p)) continue;  // a cycle: refused elsewhere
                // Nor moved into or out of a branch under a destroyed object: a cycle through it goes unseen.
                if (orphans.count(o->id().serial) || (p && orphans.count(p->id().serial))) continue;
                // The second argument is drawn as well, so both forms of the move are exercised.
                o->setParent(p, pick(2) == 0);
            } else if (kind == 8) {
                eng::Object* o = objs[pick(objs.size())];
                t.world.Destroy(o);
                pendingDestroy.push_back(o);
            } else {
                t.step();
                // Must follow the step at once: the step frees these objects, and the check below
                // would otherwise read dead pointers.
                pendingDestroy.clear();
            }
            // Asking after each operation also fills the kept answers again, so a change that
            // fails to refresh one shows up in the same round instead of being hidden by a later
            // one.
            for (eng::Object* o : live()) ASSERT_EQ(o->activeInHierarchy(), walkedActive(o)) << o->path();
            for (eng::Object* o : pendingDestroy) ASSERT_FALSE(o->activeInHierarchy());
        }
    }
}

// The grandchild sits two levels below the change, so the new answer has to travel past the moved
// child before the hook reads it.
TEST(ActiveInHierarchy, HooksSeeTheNewAnswerWhenAParentIsShownOrAChildMovedUnderAHiddenOne) {
    TestWorld t;
    eng::Object* hidden = t.make("Hidden");
    hidden->SetActive(false);
    eng::Object* shown = t.make("Shown");
    auto* child = t.rec("Child", shown);
    auto* grandchild = t.rec("Grandchild", child->gameObject());
    t.step();
    std::vector<bool> seen;
    // Set only after the objects were created and stepped, so the enable that came with creation
    // is not recorded and the list ends with the single call caused by showing Hidden.
    grandchild->onEnable = [&](enginetest::Recorder& r) {
        seen.push_back(r.gameObject()->activeInHierarchy());
    };
    child->gameObject()->setParent(hidden);
    EXPECT_FALSE(grandchild->gameObject()->activeInHierarchy());
    EXPECT_FALSE(grandchild->isActiveAndEnabled());
    hidden->SetActive(true);
    EXPECT_TRUE(grandchild->gameObject()->activeInHierarchy());
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// A 1080 x 1920 reference canvas on a 540 x 960 screen, with a panel and a rectangle in it.
struct LayoutScene : TestWorld {
    eng::Object* canvas;
    eng::UIRect* panel;
    eng::UIRect* inner;
    explicit LayoutScene(bool secondCanvas = false) {
        world.setScreenSize(540, 960);
        canvas = make("Canvas");
        canvas->AddComponent<eng::Canvas>()->referenceResolution = {1080, 1920};
        // Inner hangs under Panel, so a change to Panel's size, pivot or anchor has to reach a
        // rectangle that was not itself touched.
        panel = rect("Panel", canvas, {0.25f, 0.25f}, {10, 20}, {400, 300});
        inner = rect("Inner", panel->gameObject(), {1, 1}, {-30, -40}, {100, 60});
        if (secondCanvas) {
            eng::Object* other = make("Other");
            // This reference equals the screen, a ratio of 1, while the first canvas has 540 /
            // 1080 = 0.5. A rectangle moved between them therefore cannot keep its old scale
            // unnoticed.
            other->AddComponent<eng::Canvas>()->referenceResolution = {540, 960};
            rect("OtherPanel", other, {0.75f, 0.5f}, {0, 0}, {200, 200});
        }
    }
    eng::UIRect* rect(const std::string& name, eng::Object* parent, eng::Vec2 anchor, eng::Vec2 offset,
                      eng::Vec2 size) {
        auto* r = make(name, parent)->AddComponent<eng::UIRect>();
        r->anchored = true;
        r->anchor = anchor;
        r->offset = offset;
        r->size = size;
        return r;
    }
    // The path must exist, since the result of the lookup is used without a null check.
    eng::UIRect* find(const std::string& path) { return world.find(path)->GetComponent<eng::UIRect>(); }
};

// Compares bytes, not values, so 0.0 and -0.0 count as different and no rounding tolerance hides a
// different order of arithmetic. World and local positions must both match.
bool samePlace(eng::Object* a, eng::Object* b) {
    eng::Vec3 pa = a->position(), pb = b->position();
    eng::Vec3 la = a->localPosition(), lb = b->localPosition();
    return std::memcmp(&pa, &pb, sizeof pa) == 0 && std::memcmp(&la, &lb, sizeof la) == 0;
}

TEST(UIRect, PlacedAsAFreshLayoutPlacesItAfterEachKindOfChange) {
    // Each change is made to a scene laid out for a few frames; then the same change is made to a scene
    // never laid out, and both must place every rectangle at the very same floats.
    struct Case {
        const char* what;
        // Runs once on each of two separate scenes, so it must reach its objects through the scene
        // it is given.
        std::function<void(LayoutScene&)> change;
    } cases[] = {
        {"nothing", [](LayoutScene&) {}},
        {"the screen", [](LayoutScene& s) { s.world.setScreenSize(1280, 720); }},
        {"the safe insets",
         [](LayoutScene& s) {
             s.world.setSafeInsets({12, 30, 8, 44});
         }},
        {"an anchor",
         [](LayoutScene& s) {
             s.find("Canvas/Panel")->anchor = {0.5f, 0.75f};
         }},
        {"an offset",
         [](LayoutScene& s) {
             s.find("Canvas/Panel/Inner")->offset = {5, 5};
         }},
        {"the parent's size",
         [](LayoutScene& s) {
             s.find("Canvas/Panel")->size = {300, 500};
         }},
        {"the parent's pivot",
         [](LayoutScene& s) {
             s.find("Canvas/Panel")->pivot = {0, 1};
         }},
        {"the canvas reference",
         [](LayoutScene& s) {
             s.world.find("Canvas")->GetComponent<eng::Canvas>()->referenceResolution = {720, 1280};
         }},
        {"the canvas moved",
         [](LayoutScene& s) {
             s.world.find("Canvas")->setLocalScale({2, 2, 1});
         }},
        {"moved by code",
         [](LayoutScene& s) {
             s.world.find("Canvas/Panel/Inner")->setPosition({1, 2, 3});
         }},
        {"depth set by code",
         [](LayoutScene& s) {
             s.world.find("Canvas/Panel/Inner")->setLocalPosition({0, 0, 7});
         }},
        {"moved to the other canvas",
         [](LayoutScene& s) {
             s.world.find("Canvas/Panel/Inner")->setParent(s.world.find("Other/OtherPanel"));
         }},
        {"its parent rect taken away",
         [](LayoutScene& s) { s.world.find("Canvas/Panel/Inner")->setParent(s.world.find("Canvas")); }},
        {"a canvas added above",
         [](LayoutScene& s) {
             // The new canvas sits on Panel itself, between Inner and the old canvas, so an answer
             // kept from before the change would name the wrong one. Its ratio is 540 / 2160 =
             // 0.25 instead of 0.5.
             s.world.find("Canvas/Panel")->AddComponent<eng::Canvas>()->referenceResolution = {2160, 3840};
         }},
        {"a rectangle added",
         [](LayoutScene& s) {
             s.rect("Added", s.panel->gameObject(), {0, 1}, {3, 4}, {50, 50});
         }},
        {"a rectangle added under a new canvas",
         [](LayoutScene& s) {
             eng::Object* third = s.make("Third");
             third->AddComponent<eng::Canvas>()->referenceResolution = {2160, 3840};
             s.rect("Added", third, {0.5f, 0.5f}, {10, 0}, {80, 20});
         }},
        {"another rectangle destroyed",
         [](LayoutScene& s) { s.world.Destroy(s.world.find("Other/OtherPanel")); }},
        {"landscape place",
         [](LayoutScene& s) {
             auto* p = s.find("Canvas/Panel");
             p->landscapeLayout = true;
             p->landscapeAnchor = {1, 0.5f};
             p->landscapeOffset = {-20, 0};
             s.world.setScreenSize(1280, 720);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second canvas is built for all cases, because some changes look up Other/OtherPanel.
        LayoutScene warm(true);
        // These frames let the kept answers settle before the change; the cold scene below gets
        // its change before its first step and has nothing kept.
        warm.step(3);
        c.change(warm);
        warm.step();
        LayoutScene cold(true);
        c.change(cold);
        cold.step();
        for (const char* path :
             {"Canvas/Panel", "Canvas", "Other", "Other/OtherPanel", "Canvas/Panel/Added", "Third/Added"}) {
            SCOPED_TRACE(path);
            eng::Object *w = warm.world.find(path), *c = cold.world.find(path);
            // Added exists only in some cases and OtherPanel is gone in one, so a missing path is
            // fine as long as both scenes lack it.
            ASSERT_EQ(w == nullptr, c == nullptr);
            if (w) ASSERT_TRUE(samePlace(w, c));
        }
        // Inner is left out of the path list because two cases move it away. Panel then has no
        // children, and the pointer saved at construction is used instead.
        eng::Object* wi = warm.find("Canvas/Panel")->gameObject()->childCount()
                              ? warm.world.find("Canvas/Panel/Inner")
                              : warm.inner->gameObject();
        eng::Object* ci = cold.find("Canvas/Panel")->gameObject()->childCount()
                              ? cold.world.find("Canvas/Panel/Inner")
                              : cold.inner->gameObject();
        EXPECT_TRUE(samePlace(wi, ci));
        // Compared by path, since the two scenes live in different worlds and their canvas
        // pointers can't be equal.
        EXPECT_EQ(wi->GetComponent<eng::UIRect>()->canvas()->gameObject()->path(),
                  ci->GetComponent<eng::UIRect>()->canvas()->gameObject()->path());
        EXPECT_EQ(wi->GetComponent<eng::UIRect>()->screenSize(),
                  ci->GetComponent<eng::UIRect>()->screenSize());
    }
}

TEST(Transform, SettingTheSameLocalPoseLeavesTheWorldPoseButMinusZeroIsAChange) {
    TestWorld t;
    eng::Object* o = t.make("O");
    o->setLocalPosition({1, 0, 2});
    std::uint32_t v = o->transformVersion();
    o->setLocalPosition({1, 0, 2});
    o->setLocalRotation(o->localRotation());
    o->setLocalScale(o->localScale());
    EXPECT_EQ(o->transformVersion(), v);
    // -0.0f == 0.0f is true, so a setter that skips equal values by == would drop this change. The
    // version must move even though the numbers compare equal.
    o->setLocalPosition({1, -0.0f, 2});
    EXPECT_NE(o->transformVersion(), v);
    // Reads the sign bit because an ordinary comparison with zero could not tell whether the minus
    // reached the world position.
    EXPECT_TRUE(std::signbit(o->position().y));
}

}  // namespace
