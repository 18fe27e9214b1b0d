// The renovation the build's last exit offers: only there, declining wraps as before, renovating credits
// the money on its way, resets the court's record and raises its multiplier, and a kill at any instant of
// it leaves the old game or the renovated one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Notices.h"
#include "engine/UI.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/presentation/Renovation.h"
#include "game/presentation/SceneLoad.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveFile.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "game/support/MoneyScene.h"
#include "support/SceneFixture.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

json renovationCanvasJson() {
    auto el = [](const std::string& name, json comps, json children = json::array()) {
        comps.insert(comps.begin(), json{{"type", "UIRect"}});
        return json{{"name", name}, {"components", comps}, {"children", children}};
    };
    auto answer = [&](const std::string& name, const std::string& method) {
        return el(name,
                  {{{"type", "Button"},
                    {"onClick",
                     {{{"target", "RenovateCanvas"}, {"component", "Renovation"}, {"method", method}}}}}});
    };
    json card = el("Card", {{{"type", "Image"}}},
                   {el("Text", {{{"type", "Text"}, {"text", "?"}}}), answer("Renovate", "Renovate"),
                    answer("Decline", "Decline")});
    json badge = el("Badge", json::array(), {el("Text", {{{"type", "Text"}, {"text", "?"}}})});
    return {{"name", "RenovateCanvas"},
            {"components",
             {{{"type", "Canvas"}},
              {{"type", "Renovation"},
               {"card", "RenovateCanvas/Card"},
               {"cardText", "RenovateCanvas/Card/Text"},
               {"badge", "RenovateCanvas/Badge"},
               {"badgeText", "RenovateCanvas/Badge/Text"}}}},
            {"children", {badge, card}}};
}

// The money scene as a level: the exit at x 6, the loading overlay, the renovation's canvas. `marker`
// names the scene.
json renovationCourt(const std::string& marker) {
    json s = moneyScene();
    object(s, "Player")["components"].push_back({{"type", "SceneLoad"}});
    s["objects"].push_back(
        {{"name", "Exit"},
         {"tag", "Scene"},
         {"position", {6, 0, 0}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1, 0}}, {"size", {2, 2, 2}}}}}});
    s["objects"].push_back(
        {{"name", "Loading"},
         {"components", {{{"type", "Canvas"}}, {{"type", "LoadingScreen"}, {"LoadingText", "Loading/Text"}}}},
         {"children", {{{"name", "Text"}, {"components", {{{"type", "UIRect"}}, {{"type", "Text"}}}}}}}});
    s["objects"].push_back(renovationCanvasJson());
    s["objects"].push_back({{"name", marker}});
    return s;
}

// A court the player has finished: both levels' tables and exits bought, upgrades in both arrays, a spot
// half paid, the tutorial done.
void finishedRecord(mc::SaveLoadSystem& r) {
    for (int t : {0, 3, 19, 20, 27, 39, 40, 41}) r.TableUnlock[size_t(t)] = 1;
    r.TableUnlockRemainMoney[7] = 35;
    r.upgrades[0] = 2;
    r.upgrades[11] = 1;
    r.upgrades2[0] = 3;
    r.upgrades2[12] = 2;
    r.CurrentTutorialStage = mc::SaveLoadSystem::kTutorialStages;
    r.MoneyCreateForTutorialBool = true;
    r.TotalMoney = 1000;
}

bool isRenovatedRecord(const mc::SaveLoadSystem& r) {
    mc::SaveLoadSystem fresh;
    return r.TableUnlock == fresh.TableUnlock && r.TableUnlockRemainMoney == fresh.TableUnlockRemainMoney &&
           r.upgrades == fresh.upgrades && r.upgrades2 == fresh.upgrades2 &&
           r.CurrentTutorialStage == mc::SaveLoadSystem::kTutorialStages && r.MoneyCreateForTutorialBool;
}

// The data folder as a new process finds it.
struct RenovationOnDisk {
    mc::SaveLoadSystem record;
    int renovations = 0;
    std::int64_t piles = 0;
    std::string level;
};
RenovationOnDisk renovationReadBack() {
    mc::SaveLoadSystem::waitForWrites();
    mc::SavedCourt::forget();
    mc::SavedPiles::forget();
    mc::SaveLoadSystem::instance.reset();
    RenovationOnDisk d;
    d.record = mc::SaveLoadSystem::current();
    d.renovations = mc::SavedCourt::get().renovations;
    d.piles = mc::SavedPiles::total();
    std::ifstream level(mc::CurrentLevel::path());
    if (fs::is_regular_file(mc::CurrentLevel::path()))
        d.level = json::parse(level, nullptr, false).value("scene", "");
    return d;
}

mc::Renovation* renovationOf(GameFixture& g) { return g.get<mc::Renovation>("RenovateCanvas"); }
mc::PlayerMoneyData* renovatedWallet(GameFixture& g) { return g.get<mc::PlayerMoneyData>("Registry"); }
bool pressOnCard(GameFixture& g, const std::string& button) {
    return g.get<eng::Button>("RenovateCanvas/Card/" + button)->press();
}

// Two levels, "test" and "last", on a finished court; `keptFirst` bills left on the first level's pile and
// `keptLast` on the last's, which is where the player stands, some of them (`flying`) as images on their
// way to the wallet.
struct FinishedCourt {
    GameFixture g;
    // The wallet and everything on its way to it: the kept bills count those whose images fly.
    std::int64_t value = 0;
    int flying = 0;

    explicit FinishedCourt(int keptFirst = 4, int keptLast = 6, bool someFlying = true)
        : g(renovationCourt("First"), 1.0f / 60, json::object(), {{"last", renovationCourt("Last")}}) {
        mctest::saveRecord(finishedRecord);
        g.scenes().loadScene("test");
        g.step();
        for (int i = 0; i < keptFirst; ++i) sendBill(g, g.get<mc::MoneyCollectPlaces>("Pile"), {0, 1, -3});
        g.run(1.1f);
        g.scenes().loadScene(1);
        g.step();
        for (int i = 0; i < keptLast; ++i) sendBill(g, g.get<mc::MoneyCollectPlaces>("Pile"), {0, 1, -3});
        g.run(1.1f);
        if (someFlying) {
            putPlayer(g, {0, 0, 0});
            g.stepUntil([&] { return imagesFlying() >= 2; }, 600);
            putPlayer(g, {0, 0, -6});
            g.step(2);
            // Slowed, so they are still on the way when the player answers.
            g.world().each<mc::MoneyMoveOnScreen>([](mc::MoneyMoveOnScreen& m) { m.moveSpeed = 1; });
        }
        g.step();
        mc::SaveLoadSystem::waitForWrites();
        flying = imagesFlying();
        value = renovatedWallet(g)->TotalMoney() + mc::SavedPiles::total() * 20;
    }
    int imagesFlying() {
        int n = 0;
        g.world().each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen& m) { n += m.credited() ? 0 : 1; });
        return n;
    }
    // Into the exit; true once the card shows.
    bool walkOut() {
        putPlayer(g, {6, 0, 0});
        return g.stepUntil([&] { return renovationOf(g)->offerShowing(); }, 10);
    }
    bool landsIn(const std::string& scene) {
        return g.stepUntil([&] { return g.world().sceneName == scene; }, 600);
    }
};

TEST(Renovation, OnlyTheLastLevelsExitOffersItAndItsCardWaitsForTheLevelsOwn) {
    json first = renovationCourt("First");
    // The level's closing card shows: the exit waits for it before anything else.
    first["objects"].push_back({{"name", "Closing"}});
    component(first, "Player", "SceneLoad")["waitFor"] = "Closing";
    json last = renovationCourt("Last");
    last["objects"].push_back({{"name", "Closing"}});
    component(last, "Player", "SceneLoad")["waitFor"] = "Closing";
    GameFixture g(first, 1.0f / 60, json::object(), {{"last", last}});
    g.step();
    EXPECT_FALSE(renovationOf(g)->offer()) << "the first level offers none";
    g.find("Closing")->SetActive(false);
    putPlayer(g, {6, 0, 0});
    g.step();
    EXPECT_FALSE(renovationOf(g)->offerShowing());
    EXPECT_TRUE(g.find("Loading")->activeSelf()) << "the first level's exit leads on at once";
    ASSERT_TRUE(g.stepUntil([&] { return g.world().sceneName == "last"; }, 600));

    putPlayer(g, {6, 0, 0});
    g.step(5);
    EXPECT_EQ(countLog("OtherSceneExit"), 2);
    EXPECT_FALSE(g.find("Exit")->activeSelf()) << "the exit goes, as any exit does";
    EXPECT_FALSE(renovationOf(g)->offerShowing()) << "the level's own card first";
    g.find("Closing")->SetActive(false);
    g.step();
    EXPECT_TRUE(renovationOf(g)->offerShowing());
    EXPECT_FALSE(g.find("Loading")->activeSelf()) << "nothing loads until the player answers";
    EXPECT_EQ(g.get<eng::Text>("RenovateCanvas/Card/Text")->text,
              "Start again from level 1, every table and upgrade new, with income ×1.5 from now on.");
    EXPECT_FALSE(g.find("RenovateCanvas/Badge")->activeSelf()) << "no multiplier before a renovation";
    // Walking on meanwhile starts nothing more.
    putPlayer(g, {0, 0, -6});
    g.step(30);
    putPlayer(g, {6, 0, 0});
    g.step(2);
    EXPECT_EQ(countLog("OtherSceneExit"), 2);
    EXPECT_EQ(g.world().sceneName, "last");
}

TEST(Renovation, DecliningWrapsToTheFirstLevelWithNothingChanged) {
    FinishedCourt f;
    const std::vector<std::uint8_t> before = mc::SaveLoadSystem::held().encode();
    const std::int64_t kept = mc::SavedPiles::total();
    ASSERT_TRUE(f.walkOut());
    ASSERT_TRUE(pressOnCard(f.g, "Decline"));
    EXPECT_FALSE(renovationOf(f.g)->offerShowing());
    ASSERT_TRUE(f.landsIn("test"));
    EXPECT_NE(f.g.find("First"), nullptr);
    f.g.step();
    // The images in flight reached the wallet as the scene went, as on any scene change.
    const RenovationOnDisk d = renovationReadBack();
    mc::SaveLoadSystem expected = *mc::SaveLoadSystem::decode(before);
    expected.TotalMoney = d.record.TotalMoney;
    EXPECT_EQ(d.record, expected);
    EXPECT_EQ(d.record.TotalMoney + d.piles * 20, f.value);
    EXPECT_EQ(d.piles, kept - f.flying) << "the bills stay on their piles";
    EXPECT_EQ(d.renovations, 0);
    EXPECT_FALSE(fs::exists(mc::SavedCourt::path())) << "no court to keep";
    EXPECT_FALSE(f.g.find("RenovateCanvas/Badge")->activeSelf());
}

TEST(Renovation, RenovatingCreditsTheMoneyOnItsWayResetsTheCourtAndRaisesTheMultiplier) {
    struct Case {
        bool keepWallet;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.keepWallet ? "the wallet kept" : "the wallet reset");
        FinishedCourt f;
        renovationOf(f.g)->keepWallet = c.keepWallet;
        ASSERT_GT(mc::SavedPiles::total() - f.flying, 6);  // both levels' piles hold bills
        ASSERT_GE(f.flying, 2);
        ASSERT_TRUE(f.walkOut());
        const std::uint64_t saves = savesSoFar();
        ASSERT_TRUE(pressOnCard(f.g, "Renovate"));
        EXPECT_FALSE(renovationOf(f.g)->offerShowing());
        EXPECT_TRUE(f.g.find("Loading")->activeSelf());
        // Everything on its way is in the wallet: nothing is left to hand over twice behind the overlay.
        EXPECT_EQ(f.imagesFlying(), 0);
        EXPECT_EQ(renovatedWallet(f.g)->TotalMoney(), c.keepWallet ? f.value : 0);
        putPlayer(f.g, {0, 0, 0});
        f.g.step(10);
        EXPECT_EQ(f.imagesFlying(), 0) << "the piles hand over nothing more";
        // The credit, and the renovation itself in one more.
        EXPECT_LE(savesSoFar() - saves, 2u);
        ASSERT_TRUE(f.landsIn("test"));
        f.g.step();

        EXPECT_EQ(f.g.get<mc::MoneyCollectPlaces>("Pile")->billCount(), 0u) << "bare piles in the new court";
        EXPECT_EQ(renovatedWallet(f.g)->TotalMoney(), c.keepWallet ? f.value : 0);
        EXPECT_TRUE(f.g.find("RenovateCanvas/Badge")->activeSelf());
        EXPECT_EQ(f.g.get<eng::Text>("RenovateCanvas/Badge/Text")->text, "×1.5 income");
        EXPECT_EQ(mc::PlayerMoneyData::imageValue(), 30);

        const RenovationOnDisk d = renovationReadBack();
        EXPECT_TRUE(isRenovatedRecord(d.record)) << d.record.toJson().dump();
        EXPECT_EQ(d.record.TotalMoney, c.keepWallet ? f.value : 0);
        EXPECT_EQ(d.piles, 0);
        EXPECT_EQ(d.renovations, 1);
        EXPECT_EQ(mc::SavedCourt::get().rate, 0);
        EXPECT_DOUBLE_EQ(mc::SavedCourt::multiplier(), 1.5);
        EXPECT_EQ(d.level, "test");
    }
}

TEST(Renovation, EachRenovationRaisesTheMultiplierAgain) {
    FinishedCourt f(0, 0, false);
    ASSERT_TRUE(f.walkOut());
    ASSERT_TRUE(pressOnCard(f.g, "Renovate"));
    ASSERT_TRUE(f.landsIn("test"));
    // The court bought again, up to the last exit.
    mctest::saveRecord(finishedRecord);
    f.g.scenes().loadScene(1);
    f.g.step();
    EXPECT_EQ(f.g.get<eng::Text>("RenovateCanvas/Badge/Text")->text, "×1.5 income");
    ASSERT_TRUE(f.walkOut());
    EXPECT_NE(f.g.get<eng::Text>("RenovateCanvas/Card/Text")->text.find("income ×2 from now on"),
              std::string::npos);
    ASSERT_TRUE(pressOnCard(f.g, "Renovate"));
    ASSERT_TRUE(f.landsIn("test"));
    f.g.step();
    EXPECT_EQ(f.g.get<eng::Text>("RenovateCanvas/Badge/Text")->text, "×2 income");
    EXPECT_EQ(renovationReadBack().renovations, 2);
    EXPECT_EQ(mc::PlayerMoneyData::imageValue(), 40);
    EXPECT_EQ(mc::Renovation::times(2.5), "×2.5");
    EXPECT_EQ(mc::Renovation::times(1.75), "×1.75");
}

// A renovation that cannot be made whole is not made: the player is told, and the way on wraps as before.
TEST(Renovation, AFileThatCannotBeWrittenLeavesTheOldCourtAndWraps) {
    FinishedCourt f(0, 2);
    // A folder with something in it stands where the level file goes: nothing can rename over it.
    fs::create_directories(f.g.dataDir() + "/" + mc::CurrentLevel::kFileName + "/inside");
    ASSERT_TRUE(f.walkOut());
    const std::uint64_t notices = eng::Notices::posted();
    ASSERT_TRUE(pressOnCard(f.g, "Renovate"));
    EXPECT_EQ(eng::Notices::posted(), notices + 1);
    EXPECT_EQ(eng::Notices::latest(), "Could not renovate: the level file cannot be written");
    ASSERT_TRUE(f.landsIn("test"));
    const RenovationOnDisk d = renovationReadBack();
    EXPECT_EQ(d.renovations, 0);
    EXPECT_EQ(d.record.TableUnlock[41], 1) << "the court as it was";
    EXPECT_EQ(d.record.TotalMoney + d.piles * 20, f.value);
}

// A renovated court whose first level does not open: the exit is back, and taking it again wraps to the
// renovated first level without a second renovation.
TEST(Renovation, AFailedLoadAfterARenovationRetriesWithoutRenovatingTwice) {
    FinishedCourt f(0, 0, false);
    f.g.writeScene("test", [] {
        json broken = renovationCourt("First");
        object(broken, "First")["components"] = {{{"type", "NoSuchComponent"}}};
        return broken;
    }());
    ASSERT_TRUE(f.walkOut());
    ASSERT_TRUE(pressOnCard(f.g, "Renovate"));
    ASSERT_TRUE(f.g.stepUntil([&] { return f.g.find("Exit")->activeSelf(); }, 600));
    EXPECT_EQ(f.g.world().sceneName, "last");
    f.g.step(5);  // the exit is back under the player
    f.g.writeScene("test", renovationCourt("First"));
    putPlayer(f.g, {0, 0, -6});
    f.g.step(2);
    putPlayer(f.g, {6, 0, 0});
    f.g.step();
    EXPECT_FALSE(renovationOf(f.g)->offerShowing());
    ASSERT_TRUE(f.landsIn("test"));
    EXPECT_EQ(renovationReadBack().renovations, 1);
}

// The game's own levels: the last one's exit offers the renovation, which lands in a first level with
// only its first table, the tutorial done, the badge by the wallet.
TEST(Renovation, TheGamesLastLevelRenovatesIntoANewFirstLevel) {
    mctest::SceneFixture l("level-2", 1.0f / 60, [](const fs::path&) {
        mctest::saveRecord([](mc::SaveLoadSystem& r) {
            for (int t = 0; t < 42; ++t) r.TableUnlock[size_t(t)] = 1;
            r.upgrades[0] = 2;
            r.upgrades[10] = 3;
            r.upgrades2[0] = 2;
            r.upgrades2[12] = 1;
            r.CurrentTutorialStage = mc::SaveLoadSystem::kTutorialStages;
            r.MoneyCreateForTutorialBool = true;
            r.TotalMoney = 4321;
        });
    });
    l.step();
    auto* r = l.get<mc::Renovation>("RenovateCanvas");
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(mctest::shownAt(l.world(), "RenovateCanvas/Badge"));
    ASSERT_TRUE(mctest::shownAt(l.world(), "Exit"));
    l.find("Player")->setPosition(l.find("Exit")->position());
    ASSERT_TRUE(l.stepUntil([&] { return r->offerShowing(); }, 30));
    EXPECT_EQ(mctest::textAt(l.world(), "RenovateCanvas/Card/Decline/Label"), "Not now");
    ASSERT_TRUE(l.get<eng::Button>("RenovateCanvas/Card/Renovate")->press());
    ASSERT_TRUE(l.stepUntil([&] { return l.world().sceneName == "level-1"; }, 1200));
    l.step();
    EXPECT_TRUE(mctest::shownAt(l.world(), "Table0"));
    EXPECT_FALSE(mctest::shownAt(l.world(), "Open1/Table1"));
    EXPECT_TRUE(mctest::shownAt(l.world(), "Unlock1/Marker")) << "the first spot is on sale again";
    EXPECT_FALSE(mctest::shownAt(l.world(), "Bot0/Body")) << "no bot hired";
    EXPECT_FALSE(mctest::shownAt(l.world(), "TutorialArrows/A0")) << "the tutorial stays done";
    EXPECT_TRUE(mctest::shownAt(l.world(), "RenovateCanvas/Badge"));
    EXPECT_EQ(mctest::textAt(l.world(), "RenovateCanvas/Badge/Text"), "×1.5 income");
    EXPECT_EQ(mctest::textAt(l.world(), "MoneyCanvas/Wallet/Amount"), "4321");
    EXPECT_FALSE(l.get<mc::Renovation>("RenovateCanvas")->offer()) << "the first level offers none";
    const RenovationOnDisk d = renovationReadBack();
    EXPECT_TRUE(isRenovatedRecord(d.record));
    EXPECT_EQ(d.renovations, 1);
    EXPECT_EQ(d.level, "level-1");
}

TEST(Renovation, AScenesCardsAreItsOwnContent) {
    json two = renovationCourt("Only");
    json second = renovationCanvasJson();
    second["name"] = "Second";
    two["objects"].push_back(second);
    EXPECT_NE(refusal(two, json::object(), {{"last", renovationCourt("Last")}})
                  .find("object \"Second\": a second Renovation (the first is on \"RenovateCanvas\")"),
              std::string::npos);
    json mute = renovationCourt("Mute");
    component(mute, "RenovateCanvas", "Renovation").erase("cardText");
    EXPECT_NE(
        refusal(mute, json::object(), {{"last", renovationCourt("Last")}}).find("cardText names no Text"),
        std::string::npos);
}

// The child is a new run of the test binary; it renovates on a copy of the parent's folder.
class RenovationDeathTest : public ::testing::Test {
protected:
    static constexpr const char* kFolder = "MC_RENOVATION_DEATH_FOLDER";
    static constexpr const char* kKillAt = "MC_RENOVATION_KILL_AT";
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A kill between any two files the writer puts in place during a renovation: the record, court.json,
// piles.json and level.json read together are the old game or the renovated one, with the same money.
TEST_F(RenovationDeathTest, AKillAtAnyInstantLeavesTheOldGameOrTheRenovatedOne) {
    if (const char* work = std::getenv(kFolder)) {
        // The child: the last level on the folder the parent left, renovated, dying at its step.
        GameFixture g(renovationCourt("First"), 1.0f / 60, json::object(),
                      {{"last", renovationCourt("Last")}});
        eng::Application::setPersistentDataPath(work);
        mc::SaveLoadSystem::instance.reset();
        mc::SavedPiles::forget();
        mc::SavedCourt::forget();
        g.scenes().loadScene(1);
        g.step();
        putPlayer(g, {0, 0, 0});
        g.step(8);  // a few images on their way from the pile
        putPlayer(g, {6, 0, 0});
        g.world().each<mc::MoneyMoveOnScreen>([](mc::MoneyMoveOnScreen& m) { m.moveSpeed = 1; });
        g.stepUntil([&] { return renovationOf(g)->offerShowing(); }, 10);
        mc::SaveLoadSystem::waitForWrites();
        static int steps = 0;
        const int killAt = std::atoi(std::getenv(kKillAt));
        mc::savefile::setWriterStepForTesting([killAt](int) {
            if (++steps == killAt) std::raise(SIGKILL);
        });
        renovationOf(g)->Renovate();
        mc::SaveLoadSystem::waitForWrites();
        g.stepUntil([&] { return g.world().sceneName == "test"; }, 600);
        mc::SaveLoadSystem::waitForWrites();
        std::raise(SIGKILL);
    }
    FinishedCourt f(4, 9, false);
    f.g.endScene();
    const fs::path start = fs::path(f.g.dataDir()).parent_path() / "start";
    fs::copy(f.g.dataDir(), start, fs::copy_options::recursive);
    const fs::path work = fs::path(f.g.dataDir()).parent_path() / "work";
    ::setenv(kFolder, work.c_str(), 1);
    const fs::path tmp = fs::path(f.g.dataDir()).parent_path() / "children";
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::set<std::string> outcomes;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("killed at the writer's step " + std::to_string(k));
        fs::remove_all(work);
        fs::copy(start, work, fs::copy_options::recursive);
        ::setenv(kKillAt, std::to_string(k).c_str(), 1);
        EXPECT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
        eng::Application::setPersistentDataPath(work.string());
        const RenovationOnDisk d = renovationReadBack();
        EXPECT_EQ(d.record.TotalMoney + d.piles * 20, f.value) << "money kept, none doubled";
        if (d.renovations == 0) {
            outcomes.insert("old");
            EXPECT_EQ(d.record.TableUnlock[41], 1);
            EXPECT_EQ(d.record.upgrades2[12], 2);
            EXPECT_EQ(d.record.TableUnlockRemainMoney[7], 35);
        } else {
            outcomes.insert("renovated");
            EXPECT_EQ(d.renovations, 1);
            EXPECT_TRUE(isRenovatedRecord(d.record)) << d.record.toJson().dump();
            EXPECT_EQ(d.piles, 0);
            EXPECT_EQ(d.level, "test") << "the renovated game resumes at the first level";
        }
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"old", "renovated"}));
    eng::Application::setPersistentDataPath(f.g.dataDir());
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ::unsetenv(kFolder);
    ::unsetenv(kKillAt);
}

}  // namespace
