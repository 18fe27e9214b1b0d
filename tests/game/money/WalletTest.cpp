#include <gtest/gtest.h>

#include <limits>

#include "game/money/MoneyMoveOnScreen.h"
#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/MoneyScene.h"

using namespace gametest;
using mc::PlayerMoneyData;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

PlayerMoneyData* wallet(GameFixture& g) { return g.get<PlayerMoneyData>("Registry"); }
std::string shown(GameFixture& g) {
    return g.find("MoneyCanvas/Wallet/Amount")->GetComponent<eng::Text>()->text;
}

int moneyOnDisk(const std::string& dataDir) {
    mc::savefile::waitForDurability();
    return mc::SaveLoadSystem::decode(mc::savefile::readAll(dataDir + "/save.dat"))->TotalMoney;
}

// A record written before the scene starts, as an earlier run would have left it.
void seedRecord(const std::string& dataDir, std::int32_t money) {
    std::filesystem::create_directories(dataDir);
    mc::SaveLoadSystem r;
    r.TotalMoney = money;
    auto bytes = r.encode();
    mc::savefile::replaceAtomically(dataDir + "/save.dat", bytes, mc::savefile::Durability::Now);
    mc::SaveLoadSystem::instance.reset();
}

eng::Object* flyingImage(GameFixture& g) {
    auto* refs = g.get<mc::SceneReferences>("Registry");
    eng::Object* o = g.world().Instantiate(refs->moneyMoveImage, refs->moneyMoveCanvas.get());
    o->setPosition({0, 0, 0});
    o->GetComponent<mc::MoneyMoveOnScreen>()->moveSpeed = 1;  // far from arriving
    return o;
}

TEST(Wallet, AFirstStartShowsZeroAndCAddsExactly1000AndSaves) {
    GameFixture g(moneyScene(), 1.0f / 60);
    g.step();
    EXPECT_EQ(shown(g), "0");
    std::uint64_t saves = savesSoFar();
    g.world().input().pressKey("C");
    g.step();
    EXPECT_EQ(wallet(g)->TotalMoney(), 1000);
    EXPECT_EQ(shown(g), "1000");
    EXPECT_EQ(savesSoFar() - saves, 1u);
    EXPECT_EQ(moneyOnDisk(g.dataDir()), 1000);
}

// The game never saves a balance below 0: one read from the file is damage, and reads as 0. A balance
// written below 0 shows its minus sign plainly.
TEST(Wallet, StartsFromTheRecordNeverBelowZeroAndShowsNegativeBalancesPlainly) {
    struct Case {
        std::int32_t record, shown;
    } cases[] = {{250, 250}, {-40, 0}};
    for (auto c : cases) {
        GameFixture g(moneyScene(), 1.0f / 60);
        seedRecord(g.dataDir(), c.record);
        g.step();
        EXPECT_EQ(wallet(g)->TotalMoney(), c.shown);
        EXPECT_EQ(shown(g), std::to_string(c.shown));
        wallet(g)->setTotalMoney(-40);
        EXPECT_EQ(shown(g), "-40");
    }
}

// A balance used to wrap past the int32 limit into a large negative number.
TEST(Wallet, EveryWriteSaturatesAtTheInt32Range) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    PlayerMoneyData* w = wallet(g);
    struct Case {
        std::int64_t write;
        std::int32_t kept;
    } cases[] = {{std::int64_t(kMax) + 1, kMax},
                 {std::int64_t(kMax) * 4, kMax},
                 {std::int64_t(kMin) - 1, kMin},
                 {-5, -5},
                 {kMax, kMax}};
    for (auto c : cases) {
        w->setTotalMoney(c.write);
        EXPECT_EQ(w->TotalMoney(), c.kept);
        EXPECT_EQ(mc::SaveLoadSystem::instance->TotalMoney, c.kept);
    }
    // At the limit, collecting and the C key keep it there.
    w->setTotalMoney(kMax - 10);
    eng::Object* img = flyingImage(g);
    img->setPosition(g.find("MoneyCanvas/Wallet")->position());
    g.step();
    EXPECT_EQ(w->TotalMoney(), kMax);
    g.world().input().pressKey("C");
    g.step();
    EXPECT_EQ(w->TotalMoney(), kMax);
    EXPECT_EQ(shown(g), std::to_string(kMax));
    EXPECT_EQ(moneyOnDisk(g.dataDir()), kMax);
}

TEST(Wallet, QuittingSavesEvenWhenNothingChanged) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    std::uint64_t saves = savesSoFar();
    g.world().quit();
    EXPECT_EQ(savesSoFar() - saves, 1u);
}

// Money whose image was still flying when the scene went away used to be lost.
TEST(Wallet, ImagesStillFlyingAreCreditedOnceInOneSaveWhenTheSceneEndsOrTheGameQuits) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "scene change");
        GameFixture g(moneyScene(), 0.01f);
        g.step();
        wallet(g)->setTotalMoney(100);
        for (int i = 0; i < 3; ++i) flyingImage(g);
        g.step(5);
        EXPECT_EQ(wallet(g)->TotalMoney(), 100);
        std::uint64_t saves = savesSoFar();
        if (quit) {
            g.world().quit();
            EXPECT_EQ(wallet(g)->TotalMoney(), 160);
            // The credit, and the quit hook's own save.
            EXPECT_EQ(savesSoFar() - saves, 2u);
            saves = savesSoFar();
        }
        g.endScene();
        // Counted once: by the quit, or else by the scene's end, in one save.
        EXPECT_EQ(savesSoFar() - saves, quit ? 0u : 1u);
        EXPECT_EQ(moneyOnDisk(g.dataDir()), 160);
    }
}

// A phone may end a hidden page without another frame: going to the background credits what is flying.
TEST(Wallet, GoingToTheBackgroundCreditsImagesInFlightOnceAndTheyStillLand) {
    GameFixture g(moneyScene(), 0.01f);
    g.step();
    std::vector<eng::ObjRef> images;
    for (int i = 0; i < 2; ++i) {
        images.emplace_back(flyingImage(g));
        images.back()->GetComponent<mc::MoneyMoveOnScreen>()->moveSpeed = 3000;
    }
    std::uint64_t saves = savesSoFar();
    wallet(g)->OnApplicationPause();
    EXPECT_EQ(wallet(g)->TotalMoney(), 40);
    EXPECT_EQ(moneyOnDisk(g.dataDir()), 40);
    EXPECT_GE(savesSoFar() - saves, 1u);
    g.run(2);  // back in front: the images fly on and land without paying twice
    for (auto& i : images) EXPECT_FALSE(i);
    EXPECT_EQ(wallet(g)->TotalMoney(), 40);
}

}  // namespace

namespace {

TEST(Wallet, TheShortFormShowsFiveDigitsWholeAndCutsLongerBalancesToOneDecimalOfItsUnit) {
    struct Case {
        std::int64_t v;
        const char* text;
    } cases[] = {{0, "0"},           {99999, "99999"},     {100000, "100K"},
                 {261400, "261.4K"}, {261499, "261.4K"},   {999999, "999.9K"},
                 {1000000, "1M"},    {1234567, "1.2M"},    {2147483647, "2.1B"},
                 {-5, "-5"},         {-123456, "-123.4K"}, {kMin, "-2.1B"}};
    for (const Case& c : cases) EXPECT_EQ(PlayerMoneyData::compactAmount(c.v), c.text) << c.v;
}

TEST(Wallet, TheLevelsShortFormIsWhatTheTextShowsWhileTheRecordKeepsEveryDigit) {
    json s = moneyScene();
    component(s, "Registry", "PlayerMoneyData")["compactText"] = true;
    GameFixture g(s, 0.1f);
    g.step();
    wallet(g)->setTotalMoney(261437);
    EXPECT_EQ(shown(g), "261.4K");
    EXPECT_EQ(moneyOnDisk(g.dataDir()), 261437);
    wallet(g)->setTotalMoney(kMax);
    EXPECT_EQ(shown(g), "2.1B");
}

}  // namespace
