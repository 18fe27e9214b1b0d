/*
 * Writes small model, scene and template files into a temporary content folder, loads them and
 * checks either the resulting model or the error text. ModelFiles takes the models folder and
 * returns one model by name, throwing ContentError when a file is bad. checkModels takes the whole
 * content folder and returns its problems as a list of messages. The files must be written before
 * either is asked for them. The last test leaves the temporary folder aside and runs both over the
 * project's real content.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/ModelFile.h"

using namespace mc::render;
using eng::Vec3;

namespace {

namespace fs = std::filesystem;

// A content folder of its own: models/, scenes/ and templates/.
class ModelFolder {
public:
    ModelFolder() {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for folders within one process.
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("mc-models-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        fs::remove_all(dir_);
        for (const char* d : {"models", "scenes", "templates"}) fs::create_directories(dir_ / d);
    }
    ~ModelFolder() {
        // With an error code, a failed removal is ignored. The throwing form could end the whole
        // test program from inside a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& rel, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a loader opens the file. The folder in rel must already exist; the constructor
        // makes the three in use.
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    void model(const std::string& name, const std::string& text) { write("models/" + name + ".json", text); }
    std::string dir() const { return dir_.string(); }
    std::string models() const { return (dir_ / "models").string(); }

private:
    fs::path dir_;
};

// A valid model with a single part, used where a file must cause no complaint.
const char* kCrate = R"({"parts": [{"shape": "box", "size": [1, 1, 1]}]})";

struct BadModel {
    const char* what;
    const char* text;
    // Pieces are searched for one by one, so their order and the wording between them may change
    // without breaking a case.
    std::vector<std::string> mustName;  // every piece the message must contain
};

TEST(ModelFile, EachKindOfBadFileFailsWithAMessageNamingFileAndField) {
    // Some texts break two rules, and the expected pieces then settle which one is reported.
    // {"partz": []} also lacks parts, yet the unknown key must be named; the limb "tail" also
    // lacks a rig, yet the message must mention a limb such as armL. Each text is saved as
    // bad.json, which is why a base of "bad" refers to itself.
    const BadModel cases[] = {
        {"malformed JSON",
         "{\"parts\": [\n  {\"shape\": \"box\",,}\n]}",
         {"bad.json", "malformed JSON", "line 2"}},
        {"not an object", "[1, 2]", {"bad.json", "expected a model"}},
        {"unknown key", R"({"partz": []})", {"bad.json", "\"partz\"", "unknown key"}},
        {"no parts", R"({"footprint": 1})", {"bad.json", "\"parts\"", "at least one part"}},
        {"unknown shape",
         R"({"parts": [{"shape": "cube", "size": [1, 1, 1]}]})",
         {"bad.json", "parts[0]", "unknown shape \"cube\"", "box, taperedBox"}},
        {"key of another shape",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "radius": 2}]})",
         {"bad.json", "parts[0] (box)", "\"radius\"", "unknown key for a box"}},
        {"missing size", R"({"parts": [{"shape": "box"}]})", {"parts[0] (box)", "\"size\"", "needs it"}},
        {"short vector",
         R"({"parts": [{"shape": "box", "size": [1, 1]}]})",
         {"parts[0] (box)", "\"size\"", "[x, y, z]"}},
        {"negative size", R"({"parts": [{"shape": "box", "size": [1, -1, 1]}]})", {"\"size\"", "negative"}},
        {"bad colour",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "#12345"}]})",
         {"parts[0] (box)", "\"color\"", "#rrggbb", "#12345"}},
        {"colour not in the palette",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "skin"}]})",
         {"\"color\"", "no palette entry \"skin\""}},
        {"tint out of range",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "tint": 2}]})",
         {"\"tint\"", "from 0"}},
        {"limb without a rig",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "bone": "head"}]})",
         {"\"bone\"", "need a \"rig\""}},
        {"unknown limb",
         R"({"parts": [{"shape": "box", "size": [1, 1, 1], "bone": "tail"}]})",
         {"\"bone\"", "armL"}},
        {"rig without joints",
         R"({"rig": "human", "parts": [{"shape": "box", "size": [1, 1, 1]}]})",
         {"\"pivots\"", "joint of every limb"}},
        {"unknown rig",
         R"({"rig": "cat", "parts": [{"shape": "box", "size": [1, 1, 1]}]})",
         {"\"rig\"", "human"}},
        {"segments out of range",
         R"({"parts": [{"shape": "cylinder", "radius": 1, "height": 1, "segments": 2}]})",
         {"parts[0] (cylinder)", "\"segments\"", "from 3"}},
        {"wrong number of points",
         R"({"parts": [{"shape": "tri", "points": [[0, 0, 0], [1, 0, 0]]}]})",
         {"parts[0] (tri)", "\"points\"", "3 points"}},
        {"fitted value on a model that does not fit",
         R"({"parts": [{"shape": "box", "size": {"fit": [1, 1, 1]}}]})",
         {"\"size\"", "\"fitsCollider\": true"}},
        {"unknown motion",
         R"({"motion": {"wobble": {}}, "parts": [{"shape": "box", "size": [1, 1, 1]}]})",
         {"\"motion\"", "wobble", "bob or spin"}},
        {"zero spin axis",
         R"({"motion": {"spin": {"axis": [0, 0, 0]}}, "parts": [{"shape": "box", "size": [1, 1, 1]}]})",
         {"\"motion.spin.axis\"", "zero"}},
        {"variant of an unknown entry",
         R"({"palette": {"skin": "#ffffff"}, "variants": [{"hair": "#000000"}], "parts": [{"shape": "box", "size": [1, 1, 1]}]})",
         {"\"variants[0].hair\"", "no palette entry"}},
        {"missing base",
         R"({"base": "nothing", "parts": []})",
         {"bad.json", "\"base\"", "no model \"nothing\""}},
        {"base of itself",
         R"({"base": "bad", "parts": []})",
         {"bad.json", "\"base\"", "leads back to itself"}},
    };
    for (const auto& c : cases) {
        // Every case uses the same model name, so each gets its own folder and its own ModelFiles,
        // and no earlier text or result can be picked up.
        ModelFolder folder;
        folder.model("bad", c.text);
        ModelFiles files(folder.models());
        try {
            files.get("bad");
            // This records the failure without throwing, so the remaining cases still run. An
            // exception of another type is not caught here and ends the test.
            ADD_FAILURE() << c.what << ": loaded without an error";
        } catch (const eng::ContentError& e) {
            std::string msg = e.what();
            for (const auto& piece : c.mustName)
                EXPECT_NE(msg.find(piece), std::string::npos)
                    << c.what << ": \"" << piece << "\" missing from: " << msg;
        }
    }
}

TEST(ModelFile, ABaseLendsItsPartsAndPaletteAndVariantsShareTheirLooks) {
    ModelFolder folder;
    folder.model("counter", R"({"yaw": 180, "footprint": 1.1, "palette": {"theme": "#ff0000"},
        "parts": [{"shape": "box", "size": [1, 1, 1], "color": "theme"}]})");
    // Has no yaw or footprint of its own, so the 180 and 1.1 expected below can only come from
    // counter. It does redefine theme, which both its own sphere and the inherited box use.
    folder.model("grill", R"({"base": "counter", "palette": {"theme": "#00ff00"},
        "parts": [{"shape": "sphere", "center": [0, 1, 0], "radii": [0.2, 0.2, 0.2], "color": "theme"}]})");
    // The first and third variants are identical on purpose, to show that equal looks are merged.
    folder.model("person", R"({"palette": {"skin": "#ffffff"},
        "variants": [{"skin": "#101010"}, {"skin": "#202020"}, {"skin": "#101010"}],
        "parts": [{"shape": "box", "size": [1, 1, 1], "color": "skin"}]})");
    ModelFiles files(folder.models());

    const ModelDesc& grill = files.get("grill");
    ASSERT_EQ(grill.parts.size(), 2u) << "the base's parts first, then its own";
    EXPECT_EQ(grill.parts[0].shape, Shape::Box);
    EXPECT_EQ(grill.parts[1].shape, Shape::Sphere);
    EXPECT_FLOAT_EQ(grill.yaw, 180);
    EXPECT_FLOAT_EQ(grill.footprint, 1.1f);
    // Passing -1 asks for the plain palette, without a variant.
    EXPECT_EQ(grill.colorOf(grill.parts[0].color, -1), Vec3(0, 1, 0))
        << "its palette recolours the base's parts";
    // The base keeps its own red: lending parts to grill must not change counter itself.
    EXPECT_EQ(files.get("counter").colorOf(files.get("counter").parts[0].color, -1), Vec3(1, 0, 0));

    const ModelDesc& person = files.get("person");
    EXPECT_EQ(person.variantFor(0), 0);
    EXPECT_EQ(person.variantFor(1), 1);
    EXPECT_EQ(person.variantFor(2), 0) << "the same look shares the first one's mesh";
    // The list has three entries, so objects 4 and 7 fall on the same one.
    EXPECT_EQ(person.variantFor(4), person.variantFor(4 + 3))
        << "stable per object, cycling through the list";
    // Variant 1 is #202020, and each channel is divided by 255: 32 / 255 is about 0.125.
    EXPECT_NEAR(person.colorOf(person.parts[0].color, 1).x, 0x20 / 255.0f, 1e-6f);
    // A model without variants answers -1, the same value colorOf accepts for the plain palette.
    EXPECT_EQ(files.get("counter").variantFor(5), -1);
}

TEST(ModelFile, CheckNamesBrokenFilesAndModelsThatScenesNameWithoutAFile) {
    ModelFolder folder;
    folder.model("crate", kCrate);
    folder.model("broken", R"({"parts": [{"shape": "box", "size": [1, 1]}]})");
    // The first object names the valid crate and must add no problem. The second hides its wrong
    // name in a child, so the check has to go down the tree and report the path Shed/Door.
    folder.write("scenes/yard.json", R"({"objects": [
        {"name": "Crate", "components": [{"type": "Model", "mesh": "crate"}]},
        {"name": "Shed", "children": [{"name": "Door", "components": [{"type": "Model", "mesh": "dor"}]}]}]})");
    folder.write("templates/gift.json",
                 R"({"name": "Gift", "components": [{"type": "Model", "mesh": "bow"}]})");
    auto problems = checkModels(folder.dir());
    // Stops here on a wrong count, since the lines below index the list. They also fix its order:
    // models, then scenes, then templates.
    ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("broken.json"), std::string::npos) << problems[0];
    EXPECT_NE(
        problems[1].find("yard.json: object \"Shed/Door\": component Model: \"mesh\": no model \"dor\""),
        std::string::npos)
        << problems[1];
    EXPECT_NE(problems[2].find("gift.json: object \"Gift\""), std::string::npos) << problems[2];
}

TEST(ModelFile, TheShippedContentChecksClean) {
    const char* env = std::getenv("MC_CONTENT_DIR");
    // An empty variable counts as unset. MC_SOURCE_DIR has to be a string literal, as it is joined
    // to "/content" at compile time.
    std::string dir = env && *env ? env : MC_SOURCE_DIR "/content";
    auto problems = checkModels(dir);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    ModelFiles files(dir + "/models");
    // From here on the test is tied to particular shipped models: renaming one, dropping its
    // motion or changing the number of customer variants means changing these lines too.
    for (const char* fitted : {"floor", "wall", "box"}) EXPECT_TRUE(files.get(fitted).fitsCollider) << fitted;
    EXPECT_TRUE(files.get("coin").motion.spin);
    EXPECT_TRUE(files.get("arrow").motion.bob);
    EXPECT_EQ(files.get("customer").variants.size(), 40u);
}

}  // namespace
