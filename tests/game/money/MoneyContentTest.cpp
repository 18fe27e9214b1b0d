/*
 * Runs the engine's content check over small generated scenes and compares what it reports with
 * expected wording. A test takes a ready scene as JSON, changes a few fields, and hands it to a
 * helper that writes a temporary content folder, checks it and deletes it again. Problems and
 * warnings come back as separate lists, because a scene with a payment that would be cut short
 * still has no problems, only a warning. Messages are matched by fragments, so rewording the
 * checker's text can fail these tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Content.h"
#include "game/support/CourtScene.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

struct Checked {
    std::vector<std::string> problems, warnings;
};

// The default build lists the scene "m", which has to match the m.json written below.
Checked check(const json& scene, const std::string& build = R"({"scenes": ["m"], "layers": {"Ground": 6}})") {
    static int n = 0;
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for repeated calls within one of them.
    fs::path dir = fs::temp_directory_path() /
                   ("mc-moneycheck-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    // A folder left by an earlier process with the same id would otherwise mix into this check.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // Without the recursive option this copies the files directly in templates, but not the
    // contents of folders inside it.
    fs::copy(fs::path(MC_SOURCE_DIR) / "content" / "templates", dir / "templates");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // check reads it.
    std::ofstream(dir / "scenes" / "m.json") << scene.dump();
    std::ofstream(dir / "build.json") << build;
    Checked c;
    c.problems = eng::Content(dir.string()).check(&c.warnings);
    fs::remove_all(dir);
    return c;
}

bool mentions(const std::vector<std::string>& lines, const std::string& what) {
    for (auto& l : lines)
        if (l.find(what) != std::string::npos) return true;
    return false;
}

// The payer carries both components, since a PaymentStandIn without an AImoneyDrop is refused as a
// problem.
json standIn(json path, float speed) {
    return {{"name", "Customer"},
            {"components",
             {{{"type", "AImoneyDrop"}, {"moneyStackable", "bill"}},
              {{"type", "PaymentStandIn"},
               {"_moneyCollectPlaces", "Pile"},
               {"exitPath", path},
               {"speed", speed}}}}};
}

TEST(MoneyContent, RefusesPilesThrowersAndPayersThatCouldNotWork) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        // Part of the expected message; an empty string means the check must find no problem at
        // all. The pile case, for example, has 6 slots in a layer, and a height of 1000 makes 6 x
        // 1000 = 6000.
        const char* problem;
    } cases[] = {
        {"the test scene", [](json&) {}, ""},
        {"a pile of more slots than one pile may build",
         [](json& s) { component(s, "Pile", "MoneyCollectPlaces")["height"] = 1000; },
         "6000 slots, more than 4096"},
        {"a pile with slots but no marker",
         [](json& s) { component(s, "Pile", "MoneyCollectPlaces").erase("model"); },
         "the pile has no slot markers"},
        {"a thrower of hot dogs",
         [](json& s) {
             s["objects"].push_back({{"name", "T"},
                                     {"components",
                                      {{{"type", "MoneyThrower"},
                                        {"_moneyCollectPlaces", "Pile"},
                                        {"moneyStackable", "hotdog"}}}}});
         },
         "has no MoneyStackable on its root object"},
        {"a thrower without a pile",
         [](json& s) {
             s["objects"].push_back(
                 {{"name", "T"}, {"components", {{{"type", "MoneyThrower"}, {"moneyStackable", "bill"}}}}});
         },
         "_moneyCollectPlaces names no money pile"},
        {"a paying stand-in without its payment",
         [](json& s) {
             s["objects"].push_back(
                 {{"name", "C"},
                  {"components", {{{"type", "PaymentStandIn"}, {"_moneyCollectPlaces", "Pile"}}}}});
         },
         "needs an AImoneyDrop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, so that one case's damage does not reach the next.
        json s = moneyScene();
        c.change(s);
        auto found = check(s).problems;
        if (std::string(c.problem).empty())
            EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found.front());
        else
            EXPECT_TRUE(mentions(found, c.problem)) << (found.empty() ? "no problem" : found.front());
    }
}

TEST(MoneyContent, WarnsWhenAnExitPathEndsBeforeThePaymentIsMade) {
    json s = moneyScene();
    s["objects"].push_back({{"name", "Door"}, {"position", {0, 0, 1}}});
    component(s, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 40;  // 2 s of bills
    s["objects"].push_back(standIn({"Door"}, 2));                             // 1 unit: half a second
    auto c = check(s);
    EXPECT_TRUE(c.problems.empty()) << (c.problems.empty() ? "" : c.problems.front());
    // Asserted rather than expected, because the lines below index the first warning.
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("object \"Customer\""), std::string::npos) << c.warnings[0];
    EXPECT_NE(c.warnings[0].find("cut short"), std::string::npos);

    // 4 units at speed 2 take exactly as long as 40 bills at 0.05 s each, so a tie counts as
    // fitting.
    object(s, "Door")["position"] = {0, 0, 4};  // 2 s of walking: it fits
    EXPECT_TRUE(check(s).warnings.empty());
}

TEST(MoneyContent, WarnsForSeatsAndTrucksWhoseExitIsShorterThanTheirPayment) {
    json s = courtScene();
    addTable(s, "Table", 0, 0, 1);
    addTruck(s, 3);
    // Each seat's exit is some 12 units, walked in 4 s at the registry's speed of 3: 80 bills (4 s) fit,
    // 81 do not. The truck's exit (16 units) fits both.
    component(s, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 80;
    component(s, "Registry", "SceneData")["standEatMoneyDropAmount"] = 81;
    // The truck's 81 bills take 4.05 s, while its 16 units at speed 3 take about 5.3 s.
    EXPECT_TRUE(check(s).warnings.empty());
    component(s, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 81;
    auto c = check(s);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_NE(c.warnings[0].find("object \"Table/Seat0\""), std::string::npos) << c.warnings[0];
    // A VIP pays the most: its amount counts too.
    component(s, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 1;
    // 200 bills take 10 s, longer than the seat's 4 s and the truck's 5.3 s, so both are warned
    // about.
    component(s, "Registry", "SceneData")["VIPEatMoneyDropPerLevel"] = {1, 200};
    EXPECT_EQ(check(s).warnings.size(), 2u);
}

TEST(MoneyContent, TheBuildsLayerNamesAreNumbersOfLayers) {
    auto c = check(moneyScene(), R"({"scenes": ["m"], "layers": {"Ground": 40}})");
    EXPECT_TRUE(mentions(c.problems, "\"Ground\" must be a layer number from 0 to 31"));
    eng::Content ok(MC_SOURCE_DIR "/content");
    // This reads the project's real content folder, so changing the Ground layer there means
    // changing the number here.
    EXPECT_EQ(ok.layerNamed("Ground"), 6);
    // An unknown name gives -1, which cannot be mistaken for a layer from 0 to 31.
    EXPECT_EQ(ok.layerNamed("Nowhere"), -1);
}

}  // namespace
