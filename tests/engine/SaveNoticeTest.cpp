// When the player hears that saves fail: once when they start failing or fail for a new reason, again
// after a success, and as a rare reminder while failing saves go on; never once per save. And the banner's
// other notices, each shown once.
#include <gtest/gtest.h>

#include "engine/Notices.h"
#include "engine/SaveStatus.h"

namespace {

using eng::SaveNotice;
using eng::SaveStatus;

struct Step {
    const char* what;
    float seconds;      // passes before the event
    const char* event;  // "fail:<reason>", "ok" or "" for time only
    const char* shown;  // the notice text expected right after, "" for none
};

void apply(const char* event) {
    const std::string e = event;
    if (e.rfind("fail:", 0) == 0) SaveStatus::reportFailure(e.substr(5), "detail of " + e.substr(5));
    if (e == "ok") SaveStatus::reportSuccess();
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

// The game's other notices (a save found damaged in play, a level that would not open): each is news once,
// shown for a while and faded, the newest replacing the one before; nothing comes back by itself.
TEST(NoticeBanner, ShowsEachNoticeOnceAndFades) {
    eng::Notices::reset();
    eng::NoticeBanner banner;
    auto pass = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.25f) banner.update(0.25f);
    };
    auto shown = [&] { return banner.alpha() > 0 ? banner.text() : std::string(); };
    banner.update(0.016f);
    EXPECT_EQ(shown(), "") << "nothing posted";
    eng::Notices::post("Save file damaged");
    banner.update(0.016f);
    EXPECT_EQ(shown(), "Save file damaged");
    pass(eng::NoticeBanner::kShowFor + eng::NoticeBanner::kFadeFor);
    EXPECT_EQ(shown(), "") << "faded";
    pass(SaveNotice::kRemindAfter + 1);
    EXPECT_EQ(shown(), "") << "and not back";
    eng::Notices::post("Save file damaged");
    banner.update(0.016f);
    EXPECT_EQ(shown(), "Save file damaged") << "the same text posted again is news again";
    pass(1);
    eng::Notices::post("Could not open the next level");
    banner.update(0.016f);
    EXPECT_EQ(shown(), "Could not open the next level");
    EXPECT_EQ(banner.alpha(), 1.0f) << "a newer notice starts its time afresh";
    eng::Notices::reset();
}

}  // namespace
