// What the court earns while the player is away: the measurement, the absence counted at a start, the
// welcome-back card and its collection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/Application.h"
#include "engine/UI.h"
#include "game/food/HotDogCreator.h"
#include "game/money/MoneyCollectPlaces.h"
#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/AwayEarnings.h"
#include "game/save/SaveFile.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "game/staff/PlayerAIMove.h"
#include "game/support/CourtScene.h"
#include "game/support/KitchenScene.h"
#include "game/support/StaffScene.h"

using namespace gametest;
using mc::AwayEarnings;
using mc::Court;
using mc::SavedCourt;

namespace {

constexpr double kNow = 1.8e9;  // a wall clock in 2027

// The test's wall clock and its say on the data folder, for as long as it lives; then the device's again.
struct AwayClock {
    double now = kNow;
    AwayClock() {
        eng::Application::setWallClock([this] { return now; });
    }
    ~AwayClock() {
        eng::Application::setWallClock({});
        eng::Application::setOwnsDataFolder(std::nullopt);
    }
};

// The card as the levels have it, on its own canvas, with the fields the levels set.
json awayCanvas() {
    return json::parse(R"({"name": "AwayCanvas", "components": [
        {"type": "Canvas"},
        {"type": "AwayEarnings", "card": "AwayCanvas/Card", "cardText": "AwayCanvas/Card/Text", "awayShare": 0.5,
         "awayCapSeconds": 7200, "minAbsenceSeconds": 120, "rateWindowSeconds": 300, "heartbeatSeconds": 1000}],
      "children": [{"name": "Card", "active": false, "components": [
          {"type": "UIRect", "anchored": true, "anchor": [0.5, 0.5], "size": [800, 500]}, {"type": "Image"}],
        "children": [
          {"name": "Text", "components": [{"type": "UIRect", "anchored": true, "size": [700, 200]}, {"type": "Text"}]},
          {"name": "Collect", "components": [{"type": "UIRect", "anchored": true, "anchor": [0.5, 0.15], "size": [300, 100]},
            {"type": "Button", "onClick": [{"target": "AwayCanvas", "component": "AwayEarnings", "method": "Collect"}]}]}]}]})");
}

// The court scene with the card; with a truck line (which earns without the player) unless `alone` says
// there is nothing that does.
json awayScene(bool truck = true) {
    json s = courtScene();
    if (truck) addTruck(s, 4);
    s["objects"].push_back(awayCanvas());
    return s;
}

AwayEarnings* away(GameFixture& g) { return g.get<AwayEarnings>("AwayCanvas"); }
mc::PlayerMoneyData* walletOf(GameFixture& g) { return g.get<mc::PlayerMoneyData>("Registry"); }

// What a new process reads from the data folder.
Court courtOnDisk() {
    mc::savefile::waitForWrites();
    SavedCourt::forget();
    Court c = SavedCourt::get();
    SavedCourt::forget();
    return c;
}

// The game ends (its hooks run: the heartbeat of the court) and starts again on the same folder as a new
// process would; `meanwhile` runs in between, when the files of the first are all written.
void awayRestart(GameFixture& g, const std::function<void()>& meanwhile = {}) {
    g.scenes().loadScene("test");
    g.world().rethrowExceptions = true;
    mc::savefile::waitForWrites();
    if (meanwhile) meanwhile();
    mc::SaveLoadSystem::instance.reset();
    SavedCourt::forget();
    mc::SavedPiles::forget();
    g.step();
}

// A court file left by an earlier session, going with the record on disk.
void leaveCourt(const Court& court) {
    mc::SaveLoadSystem::waitForWrites();
    SavedCourt::forget();
    SavedCourt::update([&](Court& c) { c = court; });
    mc::savefile::waitForWrites();
    SavedCourt::forget();
}

// A start after an absence: what the court owes, whether the card shows, and what it says.
TEST(AwayEarnings, AnAbsenceAtAStartPaysAShareOfTheRateUpToTheCapOnceAndOnlyWhenItShould) {
    struct Case {
        const char* what;
        double leftAt;  // 0: never played
        double rate;
        std::string scene = "test";
        int renovations = 0;
        std::int64_t owedBefore = 0;
        bool owns = true;
        bool truck = true;
        std::int64_t owed;   // after the start
        double owedSeconds;  // after the start
        const char* line;    // the card's text, none when it is hidden
    };
    const Case cases[] = {
        {.what = "an hour away",
         .leftAt = kNow - 3600,
         .rate = 2,
         .owed = 3600,
         .owedSeconds = 3600,
         .line = "Welcome back! Your court earned $3,600 while you were away (1 h)"},
        {.what = "past the cap",
         .leftAt = kNow - 900000,
         .rate = 2,
         .owed = 7200,
         .owedSeconds = 7200,
         .line = "Welcome back! Your court earned $7,200 while you were away (2 h)"},
        {.what = "a clock that ran backwards",
         .leftAt = kNow + 86400,
         .rate = 2,
         .owed = 0,
         .owedSeconds = 0,
         .line = nullptr},
        {.what = "shorter than the least absence",
         .leftAt = kNow - 119,
         .rate = 2,
         .owed = 0,
         .owedSeconds = 0,
         .line = nullptr},
        {.what = "never played", .leftAt = 0, .rate = 2, .owed = 0, .owedSeconds = 0, .line = nullptr},
        {.what = "no bot and no truck",
         .leftAt = kNow - 3600,
         .rate = 2,
         .truck = false,
         .owed = 0,
         .owedSeconds = 0,
         .line = nullptr},
        {.what = "a rate measured in another level",
         .leftAt = kNow - 3600,
         .rate = 2,
         .scene = "level-2",
         .owed = 0,
         .owedSeconds = 0,
         .line = nullptr},
        {.what = "after a renovation",
         .leftAt = kNow - 4320,
         .rate = 1,
         .renovations = 1,
         .owed = 3240,
         .owedSeconds = 4320,
         .line = "Welcome back! Your court earned $3,240 while you were away (1 h 12 min)"},
        {.what = "owed by a session killed before collecting",
         .leftAt = kNow - 2700,
         .rate = 0,
         .owedBefore = 1500,
         .owed = 1500,
         .owedSeconds = 2700,
         .line = "Welcome back! Your court earned $1,500 while you were away (45 min)"},
        {.what = "another copy of the game owns the data",
         .leftAt = kNow - 3600,
         .rate = 2,
         .owedBefore = 1500,
         .owns = false,
         .owed = 1500,
         .owedSeconds = 2700,
         .line = nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AwayClock clock;
        eng::Application::setOwnsDataFolder(c.owns);
        GameFixture g(awayScene(c.truck), 1.0f / 30);
        awayRestart(g, [&] {
            mctest::saveRecord([](mc::SaveLoadSystem& r) { r.TotalMoney = 100; });
            leaveCourt({.renovations = c.renovations,
                        .scene = c.scene,
                        .rate = c.rate,
                        .leftAt = c.leftAt,
                        .owed = c.owedBefore,
                        .owedSeconds = c.owedBefore > 0 ? 2700.0 : 0.0});
        });
        g.step();
        AwayEarnings* a = away(g);
        EXPECT_EQ(a->cardAmount(), c.owed);
        EXPECT_DOUBLE_EQ(a->cardSeconds(), c.owedSeconds);
        EXPECT_EQ(a->cardShowing(), c.line != nullptr);
        if (c.line) EXPECT_EQ(mctest::textAt(g.world(), "AwayCanvas/Card/Text"), c.line);
        // What was counted is on disk at once, with the time it was counted at; a process that does not own
        // the data writes nothing.
        const Court disk = courtOnDisk();
        EXPECT_EQ(disk.owed, c.owed);
        EXPECT_DOUBLE_EQ(disk.leftAt, c.owns ? kNow : c.leftAt);
        EXPECT_EQ(walletOf(g)->TotalMoney(), 100);

        // The same absence is not counted again: neither by a second start nor by a return to the page.
        a->comeBack();
        awayRestart(g);
        g.step();
        EXPECT_EQ(away(g)->cardAmount(), c.owed);
    }
}

TEST(AwayEarnings, TheCardSaysTheAmountAndTheTimeAwayInWholeMinutes) {
    struct Case {
        double seconds;
        const char* duration;
    };
    const Case cases[] = {{4320, "1 h 12 min"}, {4379, "1 h 12 min"}, {7200, "2 h"},
                          {2700, "45 min"},     {120, "2 min"},       {59, "1 min"},
                          {7199, "1 h 59 min"}, {90061, "25 h 1 min"}};
    for (const Case& c : cases) EXPECT_EQ(AwayEarnings::duration(c.seconds), c.duration) << c.seconds;
    EXPECT_EQ(AwayEarnings::cardLine(1200, 4320),
              "Welcome back! Your court earned $1,200 while you were away (1 h 12 min)");
    EXPECT_EQ(AwayEarnings::cardLine(1234567, 600),
              "Welcome back! Your court earned $1,234,567 while you were away (10 min)");
}

// The court's owed goes to 0 in the same writer job as the wallet's credit: one save, and one job.
TEST(AwayEarnings, CollectCreditsTheAmountOnceInOneSaveWithTheCourtsChange) {
    AwayClock clock;
    eng::Application::setOwnsDataFolder(true);
    GameFixture g(awayScene(), 1.0f / 30);
    awayRestart(g, [&] {
        mctest::saveRecord([](mc::SaveLoadSystem& r) { r.TotalMoney = 100; });
        leaveCourt({.scene = "test", .rate = 2, .leftAt = kNow - 3600});
    });
    g.step();
    ASSERT_TRUE(away(g)->cardShowing());
    const std::int64_t before = AwayEarnings::collectedTotal();
    const std::uint64_t saves = savesSoFar();
    int jobs = 0;
    mc::savefile::setWriterStepForTesting([&](int file) { jobs += file == 0 ? 1 : 0; });
    ASSERT_TRUE(g.get<eng::Button>("AwayCanvas/Card/Collect")->press());
    mc::savefile::waitForWrites();
    mc::savefile::setWriterStepForTesting({});
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(savesSoFar(), saves + 1);
    EXPECT_FALSE(away(g)->cardShowing());
    EXPECT_EQ(walletOf(g)->TotalMoney(), 100 + 3600);
    EXPECT_EQ(AwayEarnings::collectedTotal(), before + 3600);
    EXPECT_EQ(courtOnDisk().owed, 0);
    EXPECT_EQ(mc::SaveLoadSystem::current().TotalMoney, 100 + 3600);

    // The bills that fly to the wallet are for the eye: already credited, a few of them.
    int flying = 0, credited = 0;
    g.world().each<mc::MoneyMoveOnScreen>([&](mc::MoneyMoveOnScreen& m) {
        ++flying;
        credited += m.credited() ? 1 : 0;
    });
    EXPECT_EQ(flying, AwayEarnings::kMaxFlyingBills);
    EXPECT_EQ(credited, flying);
    g.run(3);
    EXPECT_EQ(walletOf(g)->TotalMoney(), 100 + 3600);

    // A second press, or a start, pays nothing more.
    away(g)->Collect();
    awayRestart(g);
    g.step();
    EXPECT_FALSE(away(g)->cardShowing());
    EXPECT_EQ(walletOf(g)->TotalMoney(), 100 + 3600);
}

// The page hidden for an hour while the game's frames stood still: the absence is counted once, whether the
// next frame or the page's return comes first; a while shorter than the least absence is a plain beat.
TEST(AwayEarnings, AnHourWithoutFramesIsCountedOnceWhicheverOfTheFrameAndTheReturnComesFirst) {
    for (bool frameFirst : {true, false}) {
        SCOPED_TRACE(frameFirst ? "the frame first" : "the return first");
        AwayClock clock;
        eng::Application::setOwnsDataFolder(true);
        json scene = awayScene();
        component(scene, "AwayCanvas", "AwayEarnings")["heartbeatSeconds"] = 10;
        GameFixture g(scene, 1.0f / 30);
        awayRestart(g, [&] {
            mctest::saveRecord([](mc::SaveLoadSystem&) {});
            leaveCourt({.scene = "test", .rate = 2, .leftAt = kNow - 10});
        });
        clock.now += 100;
        g.step();
        EXPECT_EQ(away(g)->cardAmount(), 0);
        EXPECT_DOUBLE_EQ(courtOnDisk().leftAt, kNow + 100);
        clock.now += 3600;
        if (frameFirst) {
            g.step();
            away(g)->comeBack();
        } else {
            away(g)->comeBack();
            g.step();
        }
        EXPECT_NEAR(double(away(g)->cardAmount()), 3600, 2);
        EXPECT_TRUE(away(g)->cardShowing());
        EXPECT_EQ(courtOnDisk().owed, away(g)->cardAmount());
    }
}

// A real second holder of the data folder's lock: this process counts no absence and shows no card, even for
// an amount owed, and writes nothing of the court.
TEST(AwayEarnings, AProcessThatDoesNotHoldTheDataFoldersLockCountsNothingAndShowsNothing) {
    AwayClock clock;
    GameFixture g(awayScene(), 1.0f / 30);
    int other = -1;
    awayRestart(g, [&] {
        mctest::saveRecord([](mc::SaveLoadSystem& r) { r.TotalMoney = 100; });
        leaveCourt({.scene = "test", .rate = 2, .leftAt = kNow - 3600, .owed = 700, .owedSeconds = 600});
        other = ::open((g.dataDir() + "/court.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    });
    g.run(1);
    EXPECT_FALSE(eng::Application::ownsDataFolder());
    EXPECT_FALSE(away(g)->cardShowing());
    away(g)->comeBack();
    away(g)->Collect();
    away(g)->leaving();
    EXPECT_FALSE(away(g)->cardShowing());
    EXPECT_EQ(walletOf(g)->TotalMoney(), 100);
    const Court disk = courtOnDisk();
    EXPECT_EQ(disk.owed, 700);
    EXPECT_DOUBLE_EQ(disk.leftAt, kNow - 3600);
    ::close(other);
}

// Bills of truck-line customers count, at what they are worth before the multiplier; a rate measured over
// less than the window is blended with the rate the last session left.
TEST(AwayEarnings, TheRateIsWhatTruckLinesEarnedOverTheWindowBlendedWithTheLastSessions) {
    AwayClock clock;
    eng::Application::setOwnsDataFolder(true);
    json scene = awayScene();
    component(scene, "AwayCanvas", "AwayEarnings")["rateWindowSeconds"] = 60;
    GameFixture g(scene, 1.0f / 30);
    awayRestart(g, [&] {
        mctest::saveRecord([](mc::SaveLoadSystem&) {});
        leaveCourt({.renovations = 1, .scene = "test", .rate = 3, .leftAt = kNow - 60});
    });
    AwayEarnings* a = away(g);
    EXPECT_NEAR(a->rate(), 3, 0.01);  // nothing measured yet: the last session's
    auto* grill = g.get<mc::HotDogCreator>("Grill");
    auto* pile = g.get<mc::MoneyCollectPlaces>("TruckPile");
    // Customers eat for as long as the grill has a meal, and pay their three bills each onto the pile.
    ASSERT_TRUE(g.stepUntil(
        [&] {
            grill->HotDogPlaceInfo[0] = 1;
            clock.now += g.dt();
            return pile->billCount() >= 6;
        },
        30 * 60));
    grill->HotDogPlaceInfo[0] = 0;
    g.run(1.2f);  // the last bills land
    const double played = double(g.fields("AwayCanvas", "AwayEarnings")["played"].get<float>());
    ASSERT_LT(played, 60);
    const double earned = double(pile->billCount()) * mc::PlayerMoneyData::kImageValue;
    EXPECT_NEAR(a->rate(), (earned + 3 * (60 - played)) / 60, 0.01);
    // Past the window, only what it measured: nothing once the grill stays empty a whole window.
    g.run(61);
    EXPECT_DOUBLE_EQ(a->rate(), 0);
}

// What the player serves earns nothing away; what a hired bot serves counts.
TEST(AwayEarnings, SeatedCustomersCountOnlyWhenAWaiterBotServedThem) {
    {
        SCOPED_TRACE("served by the player");
        AwayClock clock;
        eng::Application::setOwnsDataFolder(true);
        json s = kitchenScene();
        object(s, "Registry")["components"].push_back({{"type", "AIcreator"},
                                                       {"allAI", {"customer", "customer-vip"}},
                                                       {"AIstartPos", {"Entrance"}},
                                                       {"VIPcustomerRatio", 3}});
        component(s, "Registry", "SceneData")["sittingEatMoneyDropAmount"] = 2;
        s["objects"].push_back({{"name", "Entrance"}, {"position", {0, 0, -10}}});
        s["objects"].push_back({{"name", "Paths"}, {"children", json::array()}});
        s["objects"].push_back({{"name", "Pile"},
                                {"position", {10, 0, -10}},
                                {"components",
                                 {{{"type", "MoneyCollectPlaces"},
                                   {"width", 3},
                                   {"length", 3},
                                   {"height", 3},
                                   {"model", "money-slot"}}}}});
        addTable(s, "Table", 6, -8, 2);
        s["objects"].push_back(awayCanvas());
        GameFixture g(s, 0.02f, kitchenTemplates());
        auto* carrier = g.get<mc::CharacterStackManager>("Player");
        ASSERT_TRUE(carrier->RealPlayer);
        putPlayer(g, {0, 0, -1});
        ASSERT_TRUE(g.stepUntil([&] { return carrier->currentStack >= 2; }, 2000));
        putPlayer(g, {6, 0, -9.2f});
        auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
        ASSERT_TRUE(g.stepUntil([&] { return pile->billCount() >= 4; }, 3000));
        EXPECT_EQ(g.fields("AwayCanvas", "AwayEarnings")["payments"].get<int>(), 0);
    }
    {
        SCOPED_TRACE("served by a bot");
        AwayClock clock;
        eng::Application::setOwnsDataFolder(true);
        json s = courtScene();
        component(s, "Registry", "SceneData")["stuffMaxStack"] = {3};
        component(s, "Registry", "SceneData")["stuffMoveSpeed"] = {3};
        s["objects"].push_back(stationObject("HotDog", {0, 0, 8}, "Hotdog", "hotdog", 3));
        addTable(s, "T0", -6, 0, 2);
        s["objects"].push_back(
            {{"name", "Nav"},
             {"components",
              {{{"type", "NavSurface"}, {"min", {-19, -19}}, {"max", {19, 19}}, {"obstacleMask", {8}}}}}});
        BotPoints points{.middle = {0, 0, 3}, .station = {0, 0, 9}, .hold = {3, 0, 3}};
        for (int t = 0; t < 6; ++t) points.tables.push_back({-6.0f, 0, -1.0f});
        addBot(s, "Bot0", 0, points, "PlayerAIMove", 6);
        component(s, "Registry", "PlayerAIdatabase")["AllPlayerAIlist"] = {"Bot0"};
        s["objects"].push_back(awayCanvas());
        GameFixture g(s, 1.0f / 30, kitchenTemplates());
        g.step();
        g.get<mc::PlayerAIMove>("Bot0")->EnableAI();
        auto* pile = g.get<mc::MoneyCollectPlaces>("Pile");
        ASSERT_TRUE(g.stepUntil([&] { return pile->billCount() >= 5; }, 90 * 30));
        g.run(1.2f);
        const int payments = g.fields("AwayCanvas", "AwayEarnings")["payments"].get<int>();
        EXPECT_GT(payments, 0);
        EXPECT_EQ(payments, int(pile->billCount()));
    }
}

// The collecting child is a new run of the test binary, on the parent's folder.
class AwayEarningsDeathTest : public ::testing::Test {
protected:
    static constexpr const char* kFolder = "MC_AWAY_DEATH_TEST_FOLDER";
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A kill at each step of the writer's work while the card is collected: the wallet and what the court owes
// add up to what they did before, and what is owed is either all still owed or all in the wallet.
TEST_F(AwayEarningsDeathTest, AKillAtAnyStepOfCollectingLosesAndDoublesNothing) {
    AwayClock clock;
    eng::Application::setOwnsDataFolder(true);
    json scene = awayScene();
    if (const char* parent = std::getenv(kFolder)) {
        GameFixture g(scene, 1.0f / 30);
        eng::Application::setPersistentDataPath(parent);
        awayRestart(g);
        mc::savefile::waitForWrites();
        static int steps = 0;
        const int killAt = std::atoi(std::getenv("MC_AWAY_KILL_AT"));
        mc::savefile::setWriterStepForTesting([killAt](int) {
            if (++steps == killAt) std::raise(SIGKILL);
        });
        away(g)->Collect();
        mc::savefile::waitForWrites();
        std::raise(SIGKILL);
    }
    GameFixture g(scene, 1.0f / 30);
    awayRestart(g, [] { mctest::saveRecord([](mc::SaveLoadSystem& r) { r.TotalMoney = 100; }); });
    const std::string dir = g.dataDir();
    // The children's own folders go inside the parent's, which goes at the end; and whatever fails, the
    // tests after this one run in the environment they would have had.
    struct ChildrenEnvironment {
        std::optional<std::string> tmp;
        explicit ChildrenEnvironment(const std::string& dir) {
            if (const char* t = std::getenv("TMPDIR")) tmp = t;
            ::setenv(kFolder, dir.c_str(), 1);
            std::filesystem::create_directories(dir + "/children");
            ::setenv("TMPDIR", (dir + "/children").c_str(), 1);
        }
        ~ChildrenEnvironment() {
            if (tmp)
                ::setenv("TMPDIR", tmp->c_str(), 1);
            else
                ::unsetenv("TMPDIR");
            ::unsetenv(kFolder);
            ::unsetenv("MC_AWAY_KILL_AT");
        }
    } environment(dir);
    std::int64_t expected = 100;
    bool keptOwed = false, paid = false;
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("killed at the writer's step " + std::to_string(k));
        // An amount owed, counted at this very time: the child counts nothing more.
        leaveCourt({.scene = "test", .leftAt = kNow, .owed = 900, .owedSeconds = 3600});
        expected += 900;
        ::setenv("MC_AWAY_KILL_AT", std::to_string(k).c_str(), 1);
        EXPECT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
        mc::SaveLoadSystem::instance.reset();
        const Court disk = courtOnDisk();
        const std::int64_t wallet = mc::SaveLoadSystem::current().TotalMoney;
        ASSERT_TRUE(disk.owed == 0 || disk.owed == 900) << disk.owed;
        ASSERT_EQ(wallet + disk.owed, expected);
        (disk.owed ? keptOwed : paid) = true;
        // What is still owed the next start shows and collects, once.
        if (disk.owed) {
            awayRestart(g);
            ASSERT_TRUE(away(g)->cardShowing());
            away(g)->Collect();
            mc::savefile::waitForWrites();
            ASSERT_EQ(mc::SaveLoadSystem::current().TotalMoney, expected);
            ASSERT_EQ(courtOnDisk().owed, 0);
        }
    }
    // Killed both before the job landed and after.
    EXPECT_TRUE(keptOwed);
    EXPECT_TRUE(paid);
}

}  // namespace
