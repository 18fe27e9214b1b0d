/*
 * Checks when coroutines resume, when they end, and how frame time is worked out. Small routines
 * write frame numbers, tick counts or an alive flag through pointers, which must stay valid until
 * the routine has ended. A routine runs at once up to its first wait and its later parts run
 * inside a step, so the expected numbers depend on the frame and hook it was started in.
 */
#include <gtest/gtest.h>

#include "engine/Recorder.h"

using enginetest::Recorder;
using enginetest::takeLog;
using enginetest::TestWorld;

namespace {

eng::Routine waitThenMark(float seconds, std::vector<std::uint64_t>* resumedAt) {
    co_await eng::WaitForSeconds{seconds};
    resumedAt->push_back(eng::World::current()->frameCount());
}

eng::Routine nextFrameThenMark(std::vector<std::uint64_t>* resumedAt) {
    co_await eng::NextFrame{};
    resumedAt->push_back(eng::World::current()->frameCount());
}

TEST(Routine, WaitResumesInTheFirstFrameWhoseScaledTimeSinceTheStartReachesTheWait) {
    struct Case {
        const char* startIn;  // "Awake" (scene load, before frame 1), "Start" or "Update" (frame 1)
        float dt, scale, wait;
        // Scale 0.5 at dt 0.25 adds 0.125 s a frame, so 1 s takes eight frames, 2 to 9; scale 2
        // adds 0.5 s and takes two, 2 and 3.
        std::uint64_t resumeFrame;
    } cases[] = {
        {"Update", 0.25f, 1, 1.0f, 5},                                // frames 2..5
        {"Start", 0.25f, 1, 1.0f, 5},  {"Awake", 0.25f, 1, 1.0f, 4},  // frames 1..4
        {"Update", 0.1f, 1, 1.0f, 11},  // ten steps of 0.1 add up to a hair under 1 in float
        {"Update", 0.3f, 1, 1.0f, 5},   // 0.9 after frame 4 is not enough
        {"Update", 0.25f, 1, 0.0f, 2},  // a zero wait still yields one frame
        {"Update", 0.25f, 2, 1.0f, 3}, {"Update", 0.25f, 0.5f, 1.0f, 9},
        {"Update", 1.0f, 1, 1.0f, 4},  // frame time capped at 1/3 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.wait << " s started in " << c.startIn << " at dt " << c.dt << " scale " << c.scale);
        TestWorld t(c.dt);
        t.world.setTimeScale(c.scale);
        std::vector<std::uint64_t> resumed;
        eng::Object* o = t.make("O");
        // Kept inactive until the callback is in place; otherwise Awake could run during
        // AddComponent, before onAwake is set.
        o->SetActive(false);
        Recorder* r = o->AddComponent<Recorder>();
        std::string when = c.startIn;
        auto start = [&](Recorder& self) {
            // The count is 0 in Awake and Start and already 1 in the first Update, so one routine
            // is started and later updates are ignored.
            if (self.updates <= 1) self.StartCoroutine(waitThenMark(c.wait, &resumed));
        };
        (when == "Awake" ? r->onAwake : when == "Start" ? r->onStart : r->onUpdate) = start;
        o->SetActive(true);
        for (int i = 0; i < 20 && resumed.empty(); ++i) t.step();
        EXPECT_EQ(resumed, (std::vector<std::uint64_t>{c.resumeFrame}));
    }
}

TEST(Routine, NextFrameResumesOneFrameLaterEvenWhenTimeStands) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        TestWorld t;
        t.world.setTimeScale(scale);
        std::vector<std::uint64_t> resumed;
        Recorder* r = t.rec("R");
        r->onUpdate = [&](Recorder& self) {
            // Starting in frame 2 gives frame 3 at either scale, since this wait counts frames and
            // not scaled time.
            if (self.updates == 2) self.StartCoroutine(nextFrameThenMark(&resumed));
        };
        t.step(5);
        EXPECT_EQ(resumed, (std::vector<std::uint64_t>{3}));
    }
}

eng::Routine chain(Recorder* self, std::vector<std::uint64_t>* marks) {
    co_await eng::WaitForSeconds{0.5f};
    marks->push_back(eng::World::current()->frameCount());
    // Started from inside a resumed routine: its wait counts from the next frame like any other.
    self->StartCoroutine(waitThenMark(0.5f, marks));
    // StartCoroutine returned as soon as the inner routine reached its wait, so this wait also
    // begins in frame 3 and ends in frame 4, ahead of the inner one.
    co_await eng::NextFrame{};
    marks->push_back(eng::World::current()->frameCount());
}

TEST(Routine, RoutineStartedByARoutineCountsFromTheNextFrame) {
    TestWorld t;
    std::vector<std::uint64_t> marks;
    Recorder* r = t.rec("R");
    r->onStart = [&](Recorder& self) { self.StartCoroutine(chain(&self, &marks)); };
    t.step(8);
    // Started in frame 1: resumes in 3; the inner one started in 3 resumes in 5; the outer's next frame is 4.
    EXPECT_EQ(marks, (std::vector<std::uint64_t>{3, 4, 5}));
}

// Lives in a coroutine frame, so its destructor shows when that frame is destroyed, even if the
// routine is suspended and never reaches its end.
struct Alive {
    bool* flag;
    explicit Alive(bool* f) : flag(f) { *f = true; }
    ~Alive() { *flag = false; }
};

eng::Routine everyFrame(int* ticks, bool* alive) {
    Alive guard(alive);
    for (;;) {
        ++*ticks;
        co_await eng::NextFrame{};
    }
}

TEST(Routine, EndsWithItsOwnerAndFreesItsFrame) {
    for (bool destroyChild : {false, true}) {
        SCOPED_TRACE(destroyChild ? "owner under a destroyed parent" : "owner destroyed");
        TestWorld t;
        eng::Object* parent = t.make("Parent");
        Recorder* r = t.rec("Owner", parent);
        int ticks = 0;
        bool alive = false;
        r->StartCoroutine(everyFrame(&ticks, &alive));
        t.step(3);
        EXPECT_EQ(ticks, 4);  // the first part runs inside StartCoroutine
        // When destroyChild is true the parent is destroyed and takes the owner with it; when
        // false the owner is destroyed directly.
        t.world.Destroy(destroyChild ? parent : r->gameObject());
        t.step(3);
        EXPECT_EQ(ticks, 4);
        EXPECT_FALSE(alive);
    }
}

TEST(Routine, DoesNotRunWhileItsObjectIsInactiveAndStopAllEndsIt) {
    TestWorld t;
    eng::Object* parent = t.make("Parent");
    Recorder* r = t.rec("Owner", parent);
    int ticks = 0;
    bool alive = false;
    r->StartCoroutine(everyFrame(&ticks, &alive));
    t.step(2);
    EXPECT_EQ(ticks, 3);
    parent->SetActive(false);
    t.step(4);
    EXPECT_EQ(ticks, 3);
    parent->SetActive(true);
    // Called from outside, this destroys the suspended frame at once, without a step. The parent
    // is active again, so the lack of ticks afterwards comes from the stop.
    r->StopAllCoroutines();
    EXPECT_FALSE(alive);
    t.step(2);
    EXPECT_EQ(ticks, 3);
}

eng::Routine stopsItself(Recorder* self, int* ticks, bool* alive) {
    Alive guard(alive);
    for (;;) {
        ++*ticks;
        co_await eng::NextFrame{};
        // Ticks are 1 at the start, 2 in frame 1 and 3 in frame 2, so frame 3 makes this call. The
        // running routine is not cut off here: it loops on to tick 4 and ends at the wait.
        if (*ticks == 3) self->StopAllCoroutines();
    }
}

TEST(Routine, StopAllFromInsideARoutineEndsItAtItsNextWait) {
    TestWorld t;
    Recorder* r = t.rec("R");
    int ticks = 0, otherTicks = 0;
    bool alive = false, otherAlive = false;
    r->StartCoroutine(stopsItself(r, &ticks, &alive));
    r->StartCoroutine(everyFrame(&otherTicks, &otherAlive));
    t.step(6);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(otherAlive);
}

eng::Routine failing() {
    // Moves the throw out of StartCoroutine and into the next step.
    co_await eng::NextFrame{};
    throw std::runtime_error("boom in routine");
}

TEST(Routine, AFailingRoutineIsLoggedAndCountedAndDoesNotStopTheFrame) {
    TestWorld t;
    t.world.rethrowExceptions = false;
    Recorder* r = t.rec("R");
    r->StartCoroutine(failing());
    t.step(3);
    EXPECT_EQ(t.world.hookExceptions(), 1u);
    EXPECT_EQ(r->updates, 3);
    // Tests see the routine's own exception.
    t.world.rethrowExceptions = true;
    r->StartCoroutine(failing());
    EXPECT_THROW(
        {
            try {
                t.step();
            } catch (const std::runtime_error& e) {
                // Checks the text here, then rethrows so that EXPECT_THROW sees the exception too.
                EXPECT_STREQ(e.what(), "boom in routine");
                throw;
            }
        },
        std::runtime_error);
}

TEST(Time, FrameTimeIsTheRealTimeCappedAtAThirdOfASecondThenScaled) {
    struct Case {
        // The cap comes before the scale: 1 s at scale 3 becomes 1/3 s and then 1 s. A negative
        // real time counts as 0.
        float real, scale, expected;
    } cases[] = {
        {0.02f, 1, 0.02f}, {0.02f, 10, 0.2f}, {1.0f, 1, 1.0f / 3}, {1.0f, 3, 1.0f}, {0.5f, 0, 0}, {-1, 1, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.real << " s at scale " << c.scale);
        eng::World w;
        w.setTimeScale(c.scale);
        w.step(c.real);
        w.step(c.real);
        EXPECT_FLOAT_EQ(eng::Time::deltaTime(), c.expected);
        EXPECT_FLOAT_EQ(w.time(), 2 * c.expected);
        EXPECT_FLOAT_EQ(w.unscaledDeltaTime(), std::clamp(c.real, 0.0f, 1.0f / 3));
    }
}

TEST(Time, ScaleSetDuringAFrameAppliesFromTheNextFrame) {
    TestWorld t(0.1f);
    Recorder* r = t.rec("R");
    std::vector<float> seen;
    r->onUpdate = [&](Recorder& self) {
        seen.push_back(eng::Time::deltaTime());
        if (self.updates == 1) eng::Time::setTimeScale(10);
    };
    t.step(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.1f);
    // The cap limits only the real 0.1 s, so the scaled frame may last a full second.
    EXPECT_FLOAT_EQ(seen[1], 1.0f);
}

}  // namespace
