// The layers of src/ as ARCHITECTURE.md states them, checked against every `#include "..."` of src/: the
// text is the only statement of the layers, so it and the check cannot disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace layercheck {

namespace fs = std::filesystem;

// One row of a layer table. Folders are written relative to src/, such as `game/save`; an empty
// mayInclude means the row had a dash and may include no other layer.
struct LayerRow {
    std::string folder;
    std::vector<std::string> mayInclude;
};

// One line of the Exceptions section: an exact pair of paths relative to src/. checkFileIncludes
// sets `used` when the pair excuses an include, and checkIncludes reports the pairs still unused
// at the end.
struct AllowedInclude {
    std::string file, include;
    bool used = false;
};

// What readLayers takes from the document. gameLine holds the short names in order (`save`, not
// `game/save`), and glossary holds that section's raw text. rowOf and layerOf return pointers into
// rows, so rows must not grow while one is held.
struct Layers {
    std::vector<LayerRow> rows;
    std::vector<AllowedInclude> exceptions;
    std::vector<std::string> gameLine;
    std::string glossary;
};

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    // A blank line has no first character to cut from, and substr would throw on npos.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Splits a table line at its bars and trims each cell: "| `a` | b |" gives "`a`" and "b". A bar
// inside backticks splits too.
std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(trimmed(line));
    std::string cell;
    std::getline(in, cell, '|');  // before the leading bar
    while (std::getline(in, cell, '|')) cells.push_back(trimmed(cell));
    // An empty last cell goes as well, so a row with a blank May include comes out as two cells
    // and is refused by readLayers.
    if (!cells.empty() && cells.back().empty()) cells.pop_back();  // after the closing bar
    return cells;
}

// A folder name in backticks, or "" when the cell is something else.
std::string quotedFolder(const std::string& cell) {
    // Lower-case path parts joined by single slashes: `game/save` matches, `Game` and `game/` do
    // not.
    static const std::regex name("`([a-z][a-z0-9_]*(/[a-z][a-z0-9_]*)*)`");
    std::smatch m;
    return std::regex_match(cell, m, name) ? m[1].str() : "";
}

// Reads a cell such as "`engine`, `game`" into `out`. On false, `out` may already hold the folders
// before the unreadable one, so the caller must drop the row.
bool readMayInclude(const std::string& cell, std::vector<std::string>& out) {
    // A dash is the way to say "nothing": it succeeds and leaves `out` empty.
    if (cell == "—" || cell == "-") return true;
    std::stringstream in(cell);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::string folder = quotedFolder(trimmed(item));
        if (folder.empty()) return false;
        out.push_back(folder);
    }
    // An empty cell gets here with nothing read and is refused.
    return !out.empty();
}

// Finds a row by its exact folder, unlike layerOf, which takes a file's path. Null when there is
// none.
const LayerRow* rowOf(const Layers& layers, const std::string& folder) {
    for (const auto& r : layers.rows)
        if (r.folder == folder) return &r;
    return nullptr;
}

// The game folders' line must say what their rows say: each may include the engine and the folders before it.
void checkGameLine(const Layers& layers, std::vector<std::string>& errors) {
    // Grows as the line is walked. For `save -> core`, save must list exactly `engine`, and core
    // exactly `engine` and `game/save`.
    std::vector<std::string> before{"engine"};
    for (const auto& name : layers.gameLine) {
        const LayerRow* row = rowOf(layers, "game/" + name);
        if (!row) {
            // A name without a row is not added to `before`, so the folders after it are not
            // faulted for leaving it out.
            errors.push_back("ARCHITECTURE.md: the game line names `" + name + "`, which has no row `game/" +
                             name + "`");
            continue;
        }
        // Compared as sets, so the order of the folders in the cell does not matter. A row that
        // allows less than the line says is faulted just like one that allows more.
        std::set<std::string> want(before.begin(), before.end()),
            got(row->mayInclude.begin(), row->mayInclude.end());
        if (want != got) {
            std::string list;
            for (const auto& w : before) list += (list.empty() ? "`" : ", `") + w + "`";
            errors.push_back("ARCHITECTURE.md: by the game line, row `game/" + name + "` may include " +
                             list);
        }
        // Added even when its own row was wrong, so the rows after it are still measured against
        // the full line.
        before.push_back("game/" + name);
    }
    // The other direction: a row under `game/` that the line leaves out. The plain `game` row
    // lacks the slash and is passed over.
    for (const auto& r : layers.rows)
        if (r.folder.rfind("game/", 0) == 0 && std::find(layers.gameLine.begin(), layers.gameLine.end(),
                                                         r.folder.substr(5)) == layers.gameLine.end())
            errors.push_back("ARCHITECTURE.md: row `" + r.folder + "` is missing from the game line");
}

// Reads the layer tables (rows under a `| Folder | What it is | May include |` header), the game folders'
// line (`    game: a -> b -> ...`) and the Exceptions section; says in `errors` what it cannot read.
Layers readLayers(const std::string& text, std::vector<std::string>& errors) {
    // The `\\S` after the colon makes the reason compulsory: an exception that gives none is
    // reported as unreadable.
    static const std::regex exceptionLine("- `([^`]+)` -> `([^`]+)`: *\\S.*");
    // Matched against the untrimmed line, so the four leading spaces are part of the format.
    static const std::regex gameLine("    game: ([a-z_]+( -> [a-z_]+)*) *");
    Layers layers;
    std::stringstream in(text);
    std::string line, section;
    bool inTable = false, gameLineSeen = false;
    for (int n = 1; std::getline(in, line); ++n) {
        // With Windows line ends getline leaves the carriage return, and the game line would then
        // not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "ARCHITECTURE.md line " + std::to_string(n) + ": ";
        // A section lasts until the next "## " heading; "### " headings stay inside it.
        if (line.rfind("## ", 0) == 0) section = trimmed(line.substr(3));
        // A prefix is enough here, so the heading may go on after the word. The heading line
        // itself is kept too.
        if (section.rfind("Glossary", 0) == 0) layers.glossary += line + "\n";
        const std::string t = trimmed(line);
        if (t.rfind("|", 0) != 0) {
            // Any line that does not begin with a bar ends the table, so rows after a blank line
            // need a new header before they are read.
            inTable = false;
        } else {
            const auto cells = tableCells(t);
            // Tables with other column names are ignored; the middle heading may say anything.
            if (cells.size() == 3 && cells[0] == "Folder" && cells[2] == "May include") {
                inTable = true;
            } else if (inTable && t.find_first_not_of("|-: ") != std::string::npos) {
                // The |---|---| line under the header holds nothing but bars, dashes, colons and
                // spaces, so the test above has skipped it.
                LayerRow row;
                row.folder = cells.empty() ? "" : quotedFolder(cells[0]);
                // The order of these tests matters: cells[2] may be touched only after the count
                // is known to be three. An unreadable row is reported and left out, and reading
                // goes on so that one run shows all such lines.
                if (cells.size() != 3 || row.folder.empty() || !readMayInclude(cells[2], row.mayInclude))
                    errors.push_back(
                        where + "cannot read the layer row (want | `folder` | what it is | `a`, `b` or — |)");
                else if (rowOf(layers, row.folder))
                    errors.push_back(where + "a second row for `" + row.folder + "`");
                else
                    layers.rows.push_back(row);
            }
        }
        std::smatch m;
        if (std::regex_match(line, m, gameLine)) {
            if (gameLineSeen) errors.push_back(where + "a second game line");
            gameLineSeen = true;
            std::string names = m[1].str();
            // Cuts off one name per arrow, whose text is four characters long. For "save -> core"
            // the loop takes save, and the name left without an arrow is added after it.
            for (size_t at; (at = names.find(" -> ")) != std::string::npos; names.erase(0, at + 4))
                layers.gameLine.push_back(names.substr(0, at));
            layers.gameLine.push_back(names);
        }
        // Only list items count here, so a plain "None." under the heading is no fault.
        if (section == "Exceptions" && t.rfind("- ", 0) == 0) {
            if (std::regex_match(t, m, exceptionLine))
                layers.exceptions.push_back({m[1].str(), m[2].str()});
            else
                errors.push_back(where + "cannot read the exception (want - `file` -> `include`: why)");
        }
    }
    // These checks wait for the end of the text because a row may name a folder whose own row
    // comes further down.
    if (layers.rows.empty())
        errors.push_back(
            "ARCHITECTURE.md has no layer table (a header row | Folder | What it is | May include |)");
    if (!gameLineSeen) errors.push_back("ARCHITECTURE.md has no game line (    game: save -> core -> ...)");
    for (const auto& r : layers.rows)
        for (const auto& inc : r.mayInclude)
            if (!rowOf(layers, inc))
                errors.push_back("ARCHITECTURE.md: row `" + r.folder + "` names `" + inc +
                                 "`, which has no row");
    // Without a game line every `game/` row would be reported as missing from it, burying the one
    // real fault.
    if (gameLineSeen) checkGameLine(layers, errors);
    return layers;
}

// The row a path of src/ belongs to: the longest folder of the tables that holds it.
const LayerRow* layerOf(const Layers& layers, const std::string& path) {
    // `game/core/Scene.h` lies under both `game` and `game/core`, and the longer one wins. The
    // slash added to the folder keeps `game` from claiming a folder whose name merely starts with
    // those letters. Null when no row fits.
    const LayerRow* best = nullptr;
    for (const auto& r : layers.rows)
        if (path.rfind(r.folder + "/", 0) == 0 && (!best || r.folder.size() > best->folder.size())) best = &r;
    return best;
}

// Tells whether a folder is split into finer rows, as `game` is by `game/save`. checkFileIncludes
// then refuses files lying directly in it or in a subfolder without a row.
bool hasSubRows(const Layers& layers, const std::string& folder) {
    for (const auto& r : layers.rows)
        if (r.folder.rfind(folder + "/", 0) == 0) return true;
    return false;
}

// A permission covers the rows below the folder it names: `app` may include `game`, and so
// `game/core` as well. It does not work upwards: leave to include `game/save` gives none for
// `game`.
bool mayInclude(const LayerRow& from, const LayerRow& to) {
    if (from.folder == to.folder) return true;
    for (const auto& f : from.mayInclude)
        if (to.folder == f || to.folder.rfind(f + "/", 0) == 0) return true;
    return false;
}

// includesRead counts the includes that lead to a file inside src/, allowed or not, so a caller
// can tell a clean result from one where nothing was read.
struct IncludeCheck {
    std::vector<std::string> errors;
    int includesRead = 0;
};

// Every quoted include of a file under `src`, written from `src` as the build finds it (from the file's own
// folder first); includes of headers outside src/ (stb) are not the layers' business.
void checkFileIncludes(const fs::path& src, const std::string& rel, Layers& layers, IncludeCheck& out) {
    // Spaces around the # are accepted, as in "  #  include". The match starts at the line's
    // beginning, so an include behind // is not seen, nor is one in angle brackets.
    static const std::regex include("\\s*#\\s*include\\s*\"([^\"]+)\".*");
    const LayerRow* from = layerOf(layers, rel);
    // One fault stands for the whole file: without a layer of its own there is nothing to hold its
    // includes against.
    if (!from || hasSubRows(layers, from->folder)) {
        out.errors.push_back("src/" + rel + ": its folder has no row in ARCHITECTURE.md's layer tables");
        return;
    }
    std::ifstream file(src / rel);
    std::string line;
    for (int n = 1; std::getline(file, line); ++n) {
        std::smatch m;
        // The plain search comes first so that the slower regex runs only on lines that could
        // match.
        if (line.find("include") == std::string::npos || !std::regex_match(line, m, include)) continue;
        const std::string inc = m[1].str();
        fs::path target = (src / rel).parent_path() / inc;
        if (!fs::exists(target)) target = src / inc;
        if (!fs::exists(target)) continue;
        // Both sides are resolved before comparing, so "../core/Scene.h" in game/save/Load.cpp
        // becomes "game/core/Scene.h", the form that rows and exceptions are written in.
        const std::string to =
            fs::weakly_canonical(target).lexically_relative(fs::weakly_canonical(src)).generic_string();
        // The header exists but lies outside src/.
        if (to.empty() || to.rfind("..", 0) == 0) continue;
        ++out.includesRead;
        const LayerRow* toRow = layerOf(layers, to);
        // A target without a row is let through here, since checkIncludes reports that folder when
        // it reaches the header as a file of its own.
        if (!toRow || mayInclude(*from, *toRow)) continue;
        // Compared with the resolved path, so an exception is written from src/ however the
        // include spells it.
        auto allowed =
            std::find_if(layers.exceptions.begin(), layers.exceptions.end(),
                         [&](const AllowedInclude& e) { return e.file == rel && e.include == to; });
        if (allowed != layers.exceptions.end()) {
            // Reached only when the layers have refused the include. An exception for something
            // they allow therefore stays unused and is reported.
            allowed->used = true;
            continue;
        }
        out.errors.push_back("src/" + rel + ":" + std::to_string(n) + ": includes \"" + inc +
                             "\": " + from->folder + " may not include " + toRow->folder);
    }
}

// Takes the layers by reference to change them, because the exceptions' `used` flags are filled in
// along the way.
IncludeCheck checkIncludes(const fs::path& src, Layers& layers) {
    IncludeCheck out;
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() &&
            (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl"))
            files.push_back(e.path().lexically_relative(src).generic_string());
    }
    // A directory iterator promises no order. Sorting gives the same list of faults on every
    // machine, which the case table below needs, as it compares them by position.
    std::sort(files.begin(), files.end());
    for (const auto& rel : files) checkFileIncludes(src, rel, layers, out);
    for (const auto& r : layers.rows)
        if (!fs::is_directory(src / r.folder))
            out.errors.push_back("ARCHITECTURE.md: row `" + r.folder + "` names no folder of src/");
    // Must follow the loop over the files: until the last one is read, an exception may still turn
    // out to be needed.
    for (const auto& e : layers.exceptions)
        if (!e.used)
            out.errors.push_back("ARCHITECTURE.md: the exception `" + e.file + "` -> `" + e.include +
                                 "` is not needed (no such include, or the layers allow it): remove it");
    return out;
}

// What the whole check says about a source tree and its ARCHITECTURE.md: one line per fault, none if sound.
std::vector<std::string> layerFaults(const fs::path& src, const std::string& architecture,
                                     int* includesRead = nullptr) {
    std::vector<std::string> errors;
    Layers layers = readLayers(architecture, errors);
    // Tables that could not be fully read would yield misleading include faults, so the document's
    // own faults are returned alone. includesRead is then left as the caller set it.
    if (!errors.empty()) return errors;
    IncludeCheck check = checkIncludes(src, layers);
    if (includesRead) *includesRead = check.includesRead;
    return check.errors;
}

// A file that cannot be opened gives "", which the first test uses to notice a missing document.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace layercheck

namespace {

using namespace layercheck;

// The root of the real tree that the first two tests read; the third builds small ones of its own.
const fs::path kRepo = MC_SOURCE_DIR;

TEST(Architecture, IncludesFollowTheLayers) {
    const std::string doc = fileText(kRepo / "ARCHITECTURE.md");
    ASSERT_FALSE(doc.empty()) << "ARCHITECTURE.md is missing from the repository's root";
    // Starts at zero because layerFaults does not write it when the document has faults.
    int includesRead = 0;
    const auto faults = layerFaults(kRepo / "src", doc, &includesRead);
    EXPECT_TRUE(faults.empty())
        << faults.size() << " include(s) against the layers of ARCHITECTURE.md (move the "
        << "code, turn the include into an interface below, or name an exception there):\n"
        << joined(faults);
    // A check that found nothing to read would pass anything.
    if (faults.empty()) {
        // Asked only when there are no faults: after an unreadable document the count is still
        // zero and would add a second, pointless failure.
        EXPECT_GT(includesRead, 500);
    }
}

// Every component the game registers has a line in the glossary, so a reader can tell what a name is.
TEST(Architecture, EveryGameComponentIsInTheGlossary) {
    // Collected because readLayers needs somewhere to put them, but not judged here: the test
    // above already fails on them.
    std::vector<std::string> errors;
    const Layers layers = readLayers(fileText(kRepo / "ARCHITECTURE.md"), errors);
    ASSERT_FALSE(layers.glossary.empty()) << "ARCHITECTURE.md has no section \"## Glossary...\"";
    static const std::regex registration("ENG_REGISTER_COMPONENT\\((\\w+)\\)");
    std::vector<std::string> missing;
    int found = 0;
    for (const auto& e : fs::recursive_directory_iterator(kRepo / "src" / "game")) {
        if (e.path().extension() != ".cpp") continue;
        const std::string text = fileText(e.path());
        // One source file may register several components, so every match in its text is taken.
        for (std::sregex_iterator m(text.begin(), text.end(), registration), end; m != end; ++m) {
            ++found;
            // The name must stand in backticks with the long dash right after it. A component
            // merely mentioned in another's line does not count.
            if (layers.glossary.find("`" + (*m)[1].str() + "` —") == std::string::npos)
                missing.push_back((*m)[1].str());
        }
    }
    // Guards against a changed macro or folder, where no registration would be found and nothing
    // could be missing.
    EXPECT_GT(found, 40);
    EXPECT_TRUE(missing.empty()) << "components without a glossary line (- `Name` — what it is):\n"
                                 << joined(missing);
}

// The check itself, on small trees: what it must name, allow and refuse to read.
struct LayerCase {
    // Shown with a failure, to tell which row of the table broke.
    const char* what;
    std::string doc;
    std::map<std::string, std::string> files;
    std::vector<std::string> faults;  // each fault's text contains one of these, in order
};

const std::string kTable =
    "## Layers\n"
    "| Folder | What it is | May include |\n"
    "|---|---|---|\n"
    "| `engine` | the engine | — |\n"
    "| `game` | the game | `engine` |\n"
    "| `app` | the mains | `engine`, `game` |\n"
    "\n"
    "    game: save -> core\n"
    "\n"
    "| Folder | What it is | May include |\n"
    "|---|---|---|\n"
    "| `game/save` | the record | `engine` |\n"
    "| `game/core` | registries | `engine`, `game/save` |\n";

// A tree without faults that also holds the forms to pass over or accept: a header found nowhere
// in the tree, an angle-bracket include and a # with spaces around it.
const std::map<std::string, std::string> kSoundTree = {
    {"engine/World.h", "#pragma once\n"},
    {"game/save/Save.h", "#include \"engine/World.h\"\n"},
    {"game/core/Scene.cpp",
     "#include \"game/core/Scene.h\"\n#include \"game/save/Save.h\"\n#include <vector>\n"},
    {"game/core/Scene.h", "#include \"stb_truetype.h\"\n"},
    {"app/main.cpp", "#include \"game/core/Scene.h\"\n  #  include \"engine/World.h\"\n"},
};

// Works on its own copy of the tree, so the shared sound tree stays as it is for the next case. An
// existing file of that name is replaced.
std::map<std::string, std::string> withFile(std::map<std::string, std::string> tree, const std::string& name,
                                            const std::string& text) {
    tree[name] = text;
    return tree;
}

TEST(Architecture, TheCheckNamesEachWrongIncludeAndRefusesWhatItCannotRead) {
    const std::string upward = "#include \"game/core/Scene.h\"\n";
    // Each case changes the sound document or tree in one respect. The number of faults must match
    // as well, so an extra one fails too: turning the game line round to `core -> save` faults
    // both rows, because each one's permitted set changes.
    const std::vector<LayerCase> cases = {
        {"a sound tree", kTable + "## Exceptions\nNone.\n", kSoundTree, {}},
        {"a lower game folder including a higher one",
         kTable,
         withFile(kSoundTree, "game/save/Save.cpp", "#include \"game/save/Save.h\"\n" + upward),
         {"src/game/save/Save.cpp:2: includes \"game/core/Scene.h\": game/save may not include game/core"}},
        {"the engine including the game",
         kTable,
         withFile(kSoundTree, "engine/World.cpp", "\n\n" + upward),
         {"src/engine/World.cpp:3: includes \"game/core/Scene.h\": engine may not include game/core"}},
        {"an include written from the file's own folder",
         kTable,
         withFile(kSoundTree, "game/save/Load.cpp", "#include \"../core/Scene.h\"\n"),
         {"src/game/save/Load.cpp:1: includes \"../core/Scene.h\": game/save may not include game/core"}},
        {"an upward include named as an exception",
         kTable + "## Exceptions\n- `engine/World.cpp` -> `game/core/Scene.h`: why\n",
         withFile(kSoundTree, "engine/World.cpp", upward),
         {}},
        {"an exception no include needs",
         kTable + "## Exceptions\n- `app/main.cpp` -> `engine/World.h`: allowed anyway\n",
         kSoundTree,
         {"the exception `app/main.cpp` -> `engine/World.h` is not needed"}},
        {"a folder without a row",
         kTable,
         withFile(kSoundTree, "tools/Tool.cpp", "\n"),
         {"src/tools/Tool.cpp: its folder has no row"}},
        {"a game folder without a row",
         kTable,
         withFile(kSoundTree, "game/extra/X.h", "\n"),
         {"src/game/extra/X.h: its folder has no row"}},
        {"a row without a folder",
         kTable + "| `tools` | nothing | `engine` |\n",
         kSoundTree,
         {"row `tools` names no folder of src/"}},
        {"a game row missing from the game line",
         kTable + "| `game/more` | more | `engine` |\n",
         kSoundTree,
         {"row `game/more` is missing from the game line"}},
        {"no table", "# Architecture\n", kSoundTree, {"has no layer table", "has no game line"}},
        {"a folder out of backticks",
         kTable + "| audio | sound | `engine` |\n",
         kSoundTree,
         {"line 14: cannot read the layer row"}},
        {"a may-include cell out of backticks",
         kTable + "| `audio` | sound | engine, game |\n",
         kSoundTree,
         {"line 14: cannot read the layer row"}},
        {"a may-include naming no row",
         kTable + "| `audio` | sound | `engine`, `sound` |\n",
         kSoundTree,
         {"row `audio` names `sound`, which has no row"}},
        {"an exception without its reason",
         kTable + "## Exceptions\n- `app/main.cpp` -> `engine/World.h`\n",
         kSoundTree,
         {"line 15: cannot read the exception"}},
        {"no game line",
         std::regex_replace(kTable, std::regex("    game: save -> core\n"), ""),
         kSoundTree,
         {"has no game line"}},
        {"a game line against the table",
         std::regex_replace(kTable, std::regex("save -> core"), "core -> save"),
         kSoundTree,
         {"by the game line, row `game/core` may include `engine`",
          "by the game line, row `game/save` may include `engine`, `game/core`"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files from the one before cannot add faults.
        testsupport::TempDir dir("layers");
        for (const auto& [name, text] : c.files) {
            // The names contain folders, which must exist before the file can be written.
            fs::create_directories((dir.path / name).parent_path());
            dir.write(name, text);
        }
        const auto faults = layerFaults(dir.path, c.doc);
        // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(faults.size(), c.faults.size()) << joined(faults);
        for (size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << faults[i];
    }
}

}  // namespace
