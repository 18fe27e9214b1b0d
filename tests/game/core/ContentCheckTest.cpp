/*
 * Checks the messages that eng::Content::check gives for scenes and templates that break its
 * rules. The table-driven tests take a fresh kitchen scene as JSON, let a case spoil or extend it,
 * write it to a temporary content directory and search the returned problems for the expected
 * text. An empty expected text means that the list must be empty, which guards against rules that
 * complain too readily. One further test compares a filtered list of problems as a whole, order
 * included, and the last runs the check on the project's own content directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Content.h"
#include "game/support/KitchenScene.h"
#include "game/upgrades/UpgradeController2.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// The restaurant station sells eating-speed levels up to 4 and carry-capacity levels up to 2.
void priceStation(json& s) {
    // This must stay a reference into the scene: a copy would take the prices and leave the scene
    // unpriced.
    json& station = component(s, "Upgrades", "UpgradeController2");
    // Four prices give levels up to 4. Level 0, before anything is bought, needs an eating time as
    // well, so the table has to hold 4 + 1 = 5 entries.
    station["CustomerEatSpeedIncreaseMoney"] = {10, 20, 30, 40};
    // The price of 0 still counts as a level, so these two entries give levels up to 2.
    station["characterCarryCapacityMoney"] = {0, 50};
}

// Writes the scene as the only one of a new content directory, runs the content check on it and
// returns the problems, empty when there are none. The templates given here come on top of the
// project's own and the kitchen's.
std::vector<std::string> check(const json& scene, const json& templates = json::object()) {
    static int n = 0;
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for the calls within one process.
    fs::path dir =
        fs::temp_directory_path() / ("mc-check-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    // Process ids are reused, so an earlier run may have left a directory of this name; its stray
    // templates would be checked too.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    // copy_file takes regular files only and throws on a directory, so content/templates has to
    // stay flat.
    for (auto& e : fs::directory_iterator(fs::path(MC_SOURCE_DIR) / "content" / "templates"))
        fs::copy_file(e.path(), dir / "templates" / e.path().filename());
    // Later sources win: update lets a case replace a kitchen template of the same name, and the
    // files written below replace copied ones.
    json extra = kitchenTemplates();
    extra.update(templates);
    for (auto& [name, t] : extra.items()) std::ofstream(dir / "templates" / (name + ".json")) << t.dump();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Content reads it. The same goes for the other files written here.
    std::ofstream(dir / "scenes" / "k.json") << scene.dump();
    // The build lists a single scene, which the expected text about SceneLoad having no next level
    // relies on.
    std::ofstream(dir / "build.json") << R"({"scenes": ["k"]})";
    auto problems = eng::Content(dir.string()).check();
    fs::remove_all(dir);
    return problems;
}

// Looks for a part of a message, so expected texts can leave out the file and object in front. An
// empty text would be found in any problem, which is why the callers treat "no problem"
// separately.
bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (auto& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

TEST(ContentCheck, ReportsTablesThatDoNotFit) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* problem;  // empty: no problem
    } cases[] = {
        {"the test kitchen", [](json&) {}, ""},
        {"an empty eating-time table",
         [](json& s) { component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = json::array(); },
         "tableEatTimePerUpgrade is empty"},
        {"an eating time that ends before the meal lands",
         [](json& s) {
             // The limit itself is refused: 0.2 is not above 0.2, while the 3 is fine.
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 0.2};
         },
         "tableEatTimePerUpgrade entries must be above 0.2 seconds"},
        {"an empty staff table in a scene with bots",
         [](json& s) {
             // Erasing the key, rather than storing an empty array, shows that a missing table is
             // reported as empty too.
             component(s, "Registry", "SceneData").erase("stuffMaxStack");
             // Count the braces when adding components: the innermost pair is a key and its value,
             // the next level makes the component object, and the outer one the array around it.
             // With one level less, "components" would be an object instead of an array.
             s["objects"].push_back({{"name", "Bot"}, {"components", {{{"type", "PlayerAIMove"}}}}});
         },
         "stuffMaxStack is empty"},
        {"a hidden bot needs the staff tables too",
         [](json& s) {
             component(s, "Registry", "SceneData").erase("stuffMoveSpeed");
             s["objects"].push_back(
                 {{"name", "Bot"}, {"active", false}, {"components", {{{"type", "PlayerAIMove"}}}}});
         },
         "stuffMoveSpeed is empty"},
        {"no staff tables in a scene without bots",
         [](json& s) {
             component(s, "Registry", "SceneData").erase("stuffMaxStack");
             component(s, "Registry", "SceneData").erase("stuffMoveSpeed");
         },
         ""},
        {"a container the scene stocks without boxes",
         [](json& s) { component(s, "Container", "SupplyBoxContainer")["BoxCount"] = 2; },
         "BoxCount is 2 but the container holds 0 Boxes"},
        {"a station whose template is not an item",
         [](json& s) { component(s, "HotDog", "HotDogCreator")["HotDog"] = "notice"; },
         "HotDog: template \"notice\" has no MoveAbleMeal on its root object"},
        {"a station whose template is an instance of an item's template",
         [](json& s) { component(s, "HotDog", "HotDogCreator")["HotDog"] = "dressed-hotdog"; }, ""},
        {"a capacity beyond the slots",
         [](json& s) {
             // The player has 6 StackPlaces, so 5 fits and only the 8 is reported.
             component(s, "Player", "CharacterStackManager")["carryCapacityPerUpgrade"] = {5, 8};
         },
         "a capacity of 8 needs as many StackPlaces (has 6)"},
        {"no capacity table",
         [](json& s) {
             component(s, "Player", "CharacterStackManager")["carryCapacityPerUpgrade"] = json::array();
         },
         "carryCapacityPerUpgrade is empty"},
        {"fewer stack entries than slots",
         [](json& s) { component(s, "Player", "CharacterStackManager")["stackMeals"] = {nullptr}; },
         "stackMeals needs one entry per StackPlaces slot"},
        {"cook places without their info",
         [](json& s) {
             component(s, "HotDog", "HotDogCreator")["HotDogPlaceInfo"] = {0, 0};
         },
         "HotDogPlaces, HotDogPlaceInfo and waitingMeals need one entry per cook place"},
        {"a station that sells more eating-speed levels than the table has",
         [](json& s) {
             priceStation(s);
             // Three entries cover levels 0 to 2, and the station sells up to 4.
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 2.5, 2};
         },
         "tableEatTimePerUpgrade has 3 entries but levels up to 4 can be bought (needs 5)"},
        {"a station that sells more capacity levels than the table has",
         [](json& s) {
             priceStation(s);
             // Five entries are enough for eating-speed level 4, which leaves the capacity table
             // as the one too short for what the station sells.
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 2.5, 2, 1.5, 1};
         },
         "carryCapacityPerUpgrade has 1 entries but levels up to 2 can be bought"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own scene, so no change carries over into the next.
        json s = kitchenScene();
        c.change(s);
        // The extra template is there in all cases, though only one refers to it. It must raise no
        // problem itself, or the cases that expect none would fail.
        auto problems = check(s, {{"dressed-hotdog", {{"template", "hotdog"}, {"name", "Dressed"}}}});
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        } else {
            // A failure shows the first problem found instead. The list can be empty here, and
            // calling front() on it then would be undefined.
            EXPECT_TRUE(mentions(problems, c.problem))
                << (problems.empty() ? "no problem" : problems.front());
        }
    }
}

// The scene-level rules: the registry a game scene needs, one of each singleton, what the level's systems
// rely on, templates that cannot be built and references of the wrong kind.
TEST(ContentCheck, RefusesScenesTheGameWouldFailOnAtRunTime) {
    // A case may bring templates of its own as a fourth value; those that leave it out get an
    // empty object, which adds nothing.
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* problem;  // empty: no problem
        json templates = json::object();
    } cases[] = {
        {"a scene without GameData",
         [](json& s) {
             // A reference, so that erasing changes the scene. The loop suits a single GameData:
             // after an erase the next component slides into slot i and is stepped over.
             auto& comps = object(s, "Registry")["components"];
             for (size_t i = 0; i < comps.size(); ++i)
                 if (comps[i]["type"] == "GameData") comps.erase(i);
         },
         "k.json: the scene has no GameData: a scene with game components (SceneData on \"Registry\") needs "
         "the "
         "whole scene registry"},
        {"a carry stack in a scene without any registry",
         [](json& s) {
             // Both objects have to go, because UpgradeController2 sits on "Upgrades" and would
             // otherwise still be found. The player stays, and its CharacterStackManager is what
             // makes the registry necessary.
             json kept = json::array();
             for (auto& o : s["objects"])
                 if (o["name"] != "Registry" && o["name"] != "Upgrades") kept.push_back(o);
             s["objects"] = kept;
         },
         "the scene has no SceneData, SceneReferences, CommonFunctions, GameData, UpgradeController2: a "
         "scene with "
         "game components (CharacterStackManager on \"Player\")"},
        {"a scene of a mover alone needs no registry",
         [](json& s) {
             // Replaces the whole scene. Neither CharacterMover nor AnimationController counts as
             // a game component, so the registry rule does not apply.
             s = json::parse(R"({"objects": [
               {"name": "Ground", "layer": 6, "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
               {"name": "Walker",
                "components": [{"type": "CharacterMover"}, {"type": "AnimationController"}]}]})");
         },
         ""},
        {"two SceneData",
         [](json& s) {
             s["objects"].push_back(
                 {{"name", "Second"}, {"components", {component(s, "Registry", "SceneData")}}});
         },
         "object \"Second\": a second SceneData (the first is on \"Registry\"): a scene holds one of each "
         "singleton"},
        {"two restaurant upgrade stations",
         [](json& s) {
             s["objects"].push_back({{"name", "Other"}, {"components", {{{"type", "UpgradeController2"}}}}});
         },
         "object \"Other\": a second UpgradeController2 (the first is on \"Upgrades\")"},
        {"waiter bots without the staff registry",
         [](json& s) {
             // The case needs both steps: the registry is taken away, and a bot is added that
             // calls for it.
             auto& comps = object(s, "Registry")["components"];
             for (size_t i = 0; i < comps.size(); ++i)
                 if (comps[i]["type"] == "PlayerAIdatabase") comps.erase(i);
             s["objects"].push_back({{"name", "Bot"}, {"components", {{{"type", "PlayerAIMove"}}}}});
         },
         "object \"Bot\": a scene with waiter bots needs the staff registry PlayerAIdatabase"},
        {"a camera follower without a camera",
         [](json& s) {
             object(s, "Player")["components"].push_back({{"type", "CameraFollow"}});
             json kept = json::array();
             for (auto& o : s["objects"])
                 if (o["name"] != "Main Camera") kept.push_back(o);
             s["objects"] = kept;
         },
         "object \"Player\": CameraFollow has no camera to move: the scene has no Camera"},
        {"the player's upgrade notices without their template",
         [](json& s) {
             // The canvas is filled in and UpgradesOnPlayer left out, since the missing template
             // is what this case is about.
             object(s, "Player")["components"].push_back(
                 {{"type", "PlayerUpgradeController"}, {"upgradeInstantiateCanvas", "Canvas"}});
         },
         "component PlayerUpgradeController: UpgradesOnPlayer names no template"},
        {"a text reference to an object without a text",
         [](json& s) { component(s, "Registry", "SceneReferences")["TotalMoneyText"] = "Ground"; },
         "field \"TotalMoneyText\": missing reference: \"Ground\" has no Text, the kind of component this "
         "field "
         "refers to"},
        {"a station whose template includes itself",
         [](json& s) { component(s, "HotDog", "HotDogCreator")["HotDog"] = "loop"; },
         "templates/loop.json: object \"Loop/Again\": template \"loop\" includes itself (loop -> loop)",
         {{"loop", {{"name", "Loop"}, {"children", {{{"name", "Again"}, {"template", "loop"}}}}}}}},
        {"a template naming an unknown component",
         [](json&) {},
         "templates/broken.json: object \"B\": unknown component \"Customer\"",
         {{"broken", {{"name", "B"}, {"components", {{{"type", "Customer"}}}}}}}},
        {"a scene number whose slots overflow an int",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["SceneIndex"] = 2147483647; },
         "field \"SceneIndex\": 2147483647 is outside the whole numbers content may hold (-1000000000 to "
         "1000000000)"},
        {"a scene number past the save record's blocks",
         [](json& s) { component(s, "Upgrades", "UpgradeController2")["SceneIndex"] = 5000; },
         "field \"SceneIndex\": 5000 is outside the allowed range 0 to 1000"},
        {"a carry stack already fuller than its slots",
         [](json& s) { component(s, "Player", "CharacterStackManager")["currentStack"] = 9; },
         "currentStack is 9 but there are only 6 StackPlaces"},
        {"a cook place neither free nor ready",
         [](json& s) {
             // Entries are counted from zero, so the 2 in the middle is reported as entry 1.
             component(s, "HotDog", "HotDogCreator")["HotDogPlaceInfo"] = {0, 2, 0};
         },
         "field \"HotDogPlaceInfo\": entry 1: 2 is outside the allowed range 0 to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json s = kitchenScene();
        c.change(s);
        // A case's templates are written even if its scene is left unchanged, so a template can be
        // refused on its own account, as "broken" is.
        auto problems = check(s, c.templates);
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        } else {
            // Many rules can speak up for one change, so a failure lists all the problems, not
            // just the first.
            std::string all;
            for (auto& p : problems) all += "\n  " + p;
            EXPECT_TRUE(mentions(problems, c.problem)) << (problems.empty() ? "no problem" : all);
        }
    }
}

// Each system adds its scene rules from its own file; their problems still come out in one order: the
// registry's, then the singletons (staff, presentation, upgrades), what the level's systems rely on, and the
// scene flow.
TEST(ContentCheck, SceneRuleProblemsComeInTheSameOrderWhicheverSystemAddsThem) {
    json s = kitchenScene();
    json kept = json::array();
    // Without the camera, the CameraFollow added below breaks a rule of the level's systems
    // besides being one of two.
    for (auto& o : s["objects"])
        if (o["name"] != "Main Camera") kept.push_back(o);
    s["objects"] = kept;
    // The player's components come before those of "Second" in the scene, so the messages name
    // "Player" as the holder of the first.
    object(s, "Player")["components"].push_back({{"type", "CameraFollow"}});
    object(s, "Player")["components"].push_back({{"type", "PlayerUpgradeController"}});
    // The four components stand in the reverse of the order expected below, so a check that merely
    // followed the scene would fail.
    s["objects"].push_back({{"name", "Second"},
                            {"components",
                             {{{"type", "PlayerUpgradeController"}},
                              {{"type", "CameraFollow"}},
                              {{"type", "PlayerAIdatabase"}},
                              {{"type", "UpgradeController2"}}}}});
    // This one component breaks two scene flow rules: there is no LoadingScreen, and no scene
    // after the only one in the build.
    s["objects"].push_back({{"name", "Exit"}, {"components", {{{"type", "SceneLoad"}}}}});
    std::vector<std::string> ruled;
    // Keeps only the problems of the rules under test. The bare components raise others, such as a
    // PlayerUpgradeController that names no template. The text up to the first ": " is the file,
    // which is cut off.
    for (const std::string& p : check(s))
        if (p.find(": a second ") != std::string::npos || p.find("no camera to move") != std::string::npos ||
            p.find(": SceneLoad ") != std::string::npos)
            ruled.push_back(p.substr(p.find(": ") + 2));
    // Starts with the bracket that each expected message below leaves open.
    const std::string twice = "): a scene holds one of each singleton";
    // Whole lists are compared, so a missing, repeated or additional problem fails as well as a
    // wrong order. The missing camera is expected once, for "Player", although "Second" has a
    // CameraFollow too.
    EXPECT_EQ(ruled, (std::vector<std::string>{
                         "object \"Second\": a second UpgradeController2 (the first is on \"Upgrades\"" + twice,
                         "object \"Second\": a second PlayerAIdatabase (the first is on \"Registry\"" + twice,
                         "object \"Second\": a second CameraFollow (the first is on \"Player\"" + twice,
                         "object \"Second\": a second PlayerUpgradeController (the first is on \"Player\"" + twice,
                         "object \"Player\": CameraFollow has no camera to move: the scene has no Camera",
                         "object \"Exit\": SceneLoad shows the loading overlay, and the scene has no LoadingScreen",
                         "object \"Exit\": SceneLoad leads to the next scene of the build, and the build lists 1 "
                         "scene: list the next level in build.json",
                     }));
}

TEST(ContentCheck, TheKitchenDemoAndItsTemplatesAreClean) {
    // Reads the project's content directory in place; nothing is copied or written.
    auto problems = eng::Content((fs::path(MC_SOURCE_DIR) / "content").string()).check();
    // Only problems whose text contains one of these names count, so trouble elsewhere in the
    // content does not fail this test. The name may stand anywhere in the message, so another
    // file's problem that mentions "pizza" does.
    for (const char* mine :
         {"kitchen-demo", "hotdog", "pizza", "burger", "chicken", "supplybox", "hand-full", "upgrade-notice"})
        for (auto& p : problems) EXPECT_EQ(p.find(mine), std::string::npos) << p;
}

}  // namespace
