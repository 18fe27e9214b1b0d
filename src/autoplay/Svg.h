#pragma once
#include <string>
#include <string_view>
#include <vector>

// Just enough SVG for the economy report: line, bar and event charts as self-contained <svg> elements
// that scale to the page's width. Every text is escaped; labels come from game content.
namespace mc::autoplay::svg {

std::string escape(std::string_view text);

// Game seconds as m:ss (minutes go past 59 rather than to hours).
std::string clock(double seconds);

// Round tick values covering [lo, hi] (the first at or below lo, the last at or above hi). Time axes step
// in whole seconds and minutes instead of powers of ten.
std::vector<double> niceTicks(double lo, double hi, int target = 6, bool time = false);

struct Chart {
    std::string title;  // for screen readers; the page shows its own heading
    std::string xTitle, yTitle;
    bool xTime = false;  // x in game seconds, ticked as m:ss
    int width = 720, height = 260;
};

struct Series {
    std::string name, color;
    std::vector<double> x, y;
};

struct Bar {
    std::string label;
    double value = 0;
};

struct Marker {
    double t = 0;
    std::string label, color;
};

struct LegendEntry {
    std::string name, color;
};

// y starts at zero unless a value lies below it.
std::string lineChart(const Chart& chart, const std::vector<Series>& series);
std::string barChart(const Chart& chart, const std::vector<Bar>& bars, const std::string& color);
// Events along a time axis from 0 to at least tEnd; labels that would overlap go to further rows.
std::string markerChart(const Chart& chart, const std::vector<Marker>& markers, double tEnd,
                        const std::vector<LegendEntry>& legend);

}  // namespace mc::autoplay::svg
