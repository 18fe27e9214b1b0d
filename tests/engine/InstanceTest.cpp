#include <gtest/gtest.h>

#include <memory>

#include "engine/Instance.h"
#include "engine/World.h"

namespace {

// A scene-wide singleton as the game writes them.
class Solo : public eng::Component {
    ENG_COMPONENT(Solo)
public:
    static inline eng::Instance<Solo> instance;
    int value = 0;
    void Awake() override { instance.claim(this); }
};

Solo* makeSolo(eng::World& w, int value) {
    w.makeCurrent();
    Solo* s = w.createObject("Solo")->AddComponent<Solo>();
    s->value = value;
    return s;
}

TEST(Instance, IsClaimedOnCreationAndReadsEmptyOnceItsObjectIsDestroyed) {
    eng::World w;
    w.rethrowExceptions = true;
    EXPECT_FALSE(Solo::instance);
    Solo* first = makeSolo(w, 1);
    Solo* p = Solo::instance;
    EXPECT_EQ(p, first);
    EXPECT_EQ(Solo::instance->value, 1);

    // The latest claim wins; destroying it leaves the instance empty, not back on the first one.
    Solo* second = makeSolo(w, 2);
    EXPECT_EQ(Solo::instance, second);
    w.Destroy(second->gameObject());
    EXPECT_EQ(Solo::instance, nullptr);  // gone from the destroy call on, before the frame flushes it
    w.step(0.1f);
    EXPECT_EQ(Solo::instance, nullptr);

    // Reaching through it is a programming error with a message, not a crash.
    try {
        (void)Solo::instance->value;
        ADD_FAILURE() << "expected a throw";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Solo::instance is empty"), std::string::npos) << e.what();
    }
}

TEST(Instance, AScratchWorldNeitherReplacesNorHidesTheGamesOne) {
    eng::World game;
    Solo* mine = makeSolo(game, 1);
    {
        eng::World scratch;  // current now, as a content check's world is
        EXPECT_EQ(Solo::instance, nullptr) << "the game's singleton leaked into the scratch world";
        Solo* theirs = makeSolo(scratch, 2);
        EXPECT_EQ(Solo::instance, theirs);
        game.makeCurrent();
        EXPECT_EQ(Solo::instance, mine);
        scratch.makeCurrent();
        EXPECT_EQ(Solo::instance, theirs);
        // Destroying the game's one from here leaves the scratch world's alone.
        game.Destroy(mine->gameObject());
        EXPECT_EQ(Solo::instance, theirs);
        mine = makeSolo(game, 3);
        scratch.makeCurrent();
    }
    // The scratch world handed "current" back.
    ASSERT_EQ(eng::World::current(), &game);
    EXPECT_EQ(Solo::instance, mine);
    EXPECT_EQ(Solo::instance->value, 3);
}

TEST(Instance, AWorldDestroyedWhileAnotherStaysCurrentTakesItsClaimAlong) {
    auto old = std::make_unique<eng::World>();
    Solo* gone = makeSolo(*old, 1);
    eng::World next;
    Solo* kept = makeSolo(next, 2);
    old.reset();
    ASSERT_EQ(eng::World::current(), &next);
    EXPECT_EQ(Solo::instance, kept);
    // A later world sees neither.
    {
        auto later = std::make_unique<eng::World>();
        EXPECT_EQ(Solo::instance, nullptr);
        EXPECT_NE(Solo::instance, gone);
    }
    next.Destroy(kept->gameObject());
    EXPECT_EQ(Solo::instance, nullptr);
}

}  // namespace
