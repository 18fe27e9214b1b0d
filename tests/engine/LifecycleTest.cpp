#include <gtest/gtest.h>

#include "engine/Recorder.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TempContent;
using enginetest::TestWorld;
using Log = std::vector<std::string>;

namespace {

// A: active with child C; B: inactive with child E; D: active, refers forward to nothing but is last.
const char* kHookScene = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "other": "D"}],
   "children": [{"name": "C", "components": [{"type": "Recorder"}]}]},
  {"name": "B", "active": false, "components": [{"type": "Recorder"}],
   "children": [{"name": "E", "components": [{"type": "Recorder"}]}]},
  {"name": "D", "components": [{"type": "Recorder"}, {"type": "BoxCollider"}]}
]})";

// Follows one scene through load, first frame, showing a hidden branch, and hiding and showing a
// visible one. B and E are missing from the first two logs because B is inactive in the file,
// which keeps its child asleep too.
TEST(Hooks, SceneLoadCreatesEverythingThenAwakensActiveObjectsInFileOrder) {
    TempContent content;
    content.scene("hooks", kHookScene);
    TestWorld t;
    bool sawD = false;
    // The probe is set before loading because the recorders do not exist yet. It is shared by all
    // recorders and captures a local variable, so it has to be cleared again before this test
    // returns.
    Recorder::awakeProbe() = [&](Recorder& r) {
        // The first creation hook already sees the last object of the file, with its components.
        if (r.who() == "A") sawD = r.other && r.other->GetComponent<eng::BoxCollider>() != nullptr;
    };
    content.content().loadScene(t.world, "hooks");
    Recorder::awakeProbe() = nullptr;
    EXPECT_TRUE(sawD);
    EXPECT_EQ(takeLog(), (Log{"A.Awake", "A.OnEnable", "C.Awake", "C.OnEnable", "D.Awake", "D.OnEnable"}));

    t.step();
    // Every start comes before the first update, so an Update() may rely on the Start() of objects
    // later in the file.
    EXPECT_EQ(takeLog(), (Log{"A.Start", "C.Start", "D.Start", "A.Update", "C.Update", "D.Update"}));

    // Showing B wakes its subtree at once; the starts come before the next frame's updates, and updates
    // keep creation order.
    t.world.find("B")->SetActive(true);
    EXPECT_EQ(takeLog(), (Log{"B.Awake", "B.OnEnable", "E.Awake", "E.OnEnable"}));
    t.step();
    EXPECT_EQ(takeLog(),
              (Log{"B.Start", "E.Start", "A.Update", "C.Update", "B.Update", "E.Update", "D.Update"}));

    // Hiding and showing again: disable/enable only, no second creation or start.
    t.world.find("A")->SetActive(false);
    EXPECT_EQ(takeLog(), (Log{"A.OnDisable", "C.OnDisable"}));
    t.step();
    // C is active by its own flag but falls silent with its parent. B and E go on unaffected.
    EXPECT_EQ(takeLog(), (Log{"B.Update", "E.Update", "D.Update"}));
    t.world.find("A")->SetActive(true);
    t.step();
    EXPECT_EQ(takeLog(),
              (Log{"A.OnEnable", "C.OnEnable", "A.Update", "C.Update", "B.Update", "E.Update", "D.Update"}));
}

// An object runs only if it and all its parents are active. Both are switched off before their
// recorder is added, since adding one to an active object would wake it on the spot.
TEST(Hooks, ChildHiddenOnItsOwnStaysAsleepWhenItsParentIsShown) {
    TestWorld t;
    eng::Object* p = t.make("P");
    p->SetActive(false);
    p->AddComponent<Recorder>();
    eng::Object* k = t.make("K", p);
    k->SetActive(false);
    k->AddComponent<Recorder>();
    EXPECT_TRUE(takeLog().empty());
    p->SetActive(true);
    t.step(2);
    EXPECT_EQ(takeLog(), (Log{"P.Awake", "P.OnEnable", "P.Start", "P.Update", "P.Update"}));
    k->SetActive(true);
    EXPECT_EQ(takeLog(), (Log{"K.Awake", "K.OnEnable"}));
}

// Covers the component's own switch, as opposed to the object's. Awake and OnEnable have run by
// the time AddComponent returns, so they are dropped from the log first; the start is still owed,
// and is made good in the first frame after enabling.
TEST(Hooks, DisabledComponentIsCreatedButNotEnabledStartedOrUpdated) {
    TestWorld t;
    eng::Object* o = t.make("O");
    Recorder* r = o->AddComponent<Recorder>();
    takeLog();
    r->setEnabled(false);
    t.step(2);
    EXPECT_EQ(takeLog(), (Log{"O.OnDisable"}));
    r->setEnabled(true);
    t.step();
    EXPECT_EQ(takeLog(), (Log{"O.OnEnable", "O.Start", "O.Update"}));
}

// The template: a root with a recorder and a child with one; the root's `other` names its own child.
const char* kSpawnTemplate = R"({"name": "Spawned", "components": [{"type": "Recorder", "other": "Inner"}],
  "children": [{"name": "Inner", "components": [{"type": "Recorder"}]}]})";

// Spawns from two different hooks to show where the new objects join the frame. From Update the
// starts of that frame are over, so the instance starts and updates in the next one; from Start
// its own starts are still taken in, and it updates in the same frame.
TEST(Hooks, InstantiateRunsCreationAndEnableInsideTheCallAndStartsBeforeTheFirstUpdate) {
    struct Case {
        const char* when;  // the hook of the spawner that instantiates
        Log frame1, frame2;
    } cases[] = {
        {"Update",
         {"W.Start", "W.Update", "Spawned.Awake", "Spawned.OnEnable", "Inner.Awake", "Inner.OnEnable",
          "returned"},
         {"Spawned.Start", "Inner.Start", "W.Update", "Spawned.Update", "Inner.Update"}},
        {"Start",
         {"W.Start", "Spawned.Awake", "Spawned.OnEnable", "Inner.Awake", "Inner.OnEnable", "returned",
          "Spawned.Start", "Inner.Start", "W.Update", "Spawned.Update", "Inner.Update"},
         {"W.Update", "Spawned.Update", "Inner.Update"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TempContent content;
        content.templ("spawned", kSpawnTemplate);
        TestWorld t;
        Recorder* w = t.rec("W");
        eng::Prefab prefab = content.content().loadTemplate("spawned");
        eng::Object* made = nullptr;
        auto spawn = [&](Recorder& r) {
            // The update hook fires in both frames, so without this guard the second one would
            // spawn again and spoil its expected log.
            if (made) return;
            made = r.world()->Instantiate(prefab, eng::Vec3(1, 2, 3), eng::Quat(1, 0, 0, 0));
            // Marks the moment Instantiate() returns. The Awake and OnEnable lines ahead of it
            // prove that they ran inside the call.
            Recorder::log().push_back("returned");
        };
        (std::string(c.when) == "Update" ? w->onUpdate : w->onStart) = spawn;
        takeLog();
        t.step();
        EXPECT_EQ(takeLog(), c.frame1);
        t.step();
        EXPECT_EQ(takeLog(), c.frame2);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->position(), eng::Vec3(1, 2, 3));
        // Inside a template, paths are relative to its root: the instance refers to its own child.
        EXPECT_EQ(made->GetComponent<Recorder>()->other.get(), made->find("Inner"));
    }
}

// The instance inherits the inactive state of its parent, so even its Awake waits. Once the holder
// is shown, the whole sequence plays out in one go, from Awake to the first Update.
TEST(Hooks, InstantiateUnderAnInactiveParentWaitsForTheParent) {
    TempContent content;
    content.templ("spawned", kSpawnTemplate);
    TestWorld t;
    eng::Object* holder = t.make("Holder");
    holder->SetActive(false);
    eng::Object* made = t.world.Instantiate(content.content().loadTemplate("spawned"), holder);
    t.step();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(made->parent(), holder);
    holder->setLocalPosition({10, 0, 0});
    EXPECT_EQ(made->position(), eng::Vec3(10, 0, 0));  // the template's pose is taken relative to the parent
    holder->SetActive(true);
    t.step();
    EXPECT_EQ(takeLog(), (Log{"Spawned.Awake", "Spawned.OnEnable", "Inner.Awake", "Inner.OnEnable",
                              "Spawned.Start", "Inner.Start", "Spawned.Update", "Inner.Update"}));
}

TEST(Destroy, ObjectReadsAsGoneAtOnceAndItsHooksRunAtTheEndOfTheFrame) {
    TestWorld t;
    // Created first, so it updates before the victim. That is what makes the absent Victim.Update
    // meaningful: the victim was still due in this frame when it was destroyed.
    Recorder* killer = t.rec("Killer");
    eng::Object* victim = t.make("Victim");
    Recorder* victimRec = victim->AddComponent<Recorder>();
    eng::Object* kid = t.make("Kid", victim);
    kid->AddComponent<Recorder>();
    t.rec("After");
    t.step();
    takeLog();

    // Handles of three kinds and a plain id are taken while the objects live. The raw pointers are
    // not used to look at them later, because after the flush they point to nothing.
    eng::ObjRef objRef(victim), kidRef(kid);
    eng::Ref<Recorder> compRef(victimRec);
    eng::ObjectId id = victim->id();
    bool goneInCall = false;
    killer->onUpdate = [&](Recorder& r) {
        r.world()->Destroy(victim);
        // Evaluated inside the hook, right after the call, so it shows that handles, id and path
        // lookups turn empty before the frame ends, for the child as well as its parent.
        goneInCall = !objRef && !kidRef && !compRef && r.world()->get(id) == nullptr &&
                     r.world()->find("Victim") == nullptr && r.world()->find("Victim/Kid") == nullptr;
    };
    t.step();
    EXPECT_TRUE(goneInCall);
    // No more updates for the victim once destroyed; the others finish the frame; children go first.
    EXPECT_EQ(takeLog(), (Log{"Killer.Update", "After.Update", "Kid.OnDisable", "Kid.OnDestroy",
                              "Victim.OnDisable", "Victim.OnDestroy"}));
    EXPECT_EQ(t.world.objectCount(), 2u);
    // The callback holds the raw pointer to the victim, which is gone by now; left in place, the
    // next frame would pass it to Destroy() again.
    killer->onUpdate = nullptr;
    t.step();
    EXPECT_EQ(takeLog(), (Log{"Killer.Update", "After.Update"}));
    // The handles stay empty even when the slot is reused.
    t.make("Reuse");
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
}

// An interface implemented by a component, as the game's meal sources and sinks are.
struct Greeter {
    virtual ~Greeter() = default;
    virtual int greet() = 0;
};
// Greeter is a second base without any link to Component, so a Ref<Greeter> has to find out by
// itself which object the interface belongs to.
class Greeting : public eng::Component, public Greeter {
    ENG_COMPONENT(Greeting)
public:
    int greet() override { return 42; }
};

TEST(Destroy, InterfaceRefsReadEmptyAfterTheirObjectIsDestroyed) {
    TestWorld t;
    eng::Object* o = t.make("G");
    o->AddComponent<Recorder>();
    o->AddComponent<Greeting>();
    Greeter* g = o->GetComponent<Greeter>();
    ASSERT_NE(g, nullptr);
    eng::Ref<Greeter> ref(g);
    EXPECT_EQ(ref->greet(), 42);
    EXPECT_EQ(ref.objectId(), o->id());
    t.world.Destroy(o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    t.step();
    EXPECT_FALSE(ref);
}

// A component joins the pools of every type it can be looked up as, made before or after it came, each
// with the pointer its interface sits at (not the component's own: the interface is a second base).
TEST(Pools, EachFindsEveryComponentOfATypeThroughInterfacesAndDestroys) {
    TestWorld t;
    auto greetings = [&] {
        std::vector<int> out;
        t.world.each<Greeter>([&](Greeter& g) { out.push_back(g.greet()); });
        return out;
    };
    t.make("A")->AddComponent<Greeting>();
    EXPECT_EQ(greetings(), (std::vector<int>{42}));
    eng::Object* b = t.make("B");
    b->AddComponent<Recorder>();
    b->AddComponent<Greeting>();
    EXPECT_EQ(greetings(), (std::vector<int>{42, 42}));
    // A pool first asked for now, after its members came, and one more of them after that.
    EXPECT_EQ(t.world.count<Greeting>(), 2u);
    t.make("C")->AddComponent<Greeting>();
    EXPECT_EQ(t.world.count<Greeting>(), 3u);
    EXPECT_EQ(greetings(), (std::vector<int>{42, 42, 42}));
    EXPECT_EQ(t.world.count<Recorder>(), 1u);
    t.world.Destroy(b);
    t.step();
    EXPECT_EQ(greetings(), (std::vector<int>{42, 42}));
    EXPECT_EQ(t.world.count<Greeting>(), 2u);
    EXPECT_EQ(t.world.count<Recorder>(), 0u);
    std::vector<std::string> names;
    t.world.each<Greeting>([&](Greeting& g) { names.push_back(g.gameObject()->name); });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
}

// Ends the world between Destroy() and the frame that would have flushed it. The inner block is
// needed so that the destructor runs before the log is read.
TEST(Destroy, EndingTheWorldRunsEveryPendingDestroyHook) {
    {
        TestWorld t;
        t.rec("Kept");
        Recorder* gone = t.rec("Gone");
        t.step();
        t.world.Destroy(gone->gameObject());
        // Clears the lines of the first frame, so that what remains was written by the destructor
        // alone.
        takeLog();
    }
    EXPECT_EQ(takeLog(), (Log{"Kept.OnDestroy", "Gone.OnDestroy"}));
}

TEST(Destroy, DestroyingAChildLeavesTheParentAndItsOtherChildren) {
    TestWorld t;
    eng::Object* p = t.make("P");
    eng::Object* a = t.make("A", p);
    eng::Object* b = t.make("B", p);
    t.make("Deep", a)->AddComponent<Recorder>();
    t.step();
    takeLog();
    t.world.Destroy(a);
    EXPECT_EQ(p->find("B"), b);
    EXPECT_EQ(p->find("A"), nullptr);
    t.step();
    // A carries no recorder, so the hooks of its child are the only trace of the removal; P and B
    // are the two objects left.
    EXPECT_EQ(takeLog(), (Log{"Deep.OnDisable", "Deep.OnDestroy"}));
    ASSERT_EQ(p->childCount(), 1);
    EXPECT_EQ(p->child(0), b);
    EXPECT_EQ(t.world.objectCount(), 2u);
}

TEST(Destroy, HooksThatDestroyMoreObjectsAreFlushedInTheSameFrame) {
    TestWorld t;
    Recorder* first = t.rec("First");
    t.rec("Second");
    // Second is still alive when this runs during the flush, so the flush has to pick up work
    // added while it is under way. The same frame's Second.Update in the log shows that it had
    // lived through the updates.
    first->onDestroy = [&](Recorder& r) { r.world()->Destroy(r.world()->find("Second")); };
    t.step();
    takeLog();
    t.world.Destroy(first->gameObject());
    t.step();
    EXPECT_EQ(takeLog(), (Log{"Second.Update", "First.OnDisable", "First.OnDestroy", "Second.OnDisable",
                              "Second.OnDestroy"}));
    EXPECT_EQ(t.world.objectCount(), 0u);
}

TEST(Destroy, DelayedDestroyIsDueOnceTheScaledDelayHasPassedInLaterFrames) {
    // dt 0.25: a 1 s delay asked for in frame N has passed at the end of frame N+4.
    struct Case {
        const char* when;
        float delay, scale;
        // Counted from 1. With 0.3 s asked for in frame 1, frame 2 brings 0.25 and frame 3 brings
        // 0.5, so it is gone after 3. At scale 2 a frame counts 0.5 s, and 1 s is reached in frame
        // 3 as well.
        int goneAfterFrame;
    } cases[] = {
        {"between frames", 1.0f, 1, 4},  // asked before frame 1: frames 1..4 count
        {"in update", 1.0f, 1, 5},       // asked in frame 1: frames 2..5 count
        {"in update", 0.3f, 1, 3},
        {"in update", 1.0f, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.when << " " << c.delay << " s at scale " << c.scale);
        TestWorld t;
        t.world.setTimeScale(c.scale);
        Recorder* r = t.rec("R");
        eng::ObjRef ref(r->gameObject());
        bool inUpdate = std::string(c.when) == "in update";
        if (inUpdate)
            r->onUpdate = [&](Recorder& self) {
                // Asks in the first update only; the frames after it must not issue a request of
                // their own while the delay is running.
                if (self.updates == 1) self.world()->Destroy(self.gameObject(), c.delay);
            };
        else
            t.world.Destroy(r->gameObject(), c.delay);
        // Remains -1 if the object outlives all twelve frames, which no case expects, so a destroy
        // that never comes fails the comparison instead of looping on.
        int goneAfter = -1;
        for (int frame = 1; frame <= 12 && goneAfter < 0; ++frame) {
            t.step();
            if (!ref) goneAfter = frame;
        }
        EXPECT_EQ(goneAfter, c.goneAfterFrame);
    }
}

}  // namespace
