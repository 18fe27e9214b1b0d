// Hostile content: every class of bad scene, template and model file must be refused by check-content (and
// by the loader) with a message naming the file, the object and the field and what is allowed, or load and
// run within bounded time. One row per class of bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Limits.h"
#include "engine/ModelFile.h"
#include "engine/SceneManager.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;  // path in the content folder -> text ("<fifo>": a pipe)

// A content folder in a temp directory with the given files.
class Folder {
public:
    // Builds the tree from nothing: clears the directory, makes the standard subfolders and a
    // valid default build.json, then writes the row's own files over that. A row therefore lists
    // just the files it is about.
    explicit Folder(const Files& files) {
        // The process id keeps parallel test processes apart and the counter keeps folders within
        // one process apart. It is raised before use, so the first folder of process 123 ends in
        // "-123-1".
        static int n = 0;
        dir_ = fs::temp_directory_path() /
               ("mc-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // A process id can come round again, so a folder left by a run that was killed may still
        // be here. Its old files would otherwise mix with this row's.
        fs::remove_all(dir_);
        for (const char* sub : {"scenes", "templates", "models", "data"}) fs::create_directories(dir_ / sub);
        // Written before the row's files because opening an ofstream truncates: a row with its own
        // build.json replaces this one. In the other order the default would wipe out the row's
        // text.
        std::ofstream(dir_ / "build.json") << R"({"scenes": []})";
        for (auto& [rel, text] : files) {
            // Lets a key name a deeper path than the four standard folders. For a key such as
            // "build.json" the parent is the folder itself, and creating an existing directory is
            // not an error.
            fs::create_directories((dir_ / rel).parent_path());
            // Opening a pipe for reading blocks until something opens it for writing, and nothing
            // here does. The reader has to look at the kind of file before it opens it, or the
            // test would hang.
            if (text == "<fifo>")
                ::mkfifo((dir_ / rel).c_str(), 0600);
            else
                std::ofstream(dir_ / rel, std::ios::binary) << text;
        }
    }
    // The error_code overload reports a failed delete through ec instead of throwing. An exception
    // leaving a destructor would end the whole test process over a leftover temp folder.
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir() const { return dir_.string(); }
    // What `mealcourt check-content` prints for the folder.
    std::vector<std::string> check() const {
        // Scenes, templates and the build list come from Content::check, models from a separate
        // pass whose messages are appended. Without the second call the rows about model files
        // would find no problem to match.
        auto problems = eng::Content(dir()).check();
        for (auto& p : mc::render::checkModels(dir())) problems.push_back(p);
        return problems;
    }

private:
    // This object owns the directory, and its destructor deletes it. A Folder must not be copied:
    // the first copy to go would take the files away from the other.
    fs::path dir_;
};

// Reserves the full length up front, since the nesting rows ask for up to a million copies. With n
// = 0 the result is an empty text.
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// A list of n copies of an entry: "[e, e, ...]".
std::string list(const std::string& entry, size_t n) {
    // The comma goes before each entry but the first, so list("0", 3) gives "[0,0,0]" and n = 0
    // gives "[]". For n > 0 the length is n * (entry length + 1) + 1.
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + entry;
    return out + "]";
}

// A scene of one object "A" with one component.
std::string oneComponent(const std::string& component) {
    // The argument is the complete JSON object of the component, braces and "type" included. It is
    // pasted in as it stands, so a caller can also pass text that is not valid JSON.
    return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
}

// Gives `levels` objects "N" inside each other with "Leaf" as the innermost, so the leaf has that
// many ancestors. Each level costs two steps of JSON nesting, an object and its "children" list,
// which decides whether the JSON limit or the object limit is met first.
std::string nestedChildren(int levels) {
    return R"({"objects": [)" + repeat(R"({"name": "N", "children": [)", size_t(levels)) +
           R"({"name": "Leaf"})" + repeat("]}", size_t(levels)) + "]}";
}

// A model file of one box and whatever else.
std::string model(const std::string& extra) {
    // The extra text lands inside the part's own object, after "size". It must be empty, white
    // space, or start with a comma, as in `, "yaw": 1e999`.
    return R"({"parts": [{"shape": "box", "size": [1, 1, 1])" + extra + "}]}";
}

// One class of bad input. The pieces in mustName are plain substrings and their order does not
// matter, but they must all occur in the same message, so a file name from one problem cannot make
// up for a field name from another.
struct Hostile {
    const char* what;
    // A function rather than the files themselves, so that a text of up to 20 MB is built when its
    // row runs and freed afterwards, instead of all rows being held in memory at once.
    std::function<Files()> files;
    std::vector<std::string> mustName;  // every piece one message must contain
};

// The table is built on the first call and shared by the two tests that walk it. Adding a row here
// puts it through the check, and through the loader too if the check blames its scene file.
const std::vector<Hostile>& hostile() {
    static const std::vector<Hostile> rows = {
        // ---- a wrong type anywhere, the top level included
        {"the scene is a list",
         [] {
             return Files{{"scenes/s.json", "[]"}};
         },
         {"scenes/s.json", "expected {\"objects\": [...]}, found array"}},
        {"\"objects\" is an object",
         [] {
             return Files{{"scenes/s.json", R"({"objects": {}})"}};
         },
         {"scenes/s.json", "found \"objects\": object"}},
        {"gravity is a text",
         [] {
             return Files{{"scenes/s.json", R"({"objects": [], "gravity": "down"})"}};
         },
         {"scenes/s.json", "\"gravity\": expected [x, y, z], found string"}},
        {"an object is a number",
         [] {
             // The first entry is valid on purpose: the message has to point at the second one,
             // counted from zero as "objects[1]".
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A"}, 5]})"}};
         },
         {"scenes/s.json", "object \"objects[1]\"", "expected an object description, found number"}},
        {"a name is a number",
         [] {
             // With no usable name, the object has to be identified by its place in the list
             // instead.
             return Files{{"scenes/s.json", R"({"objects": [{"name": 7}]})"}};
         },
         {"scenes/s.json", "object \"objects[0]\"", "\"name\" must be a text, found number"}},
        {"a position is a text",
         [] {
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "position": "up"}]})"}};
         },
         {"scenes/s.json", "object \"A\"", "\"position\": expected [x, y, z], found string"}},
        {"a text where a vector belongs",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "BoxCollider", "size": "big"})")}};
         },
         {"object \"A\"", "component BoxCollider", "field \"size\"", "expected [x, y, z], found string"}},
        {"a list where a number belongs",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Camera", "fieldOfView": [50]})")}};
         },
         {"object \"A\"", "component Camera", "field \"fieldOfView\"", "expected a number, found array"}},
        {"a component is a text",
         [] {
             // A component that is not an object has no "type" to be named by, so the message
             // gives its index.
             return Files{
                 {"scenes/s.json", R"({"objects": [{"name": "A", "components": ["BoxCollider"]}]})"}};
         },
         {"object \"A\"", "components[0]", "found string"}},
        {"children is an object",
         [] {
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "children": {"name": "B"}}]})"}};
         },
         {"object \"A\"", "\"children\" must be a list, found object"}},
        {"a template that is a number",
         [] {
             return Files{{"templates/t.json", "42"}};
         },
         {"templates/t.json", "expected an object description, found number"}},
        {"a model file that is a list",
         [] {
             return Files{{"models/m.json", "[1, 2]"}};
         },
         {"models/m.json", "expected a model"}},

        // ---- numbers that overflow a float or an int, NaN and infinities
        {"1e999",
         [] {
             // Column 41 is where the number itself begins: `{"objects": [` takes 13 columns,
             // `{"name": "A", ` runs to 27 and `"position": [` to 40. Changing the text before the
             // number moves the expected column.
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})"}};
         },
         {"scenes/s.json", "line 1, column 41", "the number 1e999 is beyond any number a field can hold"}},
        {"-1e999 in a template",
         [] {
             return Files{{"templates/t.json", R"({"name": "T", "scale": -1e999})"}};
         },
         {"templates/t.json", "the number -1e999"}},
        {"a number beyond a float",
         [] {
             // 1e39 fits a double but not a float, whose largest value is about 3.4e38. It thus
             // gets through parsing and must be caught by the range for content numbers, before it
             // is narrowed.
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})"}};
         },
         {"object \"A\"", "\"position\"",
          "1e+39 is outside the numbers content may hold (-1000000 to 1000000)"}},
        {"2^64 where a whole number belongs",
         [] {
             // One more than the largest unsigned 64-bit integer, so it arrives as a
             // floating-point value. That is why the message speaks of a wrong kind of number and
             // prints it rounded.
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "Canvas", "sortOrder": 18446744073709551616})")}};
         },
         {"component Canvas", "field \"sortOrder\"", "expected a whole number, found 1.84467e+19"}},
        {"2^64 - 1 where a whole number belongs",
         [] {
             // The largest unsigned 64-bit integer still counts as a whole number, so here the
             // range has to refuse it. Cut down to a signed int it would turn into -1.
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "Canvas", "sortOrder": 18446744073709551615})")}};
         },
         {"field \"sortOrder\"", "18446744073709551615 is outside the whole numbers content may hold"}},
        {"2^31 - 1 where a layer index is shifted by",
         [] {
             // In a list, each entry is a layer index that selects one bit of a 32-bit mask.
             // Shifting a 32-bit value by 32 or more is undefined in C++, hence the range 0 to 31.
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "NavSurface", "walkableMask": [2147483647]})")}};
         },
         {"component NavSurface", "field \"walkableMask\"", "layers are numbers from 0 to 31"}},
        {"2^31 - 1 as an enumeration value",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Text", "alignment": 2147483647})")}};
         },
         {"component Text", "field \"alignment\"", "2147483647 is outside eng::TextAlign (0 to 2)"}},
        {"2^32 + 1 as an enumeration value (would wrap to 1)",
         [] {
             // The low 32 bits of 4294967297 are 1, a valid alignment. The range check must see
             // the full value; after a conversion to int there would be nothing left to refuse.
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Text", "alignment": 4294967297})")}};
         },
         {"field \"alignment\"", "4294967297 is outside eng::TextAlign (0 to 2)"}},
        {"a negative raw layer mask",
         [] {
             // Outside a list the number is the mask itself. Converted to unsigned 32-bit, -1
             // becomes 4294967295, which is in range, so the sign has to be tested before the
             // conversion.
             return Files{{"scenes/s.json", oneComponent(R"({"type": "NavSurface", "walkableMask": -1})")}};
         },
         {"field \"walkableMask\"", "a raw layer mask is a number from 0 to 4294967295"}},
        {"NaN",
         [] {
             // JSON has no NaN, so this fails in the parser, before any object exists. The message
             // can give a line and column but no object or field.
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "position": [NaN, 0, 0]}]})"}};
         },
         {"scenes/s.json", "malformed JSON at line 1, column 41"}},
        {"Infinity",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Camera", "farClip": Infinity})")}};
         },
         {"scenes/s.json", "malformed JSON"}},
        {"1e999 in a model",
         [] {
             return Files{{"models/m.json", model(R"(, "yaw": 1e999)")}};
         },
         {"models/m.json", "the number 1e999"}},
        {"2^32 + 12 segments in a model (would wrap to 12)",
         [] {
             return Files{
                 {"models/m.json", R"({"parts": [{"shape": "disc", "radius": 1, "segments": 4294967308}]})"}};
         },
         {"models/m.json", "\"segments\"", "4294967308 is outside the whole numbers content may hold"}},

        // ---- negative or absurd sizes, extents and counts
        {"a negative collider size",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "BoxCollider", "size": [1, -2, 1]})")}};
         },
         {"component BoxCollider", "field \"size\"", "-2 is outside the allowed range 0 to 10000"}},
        {"a collider 1e10 wide",
         [] {
             // Beyond the general bound of 1000000 for any content number, so that message is
             // expected. The 50000 of the next row passes the general bound and is stopped by the
             // field's own limit of 10000.
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "BoxCollider", "size": [1e10, 1, 1]})")}};
         },
         {"field \"size\"", "10000000000 is outside the numbers content may hold"}},
        {"a collider 50 km wide",
         [] {
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "BoxCollider", "size": [50000, 1, 1]})")}};
         },
         {"field \"size\"", "50000 is outside the allowed range 0 to 10000"}},
        {"a navigation grid of millions of cells",
         [] {
             // No cell size is given, and the expected 8000 cells over 2000 units mean 0.25 per
             // cell. 8000 x 8000 is 64000000, against a limit of 262144, or 512 x 512. Changing
             // the default cell size changes this message.
             return Files{
                 {"scenes/s.json",
                  oneComponent(R"({"type": "NavSurface", "min": [-1000, -1000], "max": [1000, 1000]})")}};
         },
         {"component NavSurface", "the grid would have 8000 x 8000 = 64000000 cells (at most 262144)"}},
        {"a navigation cell of a tenth of a millimetre",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "NavSurface", "cellSize": 0.0001})")}};
         },
         {"field \"cellSize\"", "0.0001 is outside the allowed range 0.05 to 10"}},
        {"an agent radius of 1e6",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "NavSurface", "agentRadius": 1e6})")}};
         },
         {"field \"agentRadius\"", "1000000 is outside the allowed range 0 to 10"}},
        {"a navigation area turned inside out",
         [] {
             // Each number is fine alone; the rule is between the two fields, so the message names
             // the component and not one field. Here x runs backwards from 5 to -5 and the other
             // axis has no extent.
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "NavSurface", "min": [5, 5], "max": [-5, 5]})")}};
         },
         {"component NavSurface", "max must be beyond min"}},
        {"a camera whose far clip is before its near clip",
         [] {
             return Files{
                 {"scenes/s.json", oneComponent(R"({"type": "Camera", "nearClip": 10, "farClip": 5})")}};
         },
         {"component Camera", "farClip (5) must be beyond nearClip (10)"}},
        {"a font of a kilometre",
         [] {
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Text", "fontSize": 100000})")}};
         },
         {"field \"fontSize\"", "100000 is outside the allowed range 0 to 1000"}},
        {"a list of 100,000 entries",
         [] {
             // Over the limit of 20000 that holds for a list anywhere in the file, so the message
             // names just the file. The next row's 5000 entries pass that limit and meet the
             // field's own limit of 4096.
             return Files{{"scenes/s.json", oneComponent(R"({"type": "Animator", "layerWeights": )" +
                                                         list("0", 100000) + "}")}};
         },
         {"scenes/s.json", "a list has more than 20000 entries (at most 20000)"}},
        {"a list field of 5,000 entries",
         [] {
             return Files{{"scenes/s.json",
                           oneComponent(R"({"type": "Animator", "layerWeights": )" + list("0", 5000) + "}")}};
         },
         {"component Animator", "field \"layerWeights\"", "a list of 5000 entries (at most 4096)"}},
        {"an object of 2,000 members",
         [] {
             // The names k0 to k1999 are all different, so the object really has 2001 members with
             // "name". Repeated names could collapse into one member and stay under the limit.
             std::string members;
             for (int i = 0; i < 2000; ++i) members += ", \"k" + std::to_string(i) + "\": 0";
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A")" + members + "}]}"}};
         },
         {"scenes/s.json", "an object has more than 1000 members (at most 1000)"}},
        {"a text of 100 KB",
         [] {
             return Files{{"scenes/s.json",
                           oneComponent(R"({"type": "Text", "text": ")" + std::string(100000, 'x') + "\"}")}};
         },
         {"field \"text\"", "a text of 100000 bytes (at most 16384)"}},
        {"a curve of 1,000 keys",
         [] {
             return Files{{"scenes/s.json", "{\"objects\": []}"},
                          {"templates/t.json",
                           R"({"name": "T", "components": [{"type": "MoveAbleMeal", "_animationCurve": )" +
                               list("[0, 0]", 1000) + "}]}"}};
         },
         {"templates/t.json", "field \"_animationCurve\"", "a curve of 1000 keys (at most 256)"}},
        {"an object of 100 components",
         [] {
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "components": )" +
                                                list(R"({"type": "Image"})", 100) + "}]}"}};
         },
         {"object \"A\"", "more than 64 components on one object (at most 64)"}},
        {"templates that multiply to 40,000 objects",
         [] {
             // Neither list is long: 199 children in the leaf, 200 leaves in the tree. Only the
             // expansion is too big: 200 leaves of 1 + 199 objects make 40000, plus the root. The
             // count has to run across templates during a load.
             return Files{{"templates/leaf.json",
                           R"({"name": "L", "children": )" + list(R"({"name": "X"})", 199) + "}"},
                          {"templates/tree.json",
                           R"({"name": "T", "children": )" + list(R"({"template": "leaf"})", 200) + "}"},
                          {"scenes/s.json", R"({"objects": [{"name": "Forest", "template": "tree"}]})"}};
         },
         {"scenes/s.json: ", "templates/leaf.json: object \"T/L/X\"",
          "more than 20000 objects in one load (at most 20000"}},
        {"a model of 1,000 parts",
         [] {
             return Files{{"models/m.json",
                           R"({"parts": )" + list(R"({"shape": "box", "size": [1, 1, 1]})", 1000) + "}"}};
         },
         {"models/m.json", "\"parts\": 1000 parts (at most 512"}},
        {"a model 1e6 metres tall",
         [] {
             return Files{{"models/m.json", R"({"parts": [{"shape": "box", "size": [1, 1e7, 1]}]})"}};
         },
         {"models/m.json", "\"size\"", "outside the numbers content may hold"}},

        // ---- deep nesting
        {"JSON nested a million levels",
         [] {
             // The outer object, the "objects" list and the object "A" take three levels, and the
             // first bracket stands in column 40. Sixty-one brackets, up to column 100, reach
             // level 64, so column 101 holds the first one too many.
             return Files{{"scenes/s.json", R"({"objects": [{"name": "A", "position": )" +
                                                repeat("[", 1000000) + repeat("]", 1000000) + "}]}"}};
         },
         {"scenes/s.json", "line 1, column 101", "lists and objects nest more than 64 deep (at most 64)"}},
        {"object children nested ten thousand deep",
         [] {
             // Ten thousand levels of children are about twenty thousand levels of JSON, so the
             // nesting limit of the parser answers first and no object is reached.
             return Files{{"scenes/s.json", nestedChildren(10000)}};
         },
         {"scenes/s.json", "lists and objects nest more than 64 deep"}},
        {"object children nested 26 deep",
         [] {
             // The JSON is about 55 levels deep, within its limit of 64, so the limit on objects
             // is the one tested. The outermost object counts as level 0, and the first one
             // refused is at level 25.
             return Files{{"scenes/s.json", nestedChildren(26)}};
         },
         {"scenes/s.json", "objects nest 25 levels deep (at most 24 levels of children)"}},
        {"a template in a template in a template... 20 deep",
         [] {
             // t0 is an instance of t1, and so on up to t20, which ends the chain. No template
             // repeats, so this tests the depth limit and not the detection of cycles.
             Files f{{"scenes/s.json", R"({"objects": [{"name": "Top", "template": "t0"}]})"}};
             for (int i = 0; i < 20; ++i)
                 f["templates/t" + std::to_string(i) + ".json"] =
                     R"({"name": "T", "template": "t)" + std::to_string(i + 1) + "\"}";
             // The last template has to exist, so that the chain's depth is the only thing wrong
             // with it.
             f["templates/t20.json"] = R"({"name": "End"})";
             return f;
         },
         {"templates nest more than 16 deep"}},
        {"a template that includes itself",
         [] {
             return Files{{"templates/loop.json",
                           R"({"name": "L", "children": [{"name": "Again", "template": "loop"}]})"}};
         },
         {"templates/loop.json", "object \"L/Again\"", "template \"loop\" includes itself (loop -> loop)"}},
        {"templates that include each other",
         [] {
             // The loop closes in b.json, so the message names that file and the unnamed child
             // there by its index, while still starting with the scene that led to it.
             return Files{{"templates/a.json", R"({"name": "A", "children": [{"template": "b"}]})"},
                          {"templates/b.json", R"({"name": "B", "children": [{"template": "a"}]})"},
                          {"scenes/s.json", R"({"objects": [{"name": "Start", "template": "a"}]})"}};
         },
         {"scenes/s.json: ", "templates/b.json: object \"A/B/children[0]\"",
          "template \"a\" includes itself (a -> b -> a)"}},
        {"a template that is an instance of itself",
         [] {
             return Files{{"templates/self.json", R"({"template": "self"})"}};
         },
         {"templates/self.json", "template \"self\" includes itself (self -> self)"}},
        {"a template naming an unknown component",
         [] {
             return Files{{"templates/t.json", R"({"name": "T", "components": [{"type": "Teleporter"}]})"}};
         },
         {"templates/t.json", "object \"T\"", "unknown component \"Teleporter\""}},
        {"a model on a base on a base... 10 deep",
         [] {
             // Ten models each name the next as their base, and m10 is a real box. The chain is
             // finite and well formed, just longer than the 8 allowed.
             Files f;
             for (int i = 0; i < 10; ++i)
                 f["models/m" + std::to_string(i) + ".json"] =
                     R"({"base": "m)" + std::to_string(i + 1) + "\"}";
             f["models/m10.json"] = model("");
             return f;
         },
         {"models on bases nest more than 8 deep (at most 8)"}},
        {"a model nested 400,000 levels",
         [] {
             return Files{
                 {"models/m.json", R"({"parts": )" + repeat("[", 400000) + repeat("]", 400000) + "}"}};
         },
         {"models/m.json", "nest more than 64 deep"}},

        // ---- files of tens of megabytes, and what is not a file
        {"a scene file of 20 MB",
         [] {
             // 20 << 20 is 20971520 bytes of spaces inside a text, so the JSON is well formed and
             // size is the only ground for refusal.
             return Files{
                 {"scenes/s.json", R"({"objects": [], "x": ")" + std::string(20 << 20, ' ') + "\"}"}};
         },
         {"scenes/s.json", "bytes is too large for a scene file (at most 4194304 bytes)"}},
        {"a template file of 2 MB",
         [] {
             return Files{{"templates/t.json", R"({"name": ")" + std::string(2 << 20, 'x') + "\"}"}};
         },
         {"templates/t.json", "bytes is too large for a template file (at most 1048576 bytes)"}},
        {"a model file of 2 MB",
         [] {
             // The padding falls between two tokens, where JSON allows white space, so without the
             // size limit this would be an ordinary one-box model.
             return Files{{"models/m.json", model(std::string(2 << 20, ' '))}};
         },
         {"models/m.json", "bytes is too large for a model file (at most 1048576 bytes)"}},
        {"a pipe named like a scene",
         [] {
             return Files{{"scenes/s.json", "<fifo>"}};
         },
         {"scenes/s.json", "cannot be read (not a file)"}},
        {"a build list of 100,000 names",
         [] {
             // Each `"s"` with its comma or opening bracket takes 4 bytes, which makes 400001 with
             // the closing bracket. The 11 bytes of `{"scenes": ` and the last brace bring the
             // file to the expected 400013.
             return Files{{"build.json", R"({"scenes": )" + list("\"s\"", 100000) + "}"}};
         },
         {"build.json", "400013 bytes is too large for the build's scene list (at most 65536 bytes)"}},
    };
    return rows;
}

// Writes each row's files to a fresh folder and checks it. The row passes if at least one problem
// contains all its pieces; further problems are allowed, since one bad file can be reported
// through several others.
TEST(HostileContent, EachClassOfBadInputIsRefusedWithFileObjectFieldAndRange) {
    for (const Hostile& row : hostile()) {
        SCOPED_TRACE(row.what);
        // Started before the folder is made, so the limit also covers building and writing the
        // texts. Thirty seconds is generous for a slow machine and meant for work that grows out
        // of proportion.
        auto start = std::chrono::steady_clock::now();
        Folder folder(row.files());
        auto problems = folder.check();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 30) << "checking took " << seconds << " s";
        bool found = false;
        for (auto& p : problems) {
            bool all = true;
            // `all` starts afresh for each problem, which is what ties the pieces to a single
            // message.
            for (auto& piece : row.mustName) all = all && p.find(piece) != std::string::npos;
            found = found || all;
        }
        std::string listed;
        // Cut to 400 characters each, because a message may quote the input and some inputs are
        // megabytes long.
        for (auto& p : problems) listed += "\n  " + p.substr(0, 400);
        EXPECT_TRUE(found) << "no problem names all of the pieces; found:"
                           << (listed.empty() ? " none" : listed);
    }
}

// The same files fail the loader itself, not just the check: a scene from another hand is refused when the
// game changes to it, and the world it was to replace stays usable.
TEST(HostileContent, TheLoaderRefusesWhatTheCheckRefuses) {
    // Uses the check to pick the rows whose scene is at fault, then loads that scene into an empty
    // world. The load must throw a ContentError that starts with the same path, and one step later
    // the world must hold no objects.
    for (const Hostile& row : hostile()) {
        Files files = row.files();
        // Rows without a scene have nothing to load, so they are skipped before any folder is
        // written.
        if (!files.count("scenes/s.json")) continue;
        SCOPED_TRACE(row.what);
        Folder folder(files);
        std::string scene = folder.dir() + "/scenes/s.json";
        bool sceneIsBad = false;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the scene's path. A scene that fails through a template also counts, as its
        // message begins with the scene too.
        for (auto& p : folder.check()) sceneIsBad = sceneIsBad || p.rfind(scene, 0) == 0;
        if (!sceneIsBad) continue;  // the row is about a template or a model
        eng::Content content(folder.dir());
        eng::World w;
        try {
            content.loadScene(w, "s");
            ADD_FAILURE() << "loaded";
        } catch (const eng::ContentError& e) {
            // Other exception types are not caught here, so they fail the test instead of passing
            // as a refusal.
            EXPECT_EQ(std::string(e.what()).rfind(scene, 0), 0u) << e.what();
        }
        // What was half built goes at the end of the frame, without hooks.
        w.step(0.01f);
        // The world began empty, so anything left now comes from the refused load.
        EXPECT_EQ(w.objectCount(), 0u);
    }
}

// What stays within the limits loads and runs its frames in bounded time: the largest navigation grid over a
// crowd of colliders, thousands of triggers piled on one spot, the deepest nesting allowed, the longest
// lists.
TEST(HostileContent, WhatIsWithinTheLimitsRunsInBoundedTime) {
    // One load that must succeed. `frames` is how many steps it runs, and logLine covers a limit
    // that does not refuse the scene but writes to the log while it runs.
    struct Bounded {
        const char* what;
        std::function<Files()> files;
        int frames;
        const char* logLine;  // a line the log must hold, or null
    } rows[] = {
        {"3,000 triggers piled on one spot",
         [] {
             // Without positions all 3000 boxes lie on the same spot, which makes 3000 * 2999 / 2
             // = 4498500 overlapping pairs. That is far past the 65536 reported, so the log line
             // must appear.
             return Files{
                 {"scenes/s.json",
                  R"({"objects": )" +
                      list(R"({"name": "T", "components": [{"type": "BoxCollider", "isTrigger": true}]})",
                           3000) +
                      "}"}};
         },
         5, "Triggers: more than 65536 overlapping pairs at once; the rest are not reported"},
        {"the largest navigation grid over 300 colliders",
         [] {
             // 128 units at 0.25 per cell are 512 cells a side, and 512 x 512 = 262144 is exactly
             // the most allowed. The agent radius of 10 is the top of its range as well.
             std::string objects = R"({"name": "Nav", "components": [{"type": "NavSurface", "min": [-64, -64],
                 "max": [64, 64], "cellSize": 0.25, "agentRadius": 10}]},
                 {"name": "Walker", "components": [{"type": "NavMeshAgent"}]})";
             // Lays the boxes out in 20 columns 6 apart and 15 rows 8 apart: box 299 stands at x =
             // 19 * 6 - 60 = 54 and z = 14 * 8 - 60 = 52. At 5 by 7 they leave gaps of 1 and all
             // lie inside the grid.
             for (int i = 0; i < 300; ++i)
                 objects += R"(, {"name": "B", "layer": 6, "position": [)" + std::to_string(i % 20 * 6 - 60) +
                            ", 0, " + std::to_string(i / 20 * 8 - 60) +
                            R"(], "components": [{"type": "BoxCollider", "size": [5, 1, 7]}]})";
             return Files{{"scenes/s.json", R"({"objects": [)" + objects + "]}"}};
         },
         3, nullptr},
        {"children nested 24 deep",
         [] {
             // The deepest nesting still accepted, the counterpart of the refused 26 in the table
             // above.
             return Files{{"scenes/s.json", nestedChildren(24)}};
         },
         5, nullptr},
        {"10,000 objects",
         [] {
             return Files{{"scenes/s.json", R"({"objects": )" + list(R"({"name": "O"})", 10000) + "}"}};
         },
         5, nullptr},
        {"a list field of 4,096 entries",
         [] {
             // Exactly the longest list a field may hold, so a limit that refused its own maximum
             // would show up here.
             return Files{{"scenes/s.json",
                           oneComponent(R"({"type": "Animator", "layerWeights": )" + list("1", 4096) + "}")}};
         },
         5, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Folder folder(row.files());
        // Set anew for each row because each has its own folder, so that saved data lands in the
        // temp directory and is deleted with it.
        eng::Application::setPersistentDataPath(folder.dir() + "/data");
        // The log is shared by the whole process. Lines from an earlier row could otherwise
        // satisfy this row's logLine.
        eng::Debug::clear();
        auto start = std::chrono::steady_clock::now();
        {
            // The inner block ends before the clock is read, so tearing the scene down counts
            // towards the time too. The scene manager is declared after the content it was built
            // from and is therefore destroyed first.
            eng::Content content(folder.dir());
            // The message after << is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(content.check().empty()) << content.check().front();
            eng::SceneManager scenes(content);
            scenes.loadScene("s");
            // A fixed step of a thirtieth of a second keeps the simulated time the same on a slow
            // machine and a fast one.
            for (int i = 0; i < row.frames; ++i) scenes.frame(1.0f / 30);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 30) << "took " << seconds << " s";
        if (row.logLine) {
            bool logged = false;
            // A substring match, so whatever the log puts before or after the text does not
            // matter.
            for (auto& l : eng::Debug::lines()) logged = logged || l.find(row.logLine) != std::string::npos;
            EXPECT_TRUE(logged) << row.logLine;
        }
    }
}

}  // namespace
