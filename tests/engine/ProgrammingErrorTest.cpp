/*
 * Drives the engine through calls a game must not make and checks how each is reported. A table
 * pairs each bad call with a piece of the message it should produce, and two tests walk it with a
 * fresh world per entry: one expects an exception, the other turns rethrowing off and expects a
 * single logged line while the world keeps stepping. A last test stands apart and covers objects
 * made during world teardown.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Recorder.h"

using enginetest::Recorder;
using enginetest::TestWorld;

namespace {

// Each misuse, run once where errors are thrown (tests) and once where they are logged (play).
struct Misuse {
    const char* what;
    const char* says;  // part of the message
    std::function<void(TestWorld&)> act;
};

std::vector<Misuse> misuses() {
    return {
        {"parenting cycle", "would make it its own ancestor",
         [](TestWorld& t) {
             eng::Object* a = t.make("A");
             eng::Object* b = t.make("B", a);
             a->setParent(b);
         }},
        {"parent from another world", "another world",
         [](TestWorld& t) {
             // Building a second world makes it the current one, so t is made current again below
             // before the misuse. The foreign object belongs to this world and dies with it at the
             // end of the lambda.
             TestWorld other;
             eng::Object* foreign = other.make("Foreign");
             t.world.makeCurrent();
             t.make("A")->setParent(foreign);
         }},
        {"destroy another world's object", "another world",
         [](TestWorld& t) {
             TestWorld other;
             eng::Object* foreign = other.make("Foreign");
             t.world.makeCurrent();
             t.world.Destroy(foreign);
         }},
        {"endless chain of starts", "start hooks kept making objects",
         [](TestWorld& t) {
             // Kept alive by the recorders themselves: the chain outlives this call.
             auto spawn = std::make_shared<std::function<void(Recorder&)>>();
             *spawn = [&t, weak = std::weak_ptr(spawn)](Recorder& r) {
                 // The stored function sees itself only through a weak pointer, since owning
                 // itself would be a cycle that is never freed; each onStart holds the strong
                 // reference instead.
                 if (auto s = weak.lock())
                     t.rec("Next", r.gameObject())->onStart = [s](Recorder& n) { (*s)(n); };
             };
             t.rec("First")->onStart = [spawn](Recorder& r) { (*spawn)(r); };
             t.step();
         }},
        {"endless chain of destroys", "destroy hooks kept destroying",
         [](TestWorld& t) {
             // Each destroy hook destroys the next object: a chain longer than the rounds of one flush.
             std::vector<eng::Object*> chain;
             for (int i = 0; i < 20; ++i) chain.push_back(t.rec("C" + std::to_string(i))->gameObject());
             // The last object, C19, gets no hook, so the chain has 19 links and does end.
             for (int i = 0; i + 1 < 20; ++i) {
                 eng::Object* next = chain[size_t(i + 1)];
                 chain[size_t(i)]->GetComponent<Recorder>()->onDestroy = [&t, next](Recorder&) {
                     t.world.Destroy(next);
                 };
             }
             t.step();
             t.world.Destroy(chain[0]);
             t.step();
         }},
    };
}

}  // namespace

TEST(ProgrammingErrors, ThrownInTestsWithAMessageThatSaysWhatToDo) {
    for (const auto& m : misuses()) {
        SCOPED_TRACE(m.what);
        TestWorld t;
        try {
            m.act(t);
            ADD_FAILURE() << "no error";
        } catch (const eng::ProgrammingError& e) {
            EXPECT_NE(std::string(e.what()).find(m.says), std::string::npos) << e.what();
        }
    }
}

TEST(ProgrammingErrors, LoggedOnceInPlayAndTheGameGoesOn) {
    for (const auto& m : misuses()) {
        SCOPED_TRACE(m.what);
        eng::Debug::clear();
        TestWorld t;
        // Has to follow the constructor, which turns rethrowing on.
        t.world.rethrowExceptions = false;
        m.act(t);
        // The second run must bring the error count to at least 2 but add no second log line.
        m.act(t);
        t.world.makeCurrent();
        t.step(2);
        EXPECT_GE(t.world.programmingErrors(), 2u);
        int logged = 0;
        for (auto& l : eng::Debug::lines())
            if (l.find("Programming error:") == 0 && l.find(m.says) != std::string::npos) ++logged;
        EXPECT_GE(logged, 1);
        EXPECT_EQ(logged, 1) << "each check logs once";
    }
}

TEST(ProgrammingErrors, ObjectsMadeWhileTheWorldEndsNeverComeAlive) {
    // Declared outside the block because the destroy hook, which captures it, runs while t is torn
    // down.
    int awakened = 0;
    {
        TestWorld t;
        t.world.rethrowExceptions = false;
        t.rec("Dying")->onDestroy = [&](Recorder& r) {
            auto* late = t.make("Late")->AddComponent<Recorder>();
            late->onAwake = [&](Recorder&) { ++awakened; };
        };
        t.step();
    }
    EXPECT_EQ(awakened, 0);
    bool logged = false;
    for (auto& l : eng::Debug::lines()) logged |= l.find("while its world is ending") != std::string::npos;
    EXPECT_TRUE(logged);
}
