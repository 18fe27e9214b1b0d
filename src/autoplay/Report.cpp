/*
 * Turns the recorded timeline of a run into a self-contained HTML page and into markdown tables.
 * The folding functions (servedPerMinute, sceneSummaries, levelPaces, courtRows) reduce samples,
 * milestones and absences to figures, and the chart, HTML and markdown builders only format what
 * those return. reportHtml joins the sections into one string and writeReport puts that string on
 * disk. The timeline is only read and no state is kept between calls, so the public functions can
 * be called in any order. In the tables, names and texts from the timeline pass through escape on
 * the way into HTML and through cell on the way into markdown.
 */
#include "autoplay/Report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "autoplay/Svg.h"

namespace mc::autoplay {

namespace {

using svg::clock;
using svg::escape;

const char* kindColor(Milestone::Kind k) {
    switch (k) {
        case Milestone::Kind::Unlock:
            return "#1b7f5b";
        case Milestone::Kind::Upgrade:
            return "#b35c00";
        case Milestone::Kind::Hire:
            return "#2657a8";
        case Milestone::Kind::Exit:
            return "#8e2ca3";
        case Milestone::Kind::Renovate:
            return "#c62828";
    }
    // Reached only by a value outside the enum. With no default label in the switch, compilers
    // that check enum switches can warn when a new kind has no colour.
    return "#555";
}

// Text from the game in a markdown table's cell: one line, its bars escaped.
std::string cell(const std::string& in) {
    // A line break would end the table row and a bare bar would start a new column. Each break
    // character becomes its own space, so a CR LF pair gives two.
    std::string out;
    for (char ch : in)
        if (ch == '|')
            out += "\\|";
        else
            out += ch == '\n' || ch == '\r' ? ' ' : ch;
    return out;
}

// Line colours for the wallet chart, handed out in order of first appearance. There are six, so a
// seventh scene shares the first one's colour.
const char* const kPalette[] = {"#2657a8", "#1b7f5b", "#b35c00", "#8e2ca3", "#c62828", "#00796b"};

// A sample far past any real run (or garbage) must not make a vector of billions of minutes.
size_t minuteOf(double t) {
    // The cap of 6e6 seconds makes 100000 the highest index, and 150 s falls in minute 2.
    // Negative, infinite and NaN times go to minute 0; the finiteness test has to come before the
    // cast, which is undefined for values that do not fit.
    return std::isfinite(t) && t > 0 ? static_cast<size_t>(std::min(t, 6e6) / 60) : 0;
}

// Each scene once, by the time it was first seen. Milestones count as well as samples, so a scene
// with purchases but no sample still appears.
std::vector<std::string> scenesInOrder(const Timeline& tl) {
    std::vector<std::pair<double, std::string>> seen;
    for (auto& s : tl.samples) seen.push_back({s.t, s.scene});
    for (auto& m : tl.milestones) seen.push_back({m.t, m.scene});
    // Samples were pushed first and the sort is stable, so at equal times the sample's scene comes
    // before the milestone's.
    std::stable_sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [t, name] : seen)
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    return out;
}

std::string walletChart(const Timeline& tl) {
    // One line per stay in a scene, so that a scene change does not draw a slope between two wallets.
    std::vector<svg::Series> series;
    // Colour by scene name, kept across stays: coming back to a scene starts a new line in the
    // colour it had before.
    std::map<std::string, std::string> colors;
    for (auto& s : tl.samples) {
        if (series.empty() || series.back().name != s.scene) {
            // The right side of an assignment is evaluated first since C++17, so size() does not
            // yet count the entry being added and the first scene gets index 0.
            if (!colors.count(s.scene)) colors[s.scene] = kPalette[colors.size() % std::size(kPalette)];
            series.push_back({s.scene, colors[s.scene], {}, {}});
        }
        series.back().x.push_back(s.t);
        series.back().y.push_back(s.wallet);
    }
    return svg::lineChart({"Wallet over time", "time (m:ss)", "money", true}, series);
}

std::string markersChart(const Timeline& tl) {
    std::vector<svg::Marker> markers;
    // Tables, hires and the exits are named on the chart; upgrades, the most of them, are ticks the milestone
    // table names, so the names that matter stay readable in a long run.
    for (auto& m : tl.milestones)
        markers.push_back({m.t, m.kind == Milestone::Kind::Upgrade ? "" : m.what, kindColor(m.kind)});
    // Spelled out by hand, so a new milestone kind has to be added here too or its markers have no
    // legend entry.
    std::vector<svg::LegendEntry> legend;
    for (auto k : {Milestone::Kind::Unlock, Milestone::Kind::Upgrade, Milestone::Kind::Hire,
                   Milestone::Kind::Exit, Milestone::Kind::Renovate})
        legend.push_back({kindName(k), kindColor(k)});
    return svg::markerChart({"Purchases over time", "time (m:ss)", "", true}, markers, runLength(tl), legend);
}

std::string servedChart(const Timeline& tl) {
    std::vector<svg::Bar> bars;
    auto per = servedPerMinute(tl);
    for (size_t m = 0; m < per.size(); ++m) bars.push_back({std::to_string(m), double(per[m])});
    return svg::barChart({"Customers served per minute", "minute of the run", "customers"}, bars, "#2657a8");
}

std::string idleChart(const Timeline& tl) {
    // Sums over the samples of one minute. The two counts differ because a sample without bots
    // counts for the player only, and each is the divisor of its own average.
    struct Sum {
        double player = 0, bots = 0;
        int n = 0, withBots = 0;
    };
    std::vector<Sum> per;
    for (auto& s : tl.samples) {
        size_t m = minuteOf(s.t);
        // Minutes skipped between samples are filled with empty sums, which the loop below leaves
        // off the chart.
        if (m >= per.size()) per.resize(m + 1);
        per[m].player += s.playerIdle, ++per[m].n;
        // Minutes without bots have no bot idle share rather than a zero one.
        if (s.bots > 0) per[m].bots += s.botIdle, ++per[m].withBots;
    }
    svg::Series player{"player", "#b35c00", {}, {}}, bots{"bots", "#2657a8", {}, {}};
    for (size_t m = 0; m < per.size(); ++m) {
        // The average is drawn at the middle of its minute: minute 2 covers 120 to 180 s and is
        // plotted at 150. Idle values are summed as shares of one, hence the factor 100.
        double mid = m * 60.0 + 30;
        if (per[m].n) player.x.push_back(mid), player.y.push_back(100 * per[m].player / per[m].n);
        if (per[m].withBots) bots.x.push_back(mid), bots.y.push_back(100 * per[m].bots / per[m].withBots);
    }
    return svg::lineChart({"Idle share per minute", "time (m:ss)", "idle %", true}, {player, bots});
}

std::string summaryHtml(const Timeline& tl) {
    long spent = 0;
    for (auto& m : tl.milestones) spent += m.price;
    std::string s = "<p>Run length <b>" + clock(runLength(tl)) + "</b> &middot; " +
                    std::to_string(tl.milestones.size()) + " purchases &middot; " + std::to_string(spent) +
                    " spent</p>\n";
    if (tl.problems.empty())
        s += "<p class=\"ok\">&#10003; all invariants held</p>\n";
    else {
        s += "<p class=\"bad\"><b>" + std::to_string(tl.problems.size()) +
             " problem(s)</b></p>\n<ul class=\"bad\">";
        for (auto& p : tl.problems) s += "<li>" + escape(p) + "</li>";
        s += "</ul>\n";
    }
    s += "<div class=\"scroll\"><table><tr><th>scene</th><th>first table</th><th>last table</th>"
         "<th>longest without a purchase</th></tr>\n";
    // A time that was never reached shows as a dash, so it cannot be read as 0:00.
    auto opt = [](const std::optional<double>& t) { return t ? clock(*t) : std::string("&ndash;"); };
    for (auto& sc : sceneSummaries(tl)) {
        s += "<tr><td>" + escape(sc.scene) + "</td><td>" + opt(sc.firstTable) + "</td><td>" +
             opt(sc.lastTable);
        if (!sc.longestGap)
            s += "</td><td>&ndash;</td></tr>\n";
        else {
            auto& g = *sc.longestGap;
            s += std::string("</td><td") + (g.tooLong() ? " class=\"long\"" : "") + ">" +
                 std::to_string(std::lround(g.length())) + " s, " + clock(g.from) + " " + escape(g.fromWhat) +
                 " &rarr; " + clock(g.to) + " " + escape(g.toWhat) +
                 (g.tooLong() ? " &#9888; over " + std::to_string(int(kLongGap)) + " s" : "") +
                 "</td></tr>\n";
        }
    }
    s += "</table></div>\n";
    // Each level's pace, from its own start, as the balance is judged.
    s += "<div class=\"scroll\"><table class=\"pace\"><tr><th>level</th><th>first unlock</th><th>table 5</th>"
         "<th>table 10</th><th>table 15</th><th>last table</th><th>opened</th><th>longest gap</th></tr>\n";
    for (const LevelPace& p : levelPaces(tl)) {
        s += "<tr><td>" + escape(paceName(p)) + "</td><td>" + opt(p.firstUnlock()) + "</td><td>" +
             opt(p.table(5)) + "</td><td>" + opt(p.table(10)) + "</td><td>" + opt(p.table(15)) + "</td><td>" +
             (p.tables.empty() ? std::string("&ndash;")
                               : clock(p.tables.back()) + " (" + std::to_string(p.tables.size()) + ")") +
             "</td><td>" + opt(p.opened) + "</td>";
        if (!p.longestGap)
            s += "<td>&ndash;</td></tr>\n";
        else {
            // The gap's ends are run times, so the level's start is taken off to match the other
            // columns. Entries of p.tables are already relative and are printed as they are.
            auto& g = *p.longestGap;
            s += std::string("<td") + (g.tooLong() ? " class=\"long\"" : "") + ">" +
                 std::to_string(std::lround(g.length())) + " s, " + clock(g.from - p.start) + " " +
                 escape(g.fromWhat) + " &rarr; " + clock(g.to - p.start) + " " + escape(g.toWhat) +
                 "</td></tr>\n";
        }
    }
    return s + "</table></div>\n";
}

std::string milestonesHtml(const Timeline& tl) {
    std::string s =
        "<div class=\"scroll\"><table "
        "class=\"milestones\"><tr><th>time</th><th>scene</th><th>kind</th><th>what</th>"
        "<th class=\"n\">price</th></tr>\n";
    for (auto& m : tl.milestones)
        s += "<tr><td>" + clock(m.t) + "</td><td>" + escape(m.scene) +
             "</td><td style=\"color:" + kindColor(m.kind) + "\">" + kindName(m.kind) + "</td><td>" +
             escape(m.what) + "</td><td class=\"n\">" + std::to_string(m.price) + "</td></tr>\n";
    return s + "</table></div>\n";
}

const char* const kStyle = R"(body{margin:0;background:#fafafa;color:#222;font:15px/1.45 system-ui,sans-serif}
main{max-width:780px;margin:auto;padding:12px}
h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.6em}
svg{display:block;height:auto;background:#fff;border:1px solid #e4e4e4}
.chart{overflow-x:auto}
.chart svg{min-width:540px}
.scroll{overflow-x:auto}
table{border-collapse:collapse;width:100%;background:#fff}
th,td{padding:4px 8px;border-bottom:1px solid #e4e4e4;text-align:left}
.milestones td{white-space:nowrap}
.n{text-align:right}
.ok{color:#1a7f37;font-weight:bold}
.bad{color:#c62828}
.long{background:#fdecea;color:#c62828;font-weight:bold}
)";

}  // namespace

// Turns the running total of served customers into a count per minute. The increase between two
// samples goes to the minute of the later one: totals of 3 at 50 s, 7 at 70 s and 2 at 80 s give 3
// for minute 0 and 4 + 2 = 6 for minute 1.
std::vector<int> servedPerMinute(const Timeline& tl) {
    std::vector<int> out;
    int prev = 0;
    for (auto& s : tl.samples) {
        // A total that falls has started again from zero: count what it has reached since.
        int d = s.served >= prev ? s.served - prev : s.served;
        prev = s.served;
        size_t m = minuteOf(s.t);
        if (m >= out.size()) out.resize(m + 1, 0);
        out[m] += d;
    }
    return out;
}

// The latest time of any sample or milestone, 0 for an empty timeline. std::max keeps its first
// argument when the second is NaN, so NaN times drop out; an infinite one would win, and then the
// result is 0. Absences do not extend the run.
double runLength(const Timeline& tl) {
    double t = 0;
    for (auto& s : tl.samples) t = std::max(t, s.t);
    for (auto& m : tl.milestones) t = std::max(t, m.t);
    return std::isfinite(t) ? t : 0;
}

// One summary per scene name, with all visits to that scene taken together; levelPaces is the view
// that keeps repeated passes apart.
std::vector<SceneSummary> sceneSummaries(const Timeline& tl) {
    std::vector<SceneSummary> out;
    for (auto& name : scenesInOrder(tl)) {
        SceneSummary sc{name, {}, {}, {}};
        std::vector<const Milestone*> ms;
        for (auto& m : tl.milestones)
            if (m.scene == name) ms.push_back(&m);
        std::stable_sort(ms.begin(), ms.end(), [](auto a, auto b) { return a->t < b->t; });
        for (size_t i = 0; i < ms.size(); ++i) {
            auto& m = *ms[i];
            // rfind with position 0 looks only at the start of the string, so this is a prefix
            // test. Other unlocks do not count as tables but still bound the gaps.
            if (m.kind == Milestone::Kind::Unlock && m.what.rfind("Table ", 0) == 0) {
                if (!sc.firstTable) sc.firstTable = m.t;
                sc.lastTable = m.t;
            }
            // The first milestone has nothing before it to measure from, so a scene with a single
            // one has no longest gap.
            if (i == 0) continue;
            Gap g{ms[i - 1]->t, m.t, ms[i - 1]->what, m.what};
            // Strictly longer, so of equal gaps the earliest stays.
            if (!sc.longestGap || g.length() > sc.longestGap->length()) sc.longestGap = g;
        }
        out.push_back(std::move(sc));
    }
    return out;
}

// Walks the milestones in time order and cuts them into levels, with table and opening times
// counted from each level's own start. A level that starts at 300 s and gets its first table at
// 340 s records 40. A level ends for this purpose at its exit purchase: what is bought there later
// changes nothing.
std::vector<LevelPace> levelPaces(const Timeline& tl) {
    std::vector<const Milestone*> ms;
    for (auto& m : tl.milestones) ms.push_back(&m);
    std::stable_sort(ms.begin(), ms.end(), [](auto a, auto b) { return a->t < b->t; });
    std::vector<LevelPace> out;
    // The last purchase counted towards the gaps of the level being played, and whether its exit is bought.
    double last = 0;
    std::string lastWhat;
    int pass = 1;
    // Opens a level and restarts the gap measurement at its start, so the wait before the first
    // purchase counts as a gap.
    auto begin = [&](const std::string& scene, double start, const std::string& what) {
        out.push_back({scene, pass, start, {}, {}, {}});
        last = start;
        lastWhat = what;
    };
    // The run's first level starts at 0 even if nothing is bought in it. With no samples, the
    // first milestone other than a renovation opens it below, also at 0.
    if (!tl.samples.empty()) begin(tl.samples.front().scene, 0, "start");
    for (const Milestone* m : ms) {
        bool arrival = m->kind == Milestone::Kind::Exit && m->what == Milestone::kArrived;
        // The court renovated: the levels after it are a new pass, the next one too, even of the same name.
        if (m->kind == Milestone::Kind::Renovate) {
            ++pass;
            continue;
        }
        // The pass is compared as well as the scene, so the same scene after a renovation becomes
        // a new entry. A later level starts at its first milestone, whether that is the arrival or
        // a purchase.
        if (out.empty() || out.back().scene != m->scene || out.back().pass != pass)
            begin(m->scene, out.empty() ? 0 : m->t, out.empty() ? "start" : Milestone::kArrived);
        // Taken after begin, whose push_back may move the vector's elements and leave an earlier
        // reference dangling.
        LevelPace& p = out.back();
        // An arrival only marks the start of a level; it is not a purchase and must not end a gap.
        if (arrival || p.opened) continue;
        Gap g{last, m->t, lastWhat, m->what};
        if (!p.longestGap || g.length() > p.longestGap->length()) p.longestGap = g;
        last = m->t, lastWhat = m->what;
        if (m->kind == Milestone::Kind::Unlock && m->what.rfind("Table ", 0) == 0)
            p.tables.push_back(m->t - p.start);
        // Set last, so the wait for the exit itself is still measured as a gap before the level
        // closes.
        if (m->kind == Milestone::Kind::Exit) p.opened = m->t - p.start;
    }
    return out;
}

std::string paceTable(const Timeline& tl) {
    std::string s =
        "| level | first unlock | table 5 | table 10 | table 15 | last table | opened | longest gap |\n"
        "|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (const LevelPace& p : levelPaces(tl)) {
        // A plain hyphen stands for a missing time here, where the HTML tables use an entity.
        auto at = [](const std::optional<double>& t) { return t ? clock(*t) : std::string("-"); };
        std::string last =
            p.tables.empty() ? "-" : "(" + std::to_string(p.tables.size()) + ") " + clock(p.tables.back());
        std::string gap = "-";
        if (auto& g = p.longestGap)
            gap = std::to_string(std::lround(g->length())) + " s, " + clock(g->from - p.start) + " " +
                  cell(g->fromWhat) + " to " + clock(g->to - p.start) + " " + cell(g->toWhat);
        s += "| " + cell(paceName(p)) + " | " + at(p.firstUnlock()) + " | " + at(p.table(5)) + " | " +
             at(p.table(10)) + " | " + at(p.table(15)) + " | " + last + " | " + at(p.opened) + " | " + gap +
             " |\n";
    }
    return s;
}

// The first pass goes by the bare scene name; from the second on the number is added, as in "name
// #2", to tell the rows apart.
std::string paceName(const LevelPace& p) {
    return p.pass > 1 ? p.scene + " #" + std::to_string(p.pass) : p.scene;
}

namespace {

struct CourtRow {
    double t;
    std::string scene, what, detail;
};

// Renovations and absences in time order, each as its cells say it.
std::vector<CourtRow> courtRows(const Timeline& tl) {
    std::vector<CourtRow> rows;
    for (auto& m : tl.milestones)
        if (m.kind == Milestone::Kind::Renovate) rows.push_back({m.t, m.scene, m.what, ""});
    for (auto& a : tl.absences) {
        char d[260];
        // snprintf returns the length the full text needs, so n below the buffer size means
        // nothing was cut. Only then is there a valid place to append, and d + n overwrites the
        // terminator. The rate must be above zero as it is the divisor: $300 shown at $60 a minute
        // reads as 5.0 min of play.
        int n = std::snprintf(d, sizeof d, "%g s away; the card showed $%lld for %g s, $%lld credited",
                              a.seconds, (long long)a.shown, a.shownSeconds, (long long)a.credited);
        // As minutes of the play before it: what the reward is judged by.
        if (a.activePerMinute > 0 && n > 0 && size_t(n) < sizeof d)
            std::snprintf(d + n, sizeof d - size_t(n),
                          "; play earned $%.0f a minute before: %.1f min of play", a.activePerMinute,
                          double(a.shown) / a.activePerMinute);
        rows.push_back({a.t, a.scene, a.seconds < 0 ? "Clock ran back" : "Away", d});
    }
    std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return rows;
}

// Without samples the income factor is reported as 1, the neutral value.
double lastMultiplier(const Timeline& tl) { return tl.samples.empty() ? 1 : tl.samples.back().multiplier; }

std::string courtHtml(const Timeline& tl) {
    auto rows = courtRows(tl);
    int renovations = 0;
    for (auto& m : tl.milestones) renovations += m.kind == Milestone::Kind::Renovate;
    // Starts from the amount credited outside the listed absences, so the total can exceed the sum
    // of the rows below it.
    std::int64_t credited = tl.creditedUnasked;
    for (auto& a : tl.absences) credited += a.credited;
    char line[200];
    std::snprintf(line, sizeof line,
                  "<p>%d renovation(s) &middot; income &times;%g at the end &middot; %zu absence(s) &middot; "
                  "$%lld credited for time away</p>\n",
                  renovations, lastMultiplier(tl), tl.absences.size(), (long long)credited);
    std::string s = line;
    // The totals line is shown even when there is nothing to list; only the table is dropped.
    if (rows.empty()) return s;
    s += "<div class=\"scroll\"><table><tr><th>time</th><th>scene</th><th>what</th><th>detail</th></tr>\n";
    for (auto& r : rows)
        s += "<tr><td>" + clock(r.t) + "</td><td>" + escape(r.scene) + "</td><td>" + escape(r.what) +
             "</td><td>" + escape(r.detail) + "</td></tr>\n";
    return s + "</table></div>\n";
}

}  // namespace

// Empty when there were no renovations or absences, without even a header, so a caller can test
// for that and leave out the section.
std::string courtTable(const Timeline& tl) {
    auto rows = courtRows(tl);
    if (rows.empty()) return {};
    std::string s = "| time | scene | what | detail |\n|---:|---|---|---|\n";
    for (auto& r : rows)
        s += "| " + clock(r.t) + " | " + cell(r.scene) + " | " + cell(r.what) + " | " + cell(r.detail) +
             " |\n";
    return s;
}

// The style sheet and charts are placed inline, so the page needs no other file beside it. The
// title is escaped in both places it is used.
std::string reportHtml(const Timeline& tl, const std::string& title) {
    auto section = [](const char* heading, const std::string& chart) {
        return std::string("<h2>") + heading + "</h2>\n<div class=\"chart\">" + chart + "</div>\n";
    };
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           escape(title) + "</title><style>" + kStyle + "</style></head><body><main>\n<h1>" + escape(title) +
           "</h1>\n" + summaryHtml(tl) + "<h2>Renovations and time away</h2>\n" + courtHtml(tl) +
           section("Wallet", walletChart(tl)) + section("Unlocks and purchases", markersChart(tl)) +
           section("Customers served per minute", servedChart(tl)) +
           section("Idle share, player and bots", idleChart(tl)) + "<h2>Milestones</h2>\n" +
           milestonesHtml(tl) + "</main></body></html>\n";
}

// Writes to a ".part" file beside the target and renames it at the end, so a failed write leaves
// an existing report as it was. On failure it returns false and sets error; on success error is
// left untouched.
bool writeReport(const std::string& path, const Timeline& tl, const std::string& title, std::string& error) {
    std::string html = reportHtml(tl, title);
    std::string part = path + ".part";
    // Takes the reason as a string, so the errno text is copied before the removal can change it.
    auto fail = [&](const std::string& reason) {
        std::remove(part.c_str());
        error = "cannot write " + path + ": " + reason;
        return false;
    };
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    bool ok = std::fwrite(html.data(), 1, html.size(), f) == html.size();
    // Saved before fclose, which can set errno itself. Buffered data may reach the disk only at
    // the close, so a failure there also fails the report, but it does not replace the reason of
    // an earlier failed write.
    int err = errno;
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (!ok) return fail(std::strerror(err));
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) return fail(ec.message());
    return true;
}

// Rows keep the order in which the timeline holds the milestones; nothing is sorted here.
std::string milestoneTable(const Timeline& tl) {
    std::string s = "| time | scene | kind | what | price |\n|---:|---|---|---|---:|\n";
    for (auto& m : tl.milestones)
        s += "| " + clock(m.t) + " | " + cell(m.scene) + " | " + kindName(m.kind) + " | " + cell(m.what) +
             " | " + std::to_string(m.price) + " |\n";
    return s;
}

}  // namespace mc::autoplay
