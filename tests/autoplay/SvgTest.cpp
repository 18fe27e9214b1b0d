/*
 * Checks the SVG helpers from the bottom up: escaping, clock times and axis ticks first, then
 * whole charts built on them. Charts come back as strings, so the tests read them with regular
 * expressions; markerLabels and tickTexts turn the matching text elements into values that can be
 * compared. Broken input such as NaN, infinity, empty series or unequal lengths must still give
 * well-formed markup without unprintable numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "autoplay/Markup.h"
#include "autoplay/Svg.h"

using namespace mc::autoplay;
using autoplaytest::count;
using autoplaytest::hasNonFinite;
using autoplaytest::nestingFault;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Text {
    double x, y;
    std::string anchor, body;
};

// The marker labels of a chart (the axis' own texts are at the default font size).
std::vector<Text> markerLabels(const std::string& svgText) {
    // Static, so it is compiled once. It expects the attributes in exactly this order, and a
    // coordinate that is no plain decimal does not match, so such a label goes missing and the
    // count in the test fails.
    static const std::regex kText(
        R"re(<text x="([-\d.]+)" y="([-\d.]+)" text-anchor="(\w+)" font-size="10"[^>]*>([^<]*)</text>)re");
    std::vector<Text> out;
    for (std::sregex_iterator it(svgText.begin(), svgText.end(), kText), end; it != end; ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3], (*it)[4]});
    return out;
}

std::vector<std::string> tickTexts(const std::string& svgText) {
    // The anchor has to be the last attribute. A marker label anchored at its end has its font
    // size after it and is therefore not taken for a tick.
    static const std::regex kText(R"re(<text [^>]*text-anchor="end">([^<]*)</text>)re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(svgText.begin(), svgText.end(), kText), end; it != end; ++it)
        out.push_back((*it)[1]);
    return out;
}

}  // namespace

// Each character of the input is escaped once. Replacing the ampersand after the angle brackets
// would turn the new &lt; into &amp;lt; and fail the third case.
TEST(SvgText, EscapesMarkupAndQuotes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"Table 3", "Table 3"},
        {"<&>", "&lt;&amp;&gt;"},
        {R"(say "hi" & 'bye')", "say &quot;hi&quot; &amp; &#39;bye&#39;"},
        {"&amp;", "&amp;amp;"},  // already-escaped text is text too
    };
    for (auto& c : cases) EXPECT_EQ(svg::escape(c.in), c.out) << c.in;
}

// Seconds are cut off, not rounded, so 59.99 stays at 0:59 and never shows as 0:60. Minutes run on
// past the hour: 3725 = 62 * 60 + 5 gives 62:05. Negative times and those that are no number show
// as 0:00.
TEST(SvgText, ClockIsMinutesAndSeconds) {
    struct Case {
        double t;
        std::string out;
    } cases[] = {{0, "0:00"},     {59.99, "0:59"}, {60, "1:00"},   {65.9, "1:05"},
                 {3725, "62:05"}, {-3, "0:00"},    {kNaN, "0:00"}, {kInf, "0:00"}};
    for (auto& c : cases) EXPECT_EQ(svg::clock(c.t), c.out) << c.t;
}

TEST(SvgTicks, CoverTheRangeInRoundEvenSteps) {
    struct Case {
        double lo, hi;
        bool time;
    } cases[] = {{0, 7, false},     {0, 12345, false},   {-40, 260, false}, {0.01, 0.07, false},
                 {0, 2.5e9, false}, {0, 1, false},       {0, 0, false},     {500, 500, false},
                 {0, 600, true},    {0, 37, true},       {0, 5400, true},   {0, 1e300, false},
                 {kNaN, 10, false}, {-kInf, kInf, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << (c.time ? " time" : ""));
        auto t = svg::niceTicks(c.lo, c.hi, 6, c.time);
        // Stops the test here if there are fewer than two ticks, since the step is read from the
        // first two. Even an empty range such as 0 to 0 has to give that many.
        ASSERT_GE(t.size(), 2u);
        // Six is a wish, not a limit: rounding the step to a round figure and covering both ends
        // can add ticks.
        EXPECT_LE(t.size(), 14u);
        // What the ticks must cover once the limits are made usable: a limit that is not finite
        // counts as 0 and one beyond 1e15 is cut to it. NaN to 10 is checked as 0 to 10, and 0 to
        // 1e300 only has to reach 1e15.
        double lo = std::isfinite(c.lo) ? c.lo : 0, hi = std::isfinite(c.hi) ? std::min(c.hi, 1e15) : 0;
        EXPECT_LE(t.front(), std::max(lo, -1e15));
        EXPECT_GE(t.back(), hi);
        double step = t[1] - t[0];
        ASSERT_GT(step, 0);
        for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], step, step * 1e-9);
        if (c.time) {
            // Steps on a time axis fit the clock: below a minute they divide it evenly, as 10 or
            // 15 do, and from there on they are whole minutes.
            EXPECT_TRUE(step < 60 ? std::fmod(60, step) == 0 : std::fmod(step, 60) == 0) << step;
        } else {
            // Brings the step between 1 and 10: 5000 / 1000 = 5. The small addition is for powers
            // of ten whose logarithm comes out a hair too low; without it 1000 could be divided by
            // 100 and give 10.
            double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                        std::fabs(mantissa - 5) < 1e-6)
                << step;
        }
    }
    // A flat line of positive values keeps its zero line below it.
    EXPECT_EQ(svg::niceTicks(500, 500).front(), 0);
}

TEST(SvgCharts, OddDataStaysWellFormedAndFinite) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
    } cases[] = {
        {"empty", {}, {}},
        {"single point", {30}, {7}},
        {"all zero", {0, 1, 2, 3}, {0, 0, 0, 0}},
        {"huge", {0, 1e300, 2e300}, {1e300, -1e300, 3e12}},
        {"not numbers", {0, kNaN, 2, kInf}, {kInf, 5, kNaN, 1}},
        {"lengths differ", {0, 1, 2}, {4}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> charts = {
            svg::lineChart({"t", "x", "y", true}, {{"a <&> b", "#123", c.x, c.y}}),
            svg::lineChart({"t", "x", "y"}, {}),
        };
        std::vector<svg::Bar> bars;
        for (double v : c.y) bars.push_back({"m", v});
        charts.push_back(svg::barChart({"t", "x", "y"}, bars, "#123"));
        std::vector<svg::Marker> markers;
        for (double t : c.x) markers.push_back({t, "Table 1", "#123"});
        // The end of the axis is NaN without markers and otherwise 0, so markers also lie beyond
        // the end they are given.
        charts.push_back(
            svg::markerChart({"t", "x", "", true}, markers, c.x.empty() ? kNaN : 0, {{"unlock", "#123"}}));
        for (auto& s : charts) {
            EXPECT_EQ(nestingFault(s), "") << s;
            EXPECT_FALSE(hasNonFinite(s)) << s;
            EXPECT_EQ(count(s, "<svg"), 1u);
            // The series is named with markup characters, which must not reach the legend
            // unescaped.
            EXPECT_EQ(s.find("<&>"), std::string::npos);
        }
    }
    // A lone point has no line to show it, so it gets a dot.
    EXPECT_NE(svg::lineChart({}, {{"a", "#123", {30}, {7}}}).find("<circle"), std::string::npos);
}

// 12345 gives steps of 5000 up to the first tick that covers it, 15000. For 2.2 million the step
// is half a million, so every label but zero takes the M and one decimal, even where the number is
// whole, as in 1.0M.
TEST(SvgCharts, TickLabelsAreRoundAndShareAUnit) {
    auto money = tickTexts(svg::lineChart({}, {{"w", "#123", {0, 60}, {0, 12345}}}));
    EXPECT_EQ(money, (std::vector<std::string>{"0", "5000", "10000", "15000"}));
    auto big = tickTexts(svg::lineChart({}, {{"w", "#123", {0, 60}, {0, 2.2e6}}}));
    EXPECT_EQ(big, (std::vector<std::string>{"0", "0.5M", "1.0M", "1.5M", "2.0M", "2.5M"}));
}

TEST(SvgMarkers, CrowdedLabelsTakeSeparateRowsAndStayInside) {
    svg::Chart chart{"p", "time", "", true};
    // Three at once, one well clear of them, and one at the very end.
    std::vector<svg::Marker> markers = {{100, "Table 1", "#1"},
                                        {100, "Table 2", "#2"},
                                        {101, "Waiter 1", "#3"},
                                        {400, "Table 3", "#4"},
                                        {600, "Exit", "#5"}};
    auto labels = markerLabels(svg::markerChart(chart, markers, 600, {}));
    ASSERT_EQ(labels.size(), 5u);
    // All three pairs are compared, because the labels at 100, 100 and 101 would each run into
    // both others.
    EXPECT_NE(labels[0].y, labels[1].y);
    EXPECT_NE(labels[1].y, labels[2].y);
    EXPECT_NE(labels[0].y, labels[2].y);
    EXPECT_EQ(labels[3].y, labels[0].y) << "a label clear of the others goes back to the first row";
    EXPECT_EQ(labels[4].anchor, "end") << "a label at the right edge grows leftwards";
    EXPECT_LE(labels[4].x, chart.width);

    // More labels than rows still come out, overlapping rather than growing without end.
    std::vector<svg::Marker> crowd(40, {50, "Carry capacity 2", "#1"});
    // Kept in a variable because the match below points into the string.
    auto s = svg::markerChart(chart, crowd, 60, {});
    EXPECT_EQ(markerLabels(s).size(), 40u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, std::regex(R"re(viewBox="0 0 \d+ ([\d.]+)")re")));
    // Forty rows of text at size 10 would need at least 400 units, so a height below 300 shows
    // that the number of rows is limited.
    EXPECT_LT(std::stod(m[1]), 300);

    // Unnamed markers are ticks: no label, and no row taken from the named ones.
    std::vector<svg::Marker> mixed = {{100, "Table 1", "#1"}, {100, "", "#2"}, {101, "", "#2"}, {102, "Table 2", "#1"}};
    auto named = markerLabels(svg::markerChart(chart, mixed, 600, {}));
    ASSERT_EQ(named.size(), 2u);
    // The two names at 100 and 102 still collide with each other, so the ticks between them change
    // nothing about their rows.
    EXPECT_NE(named[0].y, named[1].y);
    EXPECT_EQ(named[0].y, labels[0].y) << "the first named label keeps the first row";
}
