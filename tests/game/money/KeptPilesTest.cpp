#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Model.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SavedPiles.h"
#include "game/support/MoneyScene.h"

using namespace gametest;
using Pile = mc::MoneyCollectPlaces;

namespace {

Pile* keptPile(GameFixture& g) { return g.get<Pile>("Pile"); }
mc::PlayerMoneyData* purse(GameFixture& g) { return g.get<mc::PlayerMoneyData>("Registry"); }

// The game ends as a quit would (without the quit hook: as a kill after the writer is done), and starts
// again on the same folder as a new process would.
void restartOn(GameFixture& g, const std::function<void()>& meanwhile = {}) {
    g.scenes().loadScene("test");
    g.world().rethrowExceptions = true;
    mc::SaveLoadSystem::waitForWrites();
    if (meanwhile) meanwhile();
    mc::SaveLoadSystem::instance.reset();
    mc::SavedPiles::forget();
    g.step();
}

std::int64_t keptValue(GameFixture& g) {
    return purse(g)->TotalMoney() + std::int64_t(keptPile(g)->billCount()) * mc::PlayerMoneyData::kImageValue;
}

int markersOn(Pile* pile) {
    int n = 0;
    for (auto& m : pile->allModels) n += m->GetComponent<eng::Model>()->enabled() ? 1 : 0;
    return n;
}

// Bills lying on a pile, and those whose images are still flying to the wallet, survive a restart; what
// reached the wallet is not brought back.
TEST(KeptPiles, BillsOnAPileComeBackAfterARestartAndAreCollectedOnce) {
    json scene = moneyScene(2, 3, 2);
    GameFixture g(scene, 1.0f / 60);
    g.step();
    for (int i = 0; i < 15; ++i) sendBill(g, keptPile(g), {0, 1, -3});  // three past the top
    g.run(1.1f);
    putPlayer(g, {0, 0, 0});
    g.run(0.1f);  // a few handed over, their images still on the way
    const int credited = purse(g)->TotalMoney();
    ASSERT_LT(credited, 15 * 20);

    restartOn(g);
    Pile* pile = keptPile(g);
    EXPECT_EQ(keptValue(g), 15 * 20);
    EXPECT_EQ(pile->restoredBills(), 15 - purse(g)->TotalMoney() / 20);
    EXPECT_EQ(markersOn(pile), std::min<int>(12, int(pile->restoredBills())));
    EXPECT_TRUE(pile->currentFillPlaces.empty());  // laid into their slots, no flight

    // More bills land on top of the kept ones, and all of it is collected exactly once.
    for (int i = 0; i < 4; ++i) sendBill(g, pile, {0, 1, -3});
    g.run(1.1f);
    EXPECT_EQ(keptValue(g), 19 * 20);
    putPlayer(g, {0, 0, 0});
    g.run(3.0f);
    EXPECT_EQ(pile->billCount(), 0u);
    EXPECT_EQ(markersOn(pile), 0);
    EXPECT_EQ(purse(g)->TotalMoney(), 19 * 20);

    restartOn(g);
    EXPECT_EQ(keptPile(g)->billCount(), 0u);
    EXPECT_EQ(purse(g)->TotalMoney(), 19 * 20);
}

// A scene's piles are its own: another scene in between neither takes nor changes them.
TEST(KeptPiles, EachSceneKeepsItsOwnPiles) {
    json scene = moneyScene(2, 3, 2);
    GameFixture g(scene, 1.0f / 60, json::object(), json{{"next", moneyScene(2, 3, 2)}});
    g.step();
    for (int i = 0; i < 3; ++i) sendBill(g, keptPile(g), {0, 1, -3});
    g.run(1.1f);
    g.scenes().loadScene("next");
    g.step();
    EXPECT_EQ(keptPile(g)->billCount(), 0u);
    g.scenes().loadScene("test");
    g.step();
    EXPECT_EQ(keptPile(g)->billCount(), 3u);
}

// What is not a file of ours, or one that goes with another save, means empty piles.
TEST(KeptPiles, AFileThatDoesNotGoWithTheSaveMeansEmptyPiles) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> spoil;
    };
    const std::vector<Case> cases = {
        {"damaged", [](const std::string& d) { std::ofstream(d + "/piles.json") << "{\"now\": [1, 2"; }},
        {"another save's",
         [](const std::string& d) {
             std::ofstream(d + "/piles.json")
                 << R"({"now": {"record": "0123456789abcdef", "scenes": {"test": {"Pile": 7}}}})";
         }},
        {"a folder",
         [](const std::string& d) {
             std::filesystem::remove(d + "/piles.json");
             std::filesystem::create_directory(d + "/piles.json");
         }},
        {"a new save beside it",
         [](const std::string& d) {
             mc::SaveLoadSystem fresh;
             fresh.TotalMoney = 5;
             mc::savefile::replaceAtomically(d + "/save.dat", fresh.encode(), mc::savefile::Durability::Now);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json scene = moneyScene(2, 3, 2);
        GameFixture g(scene, 1.0f / 60);
        g.step();
        for (int i = 0; i < 3; ++i) sendBill(g, keptPile(g), {0, 1, -3});
        g.run(1.1f);
        restartOn(g, [&] { c.spoil(g.dataDir()); });
        EXPECT_EQ(keptPile(g)->billCount(), 0u);
    }
}

// The piles' text is the JSON library's compact dump of the counts above zero, whatever the names hold:
// names it escapes (or refuses) as well as plain ones, and scenes left with no pile.
TEST(KeptPiles, TheFileTextIsTheJsonOfThePilesHeld) {
    using Scenes = mc::SavedPiles::Scenes;
    const std::vector<Scenes> cases = {
        {},
        {{"level-1", {}}},
        {{"level-1", {{"Pile", 0}}}},
        {{"level-1", {{"Pile", 3}, {"Pile (1)", 0}, {"Pile (2)", 9007199254740993}}}},
        {{"level-1", {{"A", 1}}}, {"level-2", {{"B", 0}}}, {"level-3", {{"C", 2}, {"D", 4}}}},
        {{"court \"east\"", {{"back\\slash/pile", 5}}}},
        {{"level-1", {{"tab\there", 1}, {std::string("nul\0in", 6), 2}, {"del\x7f", 3}}}},
        {{"caf\xc3\xa9", {{"\xe2\x82\xac pile", 7}}}, {"plain", {{"Pile", 1}}}},
    };
    for (const Scenes& scenes : cases) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        for (const auto& [scene, piles] : scenes) {
            nlohmann::ordered_json s = nlohmann::ordered_json::object();
            for (const auto& [pile, bills] : piles)
                if (bills > 0) s[pile] = bills;
            if (!s.empty()) j[scene] = std::move(s);
        }
        const std::string expected =
            "{\"now\": {\"record\": \"00000000000000ff\", \"scenes\": " + j.dump() + "}}\n";
        const auto text = mc::SavedPiles::text(scenes, 0xff);
        EXPECT_EQ(std::string(text.begin(), text.end()), expected) << j.dump();
    }
}

// The save's child is a new run of the test binary; it plays on the parent's folder.
class KeptPilesDeathTest : public ::testing::Test {
protected:
    static constexpr const char* kFolder = "MC_PILES_DEATH_TEST_FOLDER";
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A kill at any instant of the writer's work, between any two of its files: the wallet and the bills on
// the pile add up to what they did before.
TEST_F(KeptPilesDeathTest, AKillAtAnyInstantLosesAndDoublesNothing) {
    json scene = moneyScene(2, 3, 2);
    const char* parent = std::getenv(kFolder);
    if (parent) {
        // The child: collects the pile and dies at its step of the writer's work.
        GameFixture g(scene, 1.0f / 60);
        eng::Application::setPersistentDataPath(parent);
        g.step();
        // Three more bills, kept before anything can go wrong.
        for (int i = 0; i < 3; ++i) sendBill(g, keptPile(g), {0, 1, -3});
        g.run(1.1f);
        mc::SaveLoadSystem::waitForWrites();
        static int steps = 0;
        const int killAt = std::atoi(std::getenv("MC_PILES_KILL_AT"));
        mc::savefile::setWriterStepForTesting([killAt](int) {
            if (++steps == killAt) std::raise(SIGKILL);
        });
        putPlayer(g, {0, 0, 0});
        g.run(1.0f);
        mc::SaveLoadSystem::waitForWrites();
        std::raise(SIGKILL);
    }
    GameFixture g(scene, 1.0f / 60);
    g.step();
    for (int i = 0; i < 20; ++i) sendBill(g, keptPile(g), {0, 1, -3});
    g.run(1.1f);
    mc::SaveLoadSystem::waitForWrites();
    const std::string dir = g.dataDir();
    ::setenv(kFolder, dir.c_str(), 1);
    // The children's own content folders go inside the parent's, which goes at the end.
    const std::string tmp = dir + "/children";
    std::filesystem::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::int64_t expected = keptValue(g);
    std::set<int> wallets;
    for (int k = 1; k <= 40; ++k) {
        SCOPED_TRACE("killed at the writer's step " + std::to_string(k));
        ::setenv("MC_PILES_KILL_AT", std::to_string(k).c_str(), 1);
        // The parent's scene stands still meanwhile; it starts again on what the child left.
        EXPECT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
        restartOn(g);
        expected += 3 * 20;
        ASSERT_EQ(keptValue(g), expected);
        wallets.insert(purse(g)->TotalMoney());
    }
    // The children were stopped all along their collecting, not only before or after it.
    EXPECT_GT(wallets.size(), 10u);
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ::unsetenv(kFolder);
    ::unsetenv("MC_PILES_KILL_AT");
}

}  // namespace
