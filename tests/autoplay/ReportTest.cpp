/*
 * Feeds hand-made timelines to the report code and compares the figures, markdown and HTML that
 * come out with values worked out by hand. The tests go from the numbers outward: served counts,
 * scene summaries and level paces first, then the tables and the page built from the same
 * timelines, and last the file on disk. A common fixture is returned by value, so a test can bend
 * its own copy without touching the others. Page checks are mostly substring searches, backed by a
 * nesting check, so wording and attribute order in the generated markup matter here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "autoplay/Markup.h"
#include "autoplay/Report.h"
#include "support/TempDir.h"

using namespace mc::autoplay;
using autoplaytest::count;
using autoplaytest::hasNonFinite;
using autoplaytest::nestingFault;
using Kind = Milestone::Kind;
namespace fs = std::filesystem;

namespace {

// Two scenes: level-1 goes quiet for 125 s between its hire and its last upgrade, court-2 never does.
// "Table service 2" is an upgrade, not a table.
Timeline fixture() {
    Timeline tl;
    // The fields are positional and begin with time, scene, wallet and the running total of
    // customers served. The total carries across the scene change, 12 at 130 s and still 12 at 200
    // s. Changing a time or a total here shifts the per-minute figures and the run length that
    // other tests expect.
    tl.samples = {
        {5, "level-1", 20, 0, 1.0, 0, 0},    {30, "level-1", 80, 3, 0.5, 0, 0},
        {65, "level-1", 10, 7, 0.2, 0.6, 1}, {130, "level-1", 300, 12, 0.0, 0.4, 1},
        {200, "court-2", 0, 12, 0.9, 0, 0},  {250, "court-2", 150, 20, 0.3, 0.5, 2},
    };
    // Table 1 and Table 2 occur in both scenes, so only the scene tells them apart. The sign's
    // name carries angle brackets, an ampersand and quotes for the escaping tests, and the hire at
    // 70 s is looked up on the page as 1:10.
    tl.milestones = {
        {10, "level-1", Kind::Unlock, "Table 1", 0},
        {40, "level-1", Kind::Unlock, "Table 2", 50},
        {70, "level-1", Kind::Hire, "Waiter 1", 100},
        {195, "level-1", Kind::Upgrade, "Table service 2", 120},
        {198, "level-1", Kind::Exit, "Exit", 200},
        {205, "court-2", Kind::Unlock, "Table 1", 0},
        {215, "court-2", Kind::Unlock, "Sign <&> \"Big\"", 30},
        {240, "court-2", Kind::Unlock, "Table 2", 60},
    };
    return tl;
}

std::string read(const fs::path& p) {
    // Binary mode keeps line endings as written, so the result can be compared byte for byte with
    // the page in memory. A file that does not open reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The table row of the page that names the scene.
std::string rowOf(const std::string& html, const std::string& scene) {
    // Matching the whole first cell keeps a scene name elsewhere on the page, such as in the
    // milestone list, from being taken for the row. An absent row comes back empty, so a test that
    // something is missing from it needs another that something is present.
    size_t at = html.find("<tr><td>" + scene + "</td>");
    return at == std::string::npos ? "" : html.substr(at, html.find("</tr>", at) - at);
}

}  // namespace

// A minute gets the rise of the total since the minute before, and a sample at exactly 60 s
// belongs to the second minute: totals 4, 6, 9 and 10 at 50, 60, 119 and 120 s give 4, 9 - 4 = 5
// and 1. A total that falls is taken as a new count from zero: 6, then 2 and 5, gives 6 in the
// first minute and 2 + 3 = 5 in the second.
TEST(ReportServed, PerMinuteFromTheRunningTotal) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        std::vector<int> perMinute;
    } cases[] = {
        {"empty timeline", {}, {}},
        {"one minute", {{1, "a", 0, 0}, {30, "a", 0, 2}, {59, "a", 0, 5}}, {5}},
        {"served before the first sample", {{1, "a", 0, 3}}, {3}},
        {"minute edges", {{50, "a", 0, 4}, {60, "a", 0, 6}, {119, "a", 0, 9}, {120, "a", 0, 10}}, {4, 5, 1}},
        {"a minute without samples", {{10, "a", 0, 2}, {130, "a", 0, 5}}, {2, 0, 3}},
        {"scene change carries the total on",
         {{50, "a", 0, 5}, {59, "a", 0, 8}, {61, "b", 0, 8}, {90, "b", 0, 11}},
         {8, 3}},
        {"a total that starts again", {{30, "a", 0, 6}, {70, "b", 0, 2}, {80, "b", 0, 5}}, {6, 5}},
    };
    for (auto& c : cases) {
        Timeline tl;
        tl.samples = c.samples;
        EXPECT_EQ(servedPerMinute(tl), c.perMinute) << c.name;
    }
    // The totals at the end of the five minutes are 3, 7, 12, 12 and 20, hence 3, 4, 5, 0 and 8.
    // The zero is the minute of the scene change.
    EXPECT_EQ(servedPerMinute(fixture()), (std::vector<int>{3, 4, 5, 0, 8}));
}

TEST(ReportSummary, TablesPerSceneInTheOrderPlayed) {
    auto tl = fixture();
    auto sc = sceneSummaries(tl);
    ASSERT_EQ(sc.size(), 2u);
    EXPECT_EQ(sc[0].scene, "level-1");
    EXPECT_EQ(sc[0].firstTable, 10);
    EXPECT_EQ(sc[0].lastTable, 40) << "an upgrade named after tables is no table";
    EXPECT_EQ(sc[1].scene, "court-2");
    EXPECT_EQ(sc[1].firstTable, 205);
    EXPECT_EQ(sc[1].lastTable, 240);
    // The run's length reaches to the last sample at 250 s, past the last milestone at 240 s.
    EXPECT_EQ(runLength(tl), 250);

    // A scene known only from its samples still gets a summary, with its table times and gap left
    // empty rather than set to zero.
    Timeline none;
    none.samples = {{3, "only", 0, 0}};
    auto one = sceneSummaries(none);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(one[0].firstTable);
    EXPECT_FALSE(one[0].longestGap);
}

TEST(ReportSummary, LongestGapIsBetweenPurchasesOfOneScene) {
    struct Case {
        std::vector<double> times;  // of purchases in the scene; another scene buys 5 s after each
        bool gap;
        double from, to;
        bool flagged;
    } cases[] = {
        {{}, false, 0, 0, false},
        {{10}, false, 0, 0, false},
        {{10, 130}, true, 10, 130, false},  // exactly two minutes is not yet over
        {{10, 131}, true, 10, 131, true},
        {{0, 50, 60, 200, 210}, true, 60, 200, true},
        {{0, 100, 150, 250}, true, 0, 100, false},  // a tie goes to the first
        {{200, 10, 60}, true, 60, 200, true},       // out of order as recorded
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.times));
        Timeline tl;
        for (double t : c.times) {
            // The label holds the purchase's time, so the gap's starting purchase can be checked
            // by name as well as by number.
            tl.milestones.push_back({t, "s", Kind::Upgrade, "at " + std::to_string(int(t)), 1});
            // The other scene's purchases fall inside the gaps under test. Were the scenes mixed,
            // 10 and 130 would be split at 15 and the gap would shrink from 120 s to 115 s.
            tl.milestones.push_back({t + 5, "other", Kind::Unlock, "Table x", 1});
        }
        auto sc = sceneSummaries(tl);
        auto it = std::find_if(sc.begin(), sc.end(), [](auto& s) { return s.scene == "s"; });
        // No samples are given here, so a scene without purchases is not known at all and must be
        // missing from the summaries.
        if (c.times.empty()) {
            EXPECT_EQ(it, sc.end());
            continue;
        }
        ASSERT_NE(it, sc.end());
        // This has to stop the test on a mismatch, since the lines below read through the optional
        // gap.
        ASSERT_EQ(bool(it->longestGap), c.gap);
        if (!c.gap) continue;
        EXPECT_EQ(it->longestGap->from, c.from);
        EXPECT_EQ(it->longestGap->to, c.to);
        EXPECT_EQ(it->longestGap->fromWhat, "at " + std::to_string(int(c.from)));
        EXPECT_EQ(it->longestGap->tooLong(), c.flagged);
    }

    // On the page: the gap of level-1 (1:10 to 3:15) is marked, court-2's is not; the step from one
    // scene to the next is no gap of either.
    auto tl = fixture();
    auto sc = sceneSummaries(tl);
    EXPECT_EQ(sc[0].longestGap->from, 70);
    EXPECT_EQ(sc[0].longestGap->to, 195);
    EXPECT_EQ(sc[1].longestGap->from, 215);
    auto html = reportHtml(tl, "run");
    auto level = rowOf(html, "level-1"), court = rowOf(html, "court-2");
    EXPECT_NE(level.find("class=\"long\""), std::string::npos) << level;
    EXPECT_NE(level.find("1:10"), std::string::npos) << level;
    EXPECT_NE(level.find("3:15"), std::string::npos) << level;
    EXPECT_EQ(court.find("class=\"long\""), std::string::npos) << court;
    // 215 s is 3:35, the start of this scene's longest gap. Finding it also shows that the row
    // exists, without which the check above for no mark would pass on an empty string.
    EXPECT_NE(court.find("3:35"), std::string::npos) << court;
}

// A level's pace counts from its own start: the run's for the first level, the arrival for the next, whose
// first purchase may come late; the exit ends the level, and what is bought after it is no gap of it.
TEST(ReportPace, EachLevelFromItsStartToItsExit) {
    auto at = [](double t, const char* scene, Kind k, const char* what) {
        return Milestone{t, scene, k, what, 1};
    };
    // Three visits to two levels. The milestone named by kArrived has the same kind as a bought
    // exit, so its name alone marks the start of a visit. The first level has no arrival and
    // starts with the run.
    Timeline tl;
    tl.samples = {{1, "level-1", 0, 0}};
    for (int n = 1; n <= 6; ++n)
        tl.milestones.push_back(
            at(30.0 * n, "level-1", Kind::Unlock, ("Table " + std::to_string(n)).c_str()));
    tl.milestones.push_back(at(200, "level-1", Kind::Upgrade, "Table service 2"));  // an upgrade, no table
    tl.milestones.push_back(at(250, "level-1", Kind::Exit, "Exit"));
    tl.milestones.push_back(at(250, "level-2", Kind::Exit, Milestone::kArrived));
    tl.milestones.push_back(at(400, "level-2", Kind::Unlock, "Table 1"));
    tl.milestones.push_back(at(420, "level-2", Kind::Exit, "Exit"));
    // Counted in, this upgrade would make a gap of 480 s after the exit at 420 s and displace the
    // expected one of 150 s.
    tl.milestones.push_back(at(900, "level-2", Kind::Upgrade, "VIP tips 5"));      // after the exit
    tl.milestones.push_back(at(910, "level-1", Kind::Exit, Milestone::kArrived));  // back again
    tl.milestones.push_back(at(950, "level-1", Kind::Upgrade, "Carry capacity 3"));

    auto paces = levelPaces(tl);
    // There is one pace for each visit, so coming back to level-1 gives a third entry instead of
    // adding to the first.
    ASSERT_EQ(paces.size(), 3u);
    const LevelPace &one = paces[0], &two = paces[1], &again = paces[2];
    EXPECT_EQ(one.scene, "level-1");
    EXPECT_EQ(one.start, 0);
    EXPECT_EQ(one.tables, (std::vector<double>{30, 60, 90, 120, 150, 180}));
    EXPECT_EQ(one.firstUnlock(), 30);
    // Tables are numbered from one: the fifth was bought at 150 s. Asking for a table not reached
    // gives an empty value.
    EXPECT_EQ(one.table(5), 150);
    EXPECT_FALSE(one.table(10));
    EXPECT_EQ(one.opened, 250);
    ASSERT_TRUE(one.longestGap);
    EXPECT_EQ(one.longestGap->length(), 50);
    EXPECT_EQ(one.longestGap->toWhat, "Exit");

    EXPECT_EQ(two.scene, "level-2");
    EXPECT_EQ(two.start, 250);
    // Table and exit times are relative to the arrival at 250 s: 400 - 250 = 150 and 420 - 250 =
    // 170. The gap's ends below stay in run time, 250 and 400, and only the printed tables turn
    // them into level time.
    EXPECT_EQ(two.tables, (std::vector<double>{150}));
    EXPECT_EQ(two.opened, 170);
    ASSERT_TRUE(two.longestGap);
    EXPECT_EQ(two.longestGap->from, 250) << "the wait for the first purchase after arriving is a gap";
    EXPECT_EQ(two.longestGap->fromWhat, Milestone::kArrived);
    EXPECT_EQ(two.longestGap->to, 400);
    EXPECT_TRUE(two.longestGap->tooLong());

    EXPECT_EQ(again.scene, "level-1");
    EXPECT_EQ(again.start, 910);
    EXPECT_TRUE(again.tables.empty());
    EXPECT_FALSE(again.opened);
    EXPECT_EQ(again.longestGap->length(), 40);

    // From the start of a run with nothing bought yet, and a run of no samples at all.
    Timeline quiet;
    quiet.samples = {{1, "level-1", 0, 0}, {90, "level-1", 0, 0}};
    ASSERT_EQ(levelPaces(quiet).size(), 1u);
    EXPECT_FALSE(levelPaces(quiet)[0].longestGap);
    // With one purchase the wait from the run's start becomes the gap, from 0 to 130 s, even
    // though the last sample is at 90 s. Before it, the same run has no gap, as there is no
    // purchase to end one.
    quiet.milestones.push_back(at(130, "level-1", Kind::Upgrade, "Carry capacity 1"));
    EXPECT_EQ(levelPaces(quiet)[0].longestGap->fromWhat, "start");
    EXPECT_EQ(levelPaces(quiet)[0].longestGap->length(), 130);
    EXPECT_TRUE(levelPaces({}).empty());

    // As the markdown table scripts/balance.sh reads: times from each level's start.
    auto md = paceTable(tl);
    EXPECT_EQ(
        md.rfind(
            "| level | first unlock | table 5 | table 10 | table 15 | last table | opened | longest gap |\n",
            0),
        0u);
    // A dash stands for a table not reached, and the last-table column puts the number of tables
    // before the time. The longest gap is 200 s to 250 s, printed as 3:20 to 4:10.
    EXPECT_NE(md.find("| level-1 | 0:30 | 2:30 | - | - | (6) 3:00 | 4:10 | 50 s, 3:20 Table service 2 to "
                      "4:10 Exit |\n"),
              std::string::npos)
        << md;
    EXPECT_NE(
        md.find("| level-2 | 2:30 | - | - | - | (1) 2:30 | 2:50 | 150 s, 0:00 Arrived to 2:30 Table 1 |\n"),
        std::string::npos)
        << md;
    // And on the page, the long gap marked.
    auto html = reportHtml(tl, "run");
    EXPECT_NE(html.find("<td class=\"long\">150 s, 0:00 Arrived &rarr; 2:30 Table 1</td>"),
              std::string::npos);
}

// A renovation starts the build again: the levels after it are a second pass, each its own row from its
// own arrival, even where the pass starts again in the level the court was renovated from.
TEST(ReportPace, ARenovationStartsASecondPassOfTheLevels) {
    auto at = [](double t, const char* scene, Kind k, const char* what) {
        return Milestone{t, scene, k, what, 1};
    };
    Timeline tl;
    tl.samples = {{1, "level-1", 0, 0}};
    // The passes split at the two renovations. After the first, an arrival at 310 s opens level-1
    // again; after the second there is no arrival, so the purchase at 420 s has to open the fifth
    // pace itself.
    tl.milestones = {
        at(60, "level-1", Kind::Unlock, "Table 1"),
        at(100, "level-1", Kind::Exit, "Exit"),
        at(100, "level-2", Kind::Exit, Milestone::kArrived),
        at(200, "level-2", Kind::Unlock, "Table 1"),
        at(300, "level-2", Kind::Exit, "Exit"),
        at(310, "level-2", Kind::Renovate, "Renovation 1"),
        at(310, "level-1", Kind::Exit, Milestone::kArrived),
        at(330, "level-1", Kind::Unlock, "Table 1"),
        at(370, "level-1", Kind::Exit, "Exit"),
        at(370, "level-2", Kind::Exit, Milestone::kArrived),
        at(400, "level-2", Kind::Renovate, "Renovation 2"),
        at(420, "level-2", Kind::Unlock, "Table 1"),
    };
    auto paces = levelPaces(tl);
    ASSERT_EQ(paces.size(), 5u);
    const int passes[] = {1, 1, 2, 2, 3};
    // The first pass shows the bare level name, and later ones add the pass number, which keeps
    // rows of the same level apart.
    const char* names[] = {"level-1", "level-2", "level-1 #2", "level-2 #2", "level-2 #3"};
    for (size_t i = 0; i < paces.size(); ++i) {
        EXPECT_EQ(paces[i].pass, passes[i]) << i;
        EXPECT_EQ(paceName(paces[i]), names[i]);
    }
    EXPECT_EQ(paces[0].opened, 100);
    EXPECT_EQ(paces[2].start, 310);
    EXPECT_EQ(paces[2].opened, 60) << "the second pass counts from its own arrival";
    EXPECT_EQ(paces[2].tables, (std::vector<double>{20}));
    EXPECT_EQ(paces[4].start, 420) << "a pass begun without an arrival begins at its first purchase";
    auto md = paceTable(tl);
    EXPECT_NE(md.find("| level-1 #2 | 0:20 | - | - | - | (1) 0:20 | 1:00 |"), std::string::npos) << md;
}

// Renovations and absences, in time order, with what each absence paid; nothing of them in a plain run.
TEST(ReportCourt, RenovationsAndAbsencesWithWhatTheyPaid) {
    Timeline tl;
    tl.samples = {{1, "level-1", 0, 0}, {500, "level-1", 0, 0, 0, 0, 0, 1.5}};
    tl.milestones = {{310, "level-2", Kind::Renovate, "Renovation 1 (income \u00d71.5)", 0}};
    // The first absence paid $1800 where play earned $300 a minute, so it is worth 1800 / 300 =
    // 6.0 minutes of play. The second leaves that rate out, and its row drops the comparison.
    // Negative seconds are what turn its label into a clock that ran back.
    tl.absences = {{0, "level-1", 3600, 1800, 3600, 1800, 300}, {400, "level-1", -600, 0, 0, 0}};
    const std::string md = courtTable(tl);
    // The rows are merged by time: the renovation at 310 s lands between the absences at 0 and 400
    // s, although the two kinds are stored in separate lists.
    EXPECT_EQ(md,
              "| time | scene | what | detail |\n|---:|---|---|---|\n"
              "| 0:00 | level-1 | Away | 3600 s away; the card showed $1800 for 3600 s, $1800 credited; play "
              "earned $300 a minute before: 6.0 min of play |\n"
              "| 5:10 | level-2 | Renovation 1 (income \u00d71.5) |  |\n"
              "| 6:40 | level-1 | Clock ran back | -600 s away; the card showed $0 for 0 s, $0 credited |\n");
    const std::string html = reportHtml(tl, "run");
    EXPECT_NE(
        html.find("1 renovation(s) &middot; income &times;1.5 at the end &middot; 2 absence(s) &middot; "
                  "$1800 credited for time away"),
        std::string::npos);
    EXPECT_NE(html.find("<td>Clock ran back</td>"), std::string::npos);
    EXPECT_EQ(nestingFault(html), "");
    // A run with neither renovation nor absence gives an empty string, not a table with only its
    // header.
    EXPECT_EQ(courtTable(fixture()), "");
}

TEST(ReportPage, WellFormedAndFiniteForAnyRun) {
    auto huge = fixture();
    // Served goes from 0 to INT_MAX in one step between 65 and 130 s, the largest rise an int
    // total can make from zero, while the wallet stays at its top throughout.
    for (auto& s : huge.samples) s.wallet = INT_MAX, s.served = s.t > 100 ? INT_MAX : 0;
    // A milestone this far beyond the last sample at 250 s strains the time axis and the clock
    // text.
    huge.milestones.push_back({1e12, "level-1", Kind::Exit, "Exit", INT_MAX});
    Timeline single;
    single.samples = {{1, "a", 5, 0}};
    Timeline zeros;
    // Ninety seconds of zeros leave the charts no height to scale by, where a division by the
    // largest value would print nan or inf.
    for (int t = 0; t < 90; ++t) zeros.samples.push_back({double(t), "a", 0, 0});
    struct Case {
        const char* name;
        Timeline tl;
    } cases[] = {{"fixture", fixture()},
                 {"empty", {}},
                 {"single sample", single},
                 {"all zero", zeros},
                 {"huge", huge}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto html = reportHtml(c.tl, "Level 1 autoplay");
        EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_EQ(nestingFault(html), "");
        // The number of charts does not depend on the data: an empty timeline still draws four.
        EXPECT_EQ(count(html, "<svg"), 4u);
        EXPECT_EQ(count(html, "</svg>"), 4u);
        EXPECT_FALSE(hasNonFinite(html));
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
    }
}

TEST(ReportPage, TextFromTheGameStaysEscaped) {
    auto tl = fixture();
    // The scene name, the problem text and the title reach the page by different ways, so each
    // gets its own special characters. The raw bracketed text must then be found nowhere on the
    // page.
    tl.samples[0].scene = "<&>";
    tl.problems = {"wallet < 0 & \"stuck\""};
    auto html = reportHtml(tl, "run <&>");
    EXPECT_EQ(html.find("<&>"), std::string::npos);
    EXPECT_EQ(html.find("\"Big\""), std::string::npos);
    EXPECT_GE(count(html, "Sign &lt;&amp;&gt; &quot;Big&quot;"), 2u) << "in the table and on the chart";
    EXPECT_GE(count(html, "run &lt;&amp;&gt;"), 2u) << "title and heading";
    EXPECT_NE(html.find("wallet &lt; 0 &amp; &quot;stuck&quot;"), std::string::npos);
    EXPECT_EQ(nestingFault(html), "");
}

TEST(ReportPage, ProblemsInRedOrAllHeld) {
    auto tl = fixture();
    auto fine = reportHtml(tl, "run");
    EXPECT_NE(fine.find("class=\"ok\""), std::string::npos);
    EXPECT_NE(fine.find("all invariants held"), std::string::npos);

    tl.problems = {"money created from nothing at 1:02", "bot 2 stuck at 3:10"};
    auto bad = reportHtml(tl, "run");
    // The message that the checks held and the list of problems exclude each other, so the first
    // must vanish once a problem is recorded.
    EXPECT_EQ(bad.find("all invariants held"), std::string::npos);
    size_t list = bad.find("<ul class=\"bad\">");
    ASSERT_NE(list, std::string::npos);
    EXPECT_GT(bad.find("money created from nothing at 1:02"), list);
    EXPECT_GT(bad.find("bot 2 stuck at 3:10"), list);
}

TEST(ReportPage, MilestonesListedWithTimeAndPrice) {
    auto html = reportHtml(fixture(), "run");
    EXPECT_NE(html.find("<td>1:10</td><td>level-1</td><td style=\"color:#2657a8\">hire</td><td>Waiter 1</td>"
                        "<td class=\"n\">100</td>"),
              std::string::npos);
}

TEST(ReportMarkdown, OneRowPerMilestone) {
    auto tl = fixture();
    // A bare pipe would start a new cell and a line break a new row. The pipe is expected back
    // with a backslash and the break as a space.
    tl.milestones[0].what = "Table | left\nside";
    auto md = milestoneTable(tl);
    EXPECT_EQ(md.rfind("| time | scene | kind | what | price |\n|---:|", 0), 0u);
    // One line for each milestone plus the two header lines; a break left inside a cell would
    // raise the count.
    EXPECT_EQ(count(md, "\n"), tl.milestones.size() + 2);
    EXPECT_NE(md.find("| 0:10 | level-1 | unlock | Table \\| left side | 0 |\n"), std::string::npos) << md;
    // Markdown cells keep angle brackets, ampersands and quotes as they are, unlike the page.
    EXPECT_NE(md.find("| 3:35 | court-2 | unlock | Sign <&> \"Big\" | 30 |\n"), std::string::npos) << md;
    EXPECT_EQ(milestoneTable({}), "| time | scene | kind | what | price |\n|---:|---|---|---|---:|\n");
}

TEST(ReportWrite, WritesThePageWholeAndReplacesAnOldOne) {
    testsupport::TempDir dir("report");
    auto path = dir.write("run.html", "an older report");
    std::string error;
    ASSERT_TRUE(writeReport(path, fixture(), "run", error)) << error;
    EXPECT_EQ(read(path), reportHtml(fixture(), "run"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
}

TEST(ReportWrite, UnwritablePathIsNamedWithItsReason) {
    testsupport::TempDir dir("report");
    // A folder where the page should go: the page is written, but cannot take the folder's place.
    fs::create_directories(dir.path / "run.html");
    // A file inside makes the folder non-empty, so it cannot be replaced like an empty one, and
    // its survival is checked at the end.
    dir.write("run.html/kept", "");
    struct Case {
        const char* name;
        std::string path, reason;
    } cases[] = {
        {"missing folder", (dir.path / "missing" / "run.html").string(), "No such file or directory"},
        {"a folder in the way", (dir.path / "run.html").string(), ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(writeReport(c.path, fixture(), "run", error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The system's wording for the second case is not fixed here, so the length stands in for
        // it: the error must be at least nine characters longer than the path.
        EXPECT_GT(error.size(), c.path.size() + 8) << "a reason, not just the path: " << error;
    }
    // A failed write must not create the folder it lacked.
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "no temporary file left behind";
    EXPECT_TRUE(fs::exists(dir.path / "run.html" / "kept"));
}
