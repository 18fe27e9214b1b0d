#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Recorder.h"
#include "engine/UI.h"

using enginetest::TestWorld;

namespace {

struct IServes {
    virtual ~IServes() = default;
    virtual int serves() const = 0;
};

// Two interfaces ahead of the component base, so the interface sits at an offset inside the object.
struct IOther {
    virtual ~IOther() = default;
    int pad[3] = {1, 2, 3};
};

class Server : public IOther, public eng::Component, public IServes {
    ENG_COMPONENT(Server)
public:
    int n = 0;
    int serves() const override { return n; }
};

class Quiet : public eng::Component {
    ENG_COMPONENT(Quiet)
};

class Busy : public Quiet {
    ENG_COMPONENT(Busy)
public:
    int updates = 0;
    void Update() override { ++updates; }
};

}  // namespace

TEST(ComponentIndex, WalksOnlyObjectsCarryingEveryTypeAndFindsInterfaces) {
    TestWorld t;
    std::vector<std::string> both;
    for (int i = 0; i < 6; ++i) {
        eng::Object* o = t.make("O" + std::to_string(i));
        if (i % 2 == 0) o->AddComponent<Server>()->n = i;
        if (i % 3 == 0) o->AddComponent<eng::BoxCollider>();
    }
    t.world.each<Server, eng::BoxCollider>([&](Server& s, eng::BoxCollider& c) {
        EXPECT_EQ(s.gameObject(), c.gameObject());
        both.push_back(s.gameObject()->name);
    });
    EXPECT_EQ(both, std::vector<std::string>{"O0"});

    // Through an interface at an offset: the same object, the right subobject.
    int sum = 0;
    t.world.each<IServes>([&](IServes& s) { sum += s.serves(); });
    EXPECT_EQ(sum, 0 + 2 + 4);
    eng::Object* o2 = t.world.find("O2");
    ASSERT_NE(o2->GetComponent<IServes>(), nullptr);
    EXPECT_EQ(o2->GetComponent<IServes>()->serves(), 2);
    EXPECT_EQ(o2->GetComponent<IServes>(), static_cast<IServes*>(o2->GetComponent<Server>()));
    EXPECT_EQ(o2->GetComponent<eng::BoxCollider>(), nullptr);
    EXPECT_EQ(t.world.count<eng::Component>(), 3u + 2u);
}

TEST(ComponentIndex, DestroyedComponentsLeaveTheIndexAndLateOnesJoinIt) {
    TestWorld t;
    eng::Object* a = t.make("A");
    a->AddComponent<Server>()->n = 1;
    eng::Object* b = t.make("B");
    b->AddComponent<Server>()->n = 2;
    EXPECT_EQ(t.world.count<Server>(), 2u);  // index made now, after both attached

    // Gone from the call on, not only after the frame's flush.
    t.world.Destroy(a);
    std::vector<int> seen;
    t.world.each<Server>([&](Server& s) { seen.push_back(s.n); });
    EXPECT_EQ(seen, std::vector<int>{2});
    t.step();
    EXPECT_EQ(t.world.findObjectOfType<Server>()->n, 2);

    // Attached during a walk: joins the index, visited from the next walk on.
    seen.clear();
    t.world.each<Server>([&](Server& s) {
        seen.push_back(s.n);
        if (s.n == 2) t.make("C")->AddComponent<Server>()->n = 3;
    });
    EXPECT_EQ(seen, std::vector<int>{2});
    seen.clear();
    t.world.each<Server>([&](Server& s) { seen.push_back(s.n); });
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

// Counts the updates of all its kind, so that none has to be read after its object is gone.
class Ticker : public eng::Component {
    ENG_COMPONENT(Ticker)
public:
    static inline int updates = 0;
    void Update() override { ++updates; }
};

// A crowd where one leaves and one arrives every frame: the lists keep dead entries for a while before
// they are compacted, and no walk, count or handle may see them meanwhile, nor a newcomer take their place.
TEST(ComponentIndex, TheDeadStayUnseenWhileTheyWaitToBeCompacted) {
    TestWorld t;
    constexpr int kCrowd = 200;
    std::vector<eng::ObjRef> crowd, gone;
    int made = 0;
    auto arrive = [&] {
        eng::Object* o = t.make("P" + std::to_string(made));
        o->AddComponent<Ticker>();
        o->AddComponent<Server>()->n = made++;
        crowd.emplace_back(o);
    };
    for (int i = 0; i < kCrowd; ++i) arrive();
    t.step();
    for (int frame = 0; frame < 300; ++frame) {
        // The oldest leaves, its handle kept to check it reads empty from now on.
        gone.push_back(crowd.front());
        t.world.Destroy(crowd.front().get());
        crowd.erase(crowd.begin());
        arrive();
        Ticker::updates = 0;
        t.step();
        ASSERT_EQ(Ticker::updates, kCrowd) << "frame " << frame;
        ASSERT_EQ(t.world.count<Ticker>(), size_t(kCrowd));
        ASSERT_EQ(t.world.objectCount(), size_t(kCrowd));
        ASSERT_EQ(t.world.allObjects().size(), size_t(kCrowd));
        int lowest = made, seen = 0;
        t.world.each<Server, Ticker>([&](Server& s, Ticker&) {
            lowest = std::min(lowest, s.n);
            ++seen;
        });
        ASSERT_EQ(seen, kCrowd);
        ASSERT_EQ(lowest, made - kCrowd) << "a destroyed server is still walked";
        for (auto& g : gone) ASSERT_FALSE(g) << "a handle to a destroyed object reads as live";
        for (auto& c : crowd) ASSERT_TRUE(c);
    }
}

TEST(ComponentIndex, OnlyClassesWithAnUpdateAreUpdatedAndInheritedUpdatesCount) {
    EXPECT_FALSE(eng::componentTypeOf<Quiet>().updates);
    EXPECT_TRUE(eng::componentTypeOf<Busy>().updates);
    EXPECT_FALSE(eng::componentTypeOf<eng::BoxCollider>().updates);
    TestWorld t;
    auto* busy = t.make("B")->AddComponent<Busy>();
    // Made by name through the registry, as scene files do.
    eng::Object* r = t.make("R");
    auto* rec = static_cast<enginetest::Recorder*>(r->addComponentByName("Recorder"));
    ASSERT_NE(rec, nullptr);
    t.step();
    t.step();
    EXPECT_EQ(busy->updates, 2);
    EXPECT_EQ(rec->updates, 2);
}
