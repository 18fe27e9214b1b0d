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

// A restaurant station that already sells levels: row 8 up to level 4, row 0 up to level 2.
class PricedStation : public mc::UpgradeController2 {
    ENG_COMPONENT(PricedStation)
public:
    int highestLevelOfRow(int row) const override { return row == 8 ? 4 : row == 0 ? 2 : -1; }
};
ENG_REGISTER_COMPONENT(PricedStation);

std::vector<std::string> check(const json& scene, const json& templates = json::object()) {
    static int n = 0;
    fs::path dir =
        fs::temp_directory_path() / ("mc-check-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    for (auto& e : fs::directory_iterator(fs::path(MC_SOURCE_DIR) / "content" / "templates"))
        fs::copy_file(e.path(), dir / "templates" / e.path().filename());
    json extra = kitchenTemplates();
    extra.update(templates);
    for (auto& [name, t] : extra.items()) std::ofstream(dir / "templates" / (name + ".json")) << t.dump();
    std::ofstream(dir / "scenes" / "k.json") << scene.dump();
    std::ofstream(dir / "build.json") << R"({"scenes": ["k"]})";
    auto problems = eng::Content(dir.string()).check();
    fs::remove_all(dir);
    return problems;
}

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
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 0.2};
         },
         "tableEatTimePerUpgrade entries must be above 0.2 seconds"},
        {"an empty staff table in a scene with bots",
         [](json& s) {
             component(s, "Registry", "SceneData").erase("stuffMaxStack");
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
             component(s, "Upgrades", "UpgradeController2")["type"] = "PricedStation";
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 2.5, 2};
         },
         "tableEatTimePerUpgrade has 3 entries but levels up to 4 can be bought (needs 5)"},
        {"a station that sells more capacity levels than the table has",
         [](json& s) {
             component(s, "Upgrades", "UpgradeController2")["type"] = "PricedStation";
             component(s, "Registry", "SceneData")["tableEatTimePerUpgrade"] = {3, 2.5, 2, 1.5, 1};
         },
         "carryCapacityPerUpgrade has 1 entries but levels up to 2 can be bought"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json s = kitchenScene();
        c.change(s);
        auto problems = check(s, {{"dressed-hotdog", {{"template", "hotdog"}, {"name", "Dressed"}}}});
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        } else {
            EXPECT_TRUE(mentions(problems, c.problem))
                << (problems.empty() ? "no problem" : problems.front());
        }
    }
}

TEST(ContentCheck, TheKitchenDemoAndItsTemplatesAreClean) {
    auto problems = eng::Content((fs::path(MC_SOURCE_DIR) / "content").string()).check();
    for (const char* mine :
         {"kitchen-demo", "hotdog", "pizza", "burger", "chicken", "supplybox", "hand-full", "upgrade-notice"})
        for (auto& p : problems) EXPECT_EQ(p.find(mine), std::string::npos) << p;
}

}  // namespace
