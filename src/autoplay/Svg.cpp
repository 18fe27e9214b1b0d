/*
 * Builds line, bar and event charts as strings of SVG. Each chart function reduces its data to a
 * range, has niceTicks round that range to axis ticks, and puts the outer ticks into a Frame,
 * whose X and Y turn data values into pixels. The axes, legend and marks are then appended in
 * paint order, so later pieces cover earlier ones. Values pass through tame and text through
 * escape on their way into the markup. Nothing is kept between calls.
 */
#include "autoplay/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mc::autoplay::svg {

namespace {

// Beyond this a chart says nothing more, and spans of clamped values stay finite.
constexpr double kLimit = 1e15;
constexpr double kLeft = 62, kRight = 18, kBottom = 46;
constexpr double kCharWidth = 6.2;  // a rough average at the charts' font size, for laying out labels

// NaN and both infinities become 0, not the limit, so a bad value lands on the zero line.
double tame(double v) { return std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0; }

// The longest result, -1e15 with one decimal, takes 19 characters, well inside the buffer.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", tame(v));
    return buf;
}

// Counts bytes, so text with multi-byte UTF-8 characters is taken to be wider than it is.
double textWidth(const std::string& s) { return kCharWidth * static_cast<double>(s.size()); }

// Gives the smallest round step that covers the span in at most `target` steps. The span must be
// above zero, because its logarithm is taken. A span of 23 with target 5 gives raw 4.6 and a step
// of 5.
double niceStep(double span, int target, bool time) {
    double raw = span / std::max(target, 1);
    if (time) {
        for (double s : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
            if (raw <= s) return s;
        // Past an hour the step is a round number of hours: 5000 s is 1.39 h, which becomes 2 h,
        // or 7200 s.
        return 3600 * niceStep(raw / 3600, 1, false);
    }
    // p is the power of ten at or below raw, which leaves f between 1 and 10. For raw 0.03, p is
    // 0.01 and f is 3, so the step is 0.05.
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / p;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
}

// One unit for a whole axis (chosen by its largest tick), so that labels read 0.5M, 1.0M rather than
// 500000, 1.0M.
std::string tickLabel(double v, double step, bool time, double largest) {
    if (std::fabs(v) < step * 1e-6) return time ? clock(0) : "0";  // no "-0" from sums of steps
    if (time) return clock(v);
    double scale = 1;
    const char* suffix = "";
    // Largest unit first, so the first match is the right one; below a million the digits are
    // written out.
    for (auto [s, name] : {std::pair{1e12, "T"}, {1e9, "B"}, {1e6, "M"}})
        if (largest >= s) {
            scale = s, suffix = name;
            break;
        }
    // Just enough decimals to tell neighbouring ticks apart: a step of 500000 in M is 0.5, which
    // needs one. The 1e-9 keeps rounding noise in the logarithm from adding another.
    double d = step / scale;
    int decimals = d >= 1 ? 0 : std::min(3, static_cast<int>(std::ceil(-std::log10(d) - 1e-9)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f%s", decimals, v / scale, suffix);
    return buf;
}

// The plot area in pixels and the data range it shows. x0 and x1 must differ, and so must y0 and
// y1, since X and Y divide by their difference.
struct Frame {
    double width, height, top;
    double x0, x1, y0, y1;
    double left() const { return kLeft; }
    double right() const { return width - kRight; }
    double bottom() const { return height - kBottom; }
    // At width 720 the plot runs from 62 to 702, so on an axis from 0 to 60 the value 30 lands at
    // 382.
    double X(double x) const { return left() + (tame(x) - x0) / (x1 - x0) * (right() - left()); }
    // Subtracted from the bottom because SVG counts y downwards.
    double Y(double y) const { return bottom() - (tame(y) - y0) / (y1 - y0) * (bottom() - top); }
};

// The viewBox fixes the drawing's own units, while the style lets it shrink with the page but not
// grow past c.width. The caller appends the closing tag.
std::string open(const Chart& c, double height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(c.width) + " " +
           num(height) + "\" width=\"100%\" style=\"max-width:" + std::to_string(c.width) +
           "px\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\"><title>" + escape(c.title) +
           "</title>\n";
}

// `s` is escaped here, so pass it raw. `extra` goes into the tag as it is and must start with a
// space and already be escaped.
std::string text(double x, double y, const std::string& s, const char* anchor,
                 const std::string& extra = "") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
           escape(s) + "</text>\n";
}

// Lays the legend out in rows across the top; returns the height it takes.
double legend(const std::vector<LegendEntry>& entries, double width, std::string* out) {
    // With `out` null it only measures. One row takes 24 pixels, each further row 16 more, and no
    // named entry at all takes 8.
    double x = kLeft, y = 14;
    bool any = false;
    for (auto& e : entries) {
        if (e.name.empty()) continue;
        double w = 18 + textWidth(e.name) + 12;
        // `any` keeps a first entry that is too wide on the first row instead of leaving that row
        // blank.
        if (any && x + w > width - kRight) x = kLeft, y += 16;
        if (out)
            *out += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 9) + "\" width=\"12\" height=\"10\" fill=\"" +
                    escape(e.color) + "\"/>\n" + text(x + 16, y, e.name, "start");
        x += w;
        any = true;
    }
    return any ? y + 10 : 8;
}

std::vector<LegendEntry> legendOf(const std::vector<Series>& series) {
    std::vector<LegendEntry> l;
    for (auto& s : series) l.push_back({s.name, s.color});
    return l;
}

// Grid lines and labels for y; labels for x when ticks are given, and both axis titles.
double largest(const std::vector<double>& ticks) {
    // Goes by magnitude, so an axis that lies mostly below zero gets its unit too.
    double m = 0;
    for (double v : ticks) m = std::max(m, std::fabs(v));
    return m;
}

// Ticks must be evenly spaced, as the gap between the first two sets the decimals of all labels.
// An empty list leaves out that axis's ticks and labels; the base line is drawn regardless.
std::string axes(const Frame& f, const Chart& c, const std::vector<double>& xt,
                 const std::vector<double>& yt) {
    std::string s;
    double ystep = yt.size() > 1 ? yt[1] - yt[0] : 1;
    for (double v : yt) {
        s += "<line x1=\"" + num(f.left()) + "\" x2=\"" + num(f.right()) + "\" y1=\"" + num(f.Y(v)) +
             "\" y2=\"" + num(f.Y(v)) + "\" stroke=\"#ddd\"/>\n";
        s += text(f.left() - 6, f.Y(v) + 4, tickLabel(v, ystep, false, largest(yt)), "end");
    }
    double xstep = xt.size() > 1 ? xt[1] - xt[0] : 1;
    for (double v : xt) {
        s += "<line x1=\"" + num(f.X(v)) + "\" x2=\"" + num(f.X(v)) + "\" y1=\"" + num(f.bottom()) +
             "\" y2=\"" + num(f.bottom() + 4) + "\" stroke=\"#888\"/>\n";
        s += text(f.X(v), f.bottom() + 16, tickLabel(v, xstep, c.xTime, largest(xt)), "middle");
    }
    s += "<line x1=\"" + num(f.left()) + "\" x2=\"" + num(f.right()) + "\" y1=\"" + num(f.bottom()) +
         "\" y2=\"" + num(f.bottom()) + "\" stroke=\"#888\"/>\n";
    s += text((f.left() + f.right()) / 2, f.height - 8, c.xTitle, "middle");
    // Turned about its own anchor point, so it stays centred on the plot's height.
    if (!c.yTitle.empty())
        s += text(14, (f.top + f.bottom()) / 2, c.yTitle, "middle",
                  " transform=\"rotate(-90 14 " + num((f.top + f.bottom()) / 2) + ")\"");
    return s;
}

std::string noData(const Frame& f) {
    return text((f.left() + f.right()) / 2, (f.top + f.bottom()) / 2, "no data", "middle", " fill=\"#888\"");
}

}  // namespace

// Escapes both kinds of quote, so the result fits attribute values as well as element text. Apply
// it once only: a second pass would turn &lt; into &amp;lt;.
std::string escape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in) switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    return out;
}

// Negative and non-finite times give 0:00, and fractions are cut off, so 125.9 reads 2:05. The cap
// keeps the cast to long in range.
std::string clock(double seconds) {
    long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::min(seconds, 1e9)) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// For 0 to 23 with target 5 the step is 5, and the ticks run from 0 to 25. The result has at least
// two ticks with the last above the first, which Frame relies on.
std::vector<double> niceTicks(double lo, double hi, int target, bool time) {
    lo = tame(lo), hi = tame(hi);
    if (lo > hi) std::swap(lo, hi);
    // A span of nearly nothing is widened before niceStep divides by it: 7 to 7 becomes 0 to 8,
    // and -5 to -5 becomes -6 to -4.
    if (hi - lo < 1e-9 * std::max(1.0, std::fabs(hi))) {
        double pad = lo == 0 && hi == 0 ? 1 : std::max(1.0, std::fabs(hi) * 0.1);
        lo = lo >= 0 ? 0 : lo - pad;  // a flat line of positive values keeps its zero line
        hi += pad;
    }
    double step = niceStep(hi - lo, target, time);
    double first = std::floor(lo / step) * step, last = std::ceil(hi / step) * step;
    // Rounded because the quotient may fall just short of a whole number. The cap matters only for
    // large targets, where the ticks may then end below hi.
    int n = std::min(60, static_cast<int>(std::lround((last - first) / step)));
    std::vector<double> ticks;
    // Multiplying instead of adding up keeps rounding errors from growing along the axis.
    for (int i = 0; i <= n; ++i) ticks.push_back(first + i * step);
    return ticks;
}

std::string lineChart(const Chart& c, const std::vector<Series>& series) {
    // The x range starts inside out, so the first point sets both ends; y starts at zero to keep
    // the zero line in view.
    double xmin = INFINITY, xmax = -INFINITY, ymin = 0, ymax = 0;
    std::vector<std::vector<std::pair<double, double>>> pts(series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        auto& s = series[i];
        for (size_t k = 0; k < std::min(s.x.size(), s.y.size()); ++k) {
            // A dropped point leaves no gap: the line joins its neighbours directly.
            if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) continue;
            double x = tame(s.x[k]), y = tame(s.y[k]);
            pts[i].push_back({x, y});
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
    }
    // Still inside out means that no point was kept; a made-up range then lets the axes be drawn.
    bool empty = xmin > xmax;
    if (empty) xmin = 0, xmax = c.xTime ? 60 : 1;
    auto xt = niceTicks(xmin, xmax, 6, c.xTime), yt = niceTicks(ymin, ymax, 5);

    std::string body;
    // The legend is laid out before the frame because its height decides where the plot begins.
    double top = legend(legendOf(series), c.width, &body) + 6;
    Frame f{double(c.width), double(c.height), top, xt.front(), xt.back(), yt.front(), yt.back()};
    std::string s = open(c, c.height) + axes(f, c, xt, yt) + body;
    for (size_t i = 0; i < series.size(); ++i) {
        std::string color = escape(series[i].color);
        // A polyline through one point paints nothing, so a lone point becomes a dot.
        if (pts[i].size() == 1)
            s += "<circle cx=\"" + num(f.X(pts[i][0].first)) + "\" cy=\"" + num(f.Y(pts[i][0].second)) +
                 "\" r=\"3\" fill=\"" + color + "\"/>\n";
        if (pts[i].size() < 2) continue;
        s += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + color + "\" points=\"";
        for (auto [x, y] : pts[i]) s += num(f.X(x)) + "," + num(f.Y(y)) + " ";
        s += "\"/>\n";
    }
    if (empty) s += noData(f);
    return s + "</svg>\n";
}

// The x axis counts bars: bar i owns the stretch from i to i + 1, and its label is centred at i +
// 0.5.
std::string barChart(const Chart& c, const std::vector<Bar>& bars, const std::string& color) {
    double ymin = 0, ymax = 0;
    for (auto& b : bars) ymin = std::min(ymin, tame(b.value)), ymax = std::max(ymax, tame(b.value));
    auto yt = niceTicks(ymin, ymax, 5);
    // At least 1, so that an empty chart doesn't divide by zero.
    double n = std::max<double>(bars.size(), 1);
    Frame f{double(c.width), double(c.height), 12, 0, n, yt.front(), yt.back()};
    std::string s = open(c, c.height) + axes(f, c, {}, yt);
    double band = (f.right() - f.left()) / n;
    // Thinned so that labels keep apart however long the run.
    size_t every = std::max<size_t>(1, static_cast<size_t>(std::ceil(n * 30 / (f.right() - f.left()))));
    for (size_t i = 0; i < bars.size(); ++i) {
        double v = tame(bars[i].value);
        // A rect can't have a negative height, so y is the upper of the two edges; bars below zero
        // hang down from the zero line.
        double y = std::min(f.Y(v), f.Y(0)), h = std::fabs(f.Y(v) - f.Y(0));
        // A step of 1 gives the tooltip whole numbers below a million and three decimals from
        // there on: 2500000 reads 2.500M.
        s += "<rect x=\"" + num(f.X(i) + band * 0.1) + "\" y=\"" + num(y) + "\" width=\"" + num(band * 0.8) +
             "\" height=\"" + num(h) + "\" fill=\"" + escape(color) + "\"><title>" + escape(bars[i].label) +
             ": " + tickLabel(v, 1, false, std::fabs(v)) + "</title></rect>\n";
        // In a plot 640 pixels wide, 50 bars make `every` 3, so bars 0, 3, 6 and so on are
        // labelled.
        if (i % every == 0) s += text(f.X(i + 0.5), f.bottom() + 16, bars[i].label, "middle");
    }
    if (bars.empty()) s += noData(f);
    return s + "</svg>\n";
}

// Works in two passes: the first gives each label a row, which settles the chart's height, and the
// second draws.
std::string markerChart(const Chart& c, const std::vector<Marker>& markers, double tEnd,
                        const std::vector<LegendEntry>& legendEntries) {
    constexpr double kRow = 15;
    constexpr size_t kMaxRows = 10;
    double tmax = tame(tEnd);
    for (auto& m : markers) tmax = std::max(tmax, tame(m.t));
    auto xt = niceTicks(0, tmax, 6, true);
    // Only measured here; it is drawn once the height is known, since the opening tag states it.
    double top = legend(legendEntries, c.width, nullptr) + 6;
    // The height stays 0 until the rows are counted, so only X, left and right may be used before
    // then.
    Frame f{double(c.width), 0, top, xt.front(), xt.back(), 0, 1};

    // Each label goes to the first row where it clears the one before it; past the last row, to the row
    // that frees up first, overlapping there rather than growing the chart without end.
    std::vector<size_t> order(markers.size());
    // Indices are sorted instead of markers, so `placed` lines up with `markers` when drawing.
    // Comparing tamed times keeps the order valid even with a NaN.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return tame(markers[a].t) < tame(markers[b].t); });
    // The right edge, in pixels, of what each row holds so far.
    std::vector<double> rowEnd;
    struct Placed {
        size_t row;
        bool before;  // label to the left of its line, near the right edge
    };
    std::vector<Placed> placed(markers.size());
    constexpr size_t kUnlabelled = SIZE_MAX;
    for (size_t i : order) {
        if (markers[i].label.empty()) {
            placed[i] = {kUnlabelled, false};
            continue;
        }
        double x = f.X(markers[i].t), w = textWidth(markers[i].label) + 6;
        // A label that would run past the right edge is put on the left of its line.
        bool before = x + w > f.right();
        double from = before ? x - w : x, to = before ? x : x + w;
        size_t row = 0;
        while (row < rowEnd.size() && rowEnd[row] >= from) ++row;
        // No row was clear. With row ends of 200 and 160 and a label from 150, a third row is
        // opened, up to kMaxRows.
        if (row == rowEnd.size()) {
            if (rowEnd.size() < kMaxRows)
                rowEnd.push_back(-INFINITY);
            else
                row = std::min_element(rowEnd.begin(), rowEnd.end()) - rowEnd.begin();
        }
        // The maximum matters in a shared row, where the new label may end before an older one.
        rowEnd[row] = std::max(rowEnd[row], to);
        placed[i] = {row, before};
    }

    double axisY = top + std::max<size_t>(rowEnd.size(), 1) * kRow + 8;
    // Makes f.bottom() equal axisY, so the axes and the markers' stems meet. Three rows under a
    // top of 14 give axisY 67 and height 113.
    f.height = axisY + kBottom;
    std::string s = open(c, f.height);
    legend(legendEntries, c.width, &s);
    s += axes(f, c, xt, {});
    for (size_t i = 0; i < markers.size(); ++i) {
        auto& m = markers[i];
        std::string color = escape(m.color);
        double x = f.X(m.t);
        if (placed[i].row == kUnlabelled) {
            // A tick of its own on the axis: the table below names it.
            s += "<line x1=\"" + num(x) + "\" x2=\"" + num(x) + "\" y1=\"" + num(axisY - 10) + "\" y2=\"" +
                 num(axisY) + "\" stroke=\"" + color + "\" stroke-opacity=\"0.7\"/>\n";
            s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(axisY) + "\" r=\"2\" fill=\"" + color + "\"/>\n";
            continue;
        }
        double y = top + (placed[i].row + 1) * kRow - 3;
        // The stem runs from just below the label down to the axis, crossing any lower rows, hence
        // its faint stroke.
        s += "<line x1=\"" + num(x) + "\" x2=\"" + num(x) + "\" y1=\"" + num(y + 2) + "\" y2=\"" +
             num(axisY) + "\" stroke=\"" + color + "\" stroke-opacity=\"0.45\"/>\n";
        s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(axisY) + "\" r=\"3\" fill=\"" + color + "\"/>\n";
        s += text(placed[i].before ? x - 3 : x + 3, y, m.label, placed[i].before ? "end" : "start",
                  " font-size=\"10\" fill=\"" + color + "\"");
    }
    // Fits above the axis because at least one row's height is kept even without markers.
    if (markers.empty()) s += text((f.left() + f.right()) / 2, axisY - 6, "no purchases", "middle");
    return s + "</svg>\n";
}

}  // namespace mc::autoplay::svg
