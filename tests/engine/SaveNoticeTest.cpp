// When the player hears that saves fail: once when they start failing or fail for a new reason, again
// after a success, and as a rare reminder while failing saves go on; never once per save.
#include <gtest/gtest.h>

#include "engine/SaveStatus.h"

namespace {

using eng::SaveNotice;
using eng::SaveStatus;

struct Step {
    const char* what;
    float seconds;      // passes before the event
    const char* event;  // "fail:<reason>", "ok", "note:<text>" or "" for time only
    const char* shown;  // the notice text expected right after, "" for none
};

void apply(const char* event) {
    const std::string e = event;
    if (e.rfind("fail:", 0) == 0) SaveStatus::reportFailure(e.substr(5), "detail of " + e.substr(5));
    if (e == "ok") SaveStatus::reportSuccess();
    if (e.rfind("note:", 0) == 0) SaveStatus::reportNotice(e.substr(5));
}

TEST(SaveNotice, ShowsOnNewFailuresFadesAndReminds) {
    const Step steps[] = {
        {"nothing failed", 1, "ok", ""},
        {"first failure", 1, "fail:the disk is full", "Progress not saved: the disk is full"},
        {"the same failure again", 1, "fail:the disk is full", "Progress not saved: the disk is full"},
        {"faded out", SaveNotice::kShowFor + SaveNotice::kFadeFor, "fail:the disk is full", ""},
        {"a new reason", 1, "fail:save.dat is a folder", "Progress not saved: save.dat is a folder"},
        {"faded again", 10, "", ""},
        {"saving works again", 1, "ok", ""},
        {"failing after a success", 1, "fail:save.dat is a folder",
         "Progress not saved: save.dat is a folder"},
        {"long quiet, no new failed save", SaveNotice::kRemindAfter + 1, "", ""},
        {"still failing later", 1, "fail:save.dat is a folder", "Progress not saved: save.dat is a folder"},
        {"saving works", 10, "ok", ""},
        // A notice is news once, whether or not saving works.
        {"a notice", 1, "note:Save file damaged", "Save file damaged"},
        {"the notice fades", SaveNotice::kShowFor + SaveNotice::kFadeFor, "ok", ""},
        {"and does not come back", SaveNotice::kRemindAfter + 1, "", ""},
        {"a second notice", 1, "note:Save file damaged", "Save file damaged"},
        {"a failure after it", 1, "fail:the disk is full", "Progress not saved: the disk is full"},
    };
    SaveStatus::reset();
    SaveNotice notice;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Time passes in frames, as in play.
        for (float t = 0; t < s.seconds; t += 0.25f) notice.update(0.25f);
        apply(s.event);
        notice.update(0.016f);
        EXPECT_EQ(notice.alpha() > 0 ? notice.text() : "", std::string(s.shown));
    }
    SaveStatus::reset();
}

TEST(SaveNotice, FadesOutOverItsFadeTime) {
    SaveStatus::reset();
    SaveNotice notice;
    SaveStatus::reportFailure("the disk is full", "d");
    notice.update(0);
    EXPECT_EQ(notice.alpha(), 1.0f);
    notice.update(SaveNotice::kShowFor + SaveNotice::kFadeFor * 0.5f);
    EXPECT_NEAR(notice.alpha(), 0.5f, 1e-4);
    notice.update(SaveNotice::kFadeFor);
    EXPECT_EQ(notice.alpha(), 0.0f);
    SaveStatus::reset();
}

}  // namespace
