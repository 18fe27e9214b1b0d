// The first level started on records the game never wrote (edited, damaged, or of an older build), and on a
// save file another program damages during play: the player keeps what they had, nothing is bought for
// nothing, and no hook that reads the record breaks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/Physics.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/core/SceneData.h"
#include "game/customers/TableManager.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/Tutorial.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/upgrades/UpgradeController2.h"
#include "support/SceneFixture.h"

namespace fs = std::filesystem;
using mc::SaveLoadSystem;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr float kDt = 1.0f / 60;

// The first level, started on `record` written as the file.
struct Court : mctest::SceneFixture {
    explicit Court(const SaveLoadSystem& record)
        : SceneFixture("level-1", kDt, [&](const fs::path&) {
              eng::SaveStatus::reset();
              eng::Notices::reset();
              mc::savefile::replaceAtomically(SaveLoadSystem::path(), record.encode(),
                                              mc::savefile::Durability::Now);
              SaveLoadSystem::instance.reset();
              eng::Debug::clear();
          }) {
        step();
    }
    ~Court() {
        endScene();
        mc::savefile::waitForDurability();
        eng::SaveStatus::reset();
        eng::Notices::reset();
    }
    bool shown(const std::string& path) { return mctest::shownAt(world(), path); }
    std::string text(const std::string& path) { return mctest::textAt(world(), path); }
    int wallet() { return get<mc::PlayerMoneyData>("SceneRegistry")->TotalMoney(); }
    int stage() { return get<mc::Tutorial>("Player/Tutorial")->stage(); }
    // Every price label the stations show, row by row.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        auto row = [&](const std::string& canvas, int r) {
            if (auto* t = get<eng::Text>(canvas + "/Panel/R" + std::to_string(r) + "/Buy/Price"))
                out.push_back(t->text);
        };
        for (int r = 0; r < 10; ++r) row("RestaurantUpgradeCanvas", r);
        for (int r = 0; r < 3; ++r) row("StaffUpgradeCanvas", r);
        return out;
    }
    void press(const std::string& station, const std::string& type, const std::string& method) {
        for (const auto& comp : world().find(station)->components())
            if (type == comp->typeName()) ASSERT_TRUE(comp->invoke(method, {})) << method;
    }
    bool unlockCued() {
        for (const auto& c : world().cues())
            if (std::string(c.name) == "unlock") return true;
        return false;
    }
    SaveLoadSystem onDisk() {
        SaveLoadSystem::waitForWrites();
        return *SaveLoadSystem::decode(mc::savefile::readAll(SaveLoadSystem::path()));
    }
    // Pays spot `id` in full, standing on it.
    void buy(int id) {
        const std::string path =
            id == 1 ? "Unlock1" : "Open" + std::to_string(id - 1) + "/Unlock" + std::to_string(id);
        auto* spot = get<mc::TableUnlock>(path);
        ASSERT_TRUE(spot) << path;
        world().find("Player")->setPosition(world().find(path)->position());
        for (int f = 0; f < 60 * 60 && spot->paid() < spot->moneyToUnlock; ++f) step();
        ASSERT_EQ(spot->paid(), spot->moneyToUnlock) << path;
        world().find("Player")->setPosition({0, 0, -14});
        step();
    }
};

std::vector<std::string> freshLabels() {
    Court fresh{SaveLoadSystem()};
    return fresh.labels();
}

struct Case {
    const char* name;
    std::function<void(SaveLoadSystem&)> craft;
    std::function<void(Court&)> check;
};

TEST(HostileRecord, TheLevelStartsOnAnyRecordAndKeepsWhatThePlayerHad) {
    const std::vector<std::string> fresh = freshLabels();
    const Case cases[] = {
        {"a wallet of -2^31", [](SaveLoadSystem& r) { r.TotalMoney = kMin; },
         [](Court& c) {
             EXPECT_EQ(c.wallet(), 0);
             EXPECT_EQ(c.text("MoneyCanvas/Wallet/Amount"), "0");
             c.world().find("Player")->setPosition(c.world().find("Unlock1")->position());
             c.run(2);
             EXPECT_EQ(c.get<mc::TableUnlock>("Unlock1")->paid(), 0) << "nothing paid from nothing";
         }},
        {"levels of -5",
         [](SaveLoadSystem& r) {
             r.upgrades.assign(22, -5);
             r.upgrades2.assign(22, -5);
             r.TotalMoney = 100000;
         },
         [&](Court& c) {
             EXPECT_EQ(c.labels(), fresh) << "reads as levels 0";
             c.press("RestaurantUpgrade", "UpgradeController2", "CharacterCarryCapacityIncrease");
             EXPECT_EQ(c.onDisk().upgrades2[0], 1) << "the first level bought is level 1";
         }},
        {"levels of 2^31-1",
         [](SaveLoadSystem& r) {
             r.upgrades.assign(22, kMax);
             r.upgrades2.assign(22, kMax);
             r.TotalMoney = 100000;
         },
         [](Court& c) {
             ASSERT_GE(c.labels().size(), 9u);
             for (const std::string& l : c.labels()) EXPECT_EQ(l, "MAX");
             c.press("RestaurantUpgrade", "UpgradeController2", "VIPupgradeButton");
             c.press("StaffUpgrade", "UpgradeController", "IncreaseMoveSpeed");
             EXPECT_EQ(c.wallet(), 100000);
             EXPECT_EQ(SaveLoadSystem::instance->upgrades2[3], SaveLoadSystem::kMaxUpgradeLevel);
         }},
        {"a stage of 2^31-1", [](SaveLoadSystem& r) { r.CurrentTutorialStage = kMax; },
         [](Court& c) {
             EXPECT_EQ(c.stage(), mc::Tutorial::kStages) << "a finished tutorial";
             for (int a = 0; a < 7; ++a) EXPECT_FALSE(c.shown("TutorialArrows/A" + std::to_string(a)));
         }},
        {"a stage of -5", [](SaveLoadSystem& r) { r.CurrentTutorialStage = -5; },
         [](Court& c) {
             EXPECT_EQ(c.stage(), 0);
             EXPECT_TRUE(c.shown("TutorialArrows/A0"));
         }},
        // Any flag but -1 opened the second hire's gate though table 5 was never bought.
        {"a paid flag of 0 on table 5",
         [](SaveLoadSystem& r) {
             r.TableUnlock[5] = 0;
             r.upgrades[0] = 1;
             r.upgrades2[0] = 1;
             r.TotalMoney = 100000;
         },
         [](Court& c) {
             EXPECT_FALSE(c.shown("Open5"));
             EXPECT_EQ(c.text("StaffUpgradeCanvas/Panel/R0/Buy/Price"), "LOCKED");
             c.press("StaffUpgrade", "UpgradeController", "EnableHotDogAI");
             EXPECT_EQ(c.wallet(), 100000);
         }},
        {"a paid total below nothing", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[1] = kMin; },
         [](Court& c) { EXPECT_EQ(c.text("Unlock1/Marker/Label/Face/Text"), "$150"); }},
        // A content update that lowers a price does this; so does a hand-edited file.
        {"paid totals at and above the price, not flagged",
         [](SaveLoadSystem& r) {
             r.TableUnlockRemainMoney[1] = 150;
             r.TableUnlockRemainMoney[2] = kMax;
             r.TotalMoney = 40;
         },
         [](Court& c) {
             EXPECT_TRUE(c.shown("Open1/Table1"));
             EXPECT_TRUE(c.shown("Open2/Table2"));
             EXPECT_FALSE(c.shown("Open3"));
             EXPECT_EQ(c.wallet(), 40);
             // Shown tables take customers as a bought one does.
             for (const char* t : {"Open1/Table1", "Open2/Table2"})
                 EXPECT_EQ(c.get<mc::TableManager>(t)->conditions()[0], mc::TableManager::kRequested) << t;
             const SaveLoadSystem disk = c.onDisk();
             EXPECT_EQ(disk.TableUnlock[1], 1);
             EXPECT_EQ(disk.TableUnlock[2], 1);
             EXPECT_EQ(disk.TotalMoney, 40);
         }},
        // Read as a bot number less one: below -2^31 + 1 it overflowed.
        {"a bot number of -2^31", [](SaveLoadSystem& r) { r.HireStaffUpgrades = kMin; },
         [](Court& c) { c.press("Player", "CameraFollow", "LookAtStuff"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveLoadSystem record;
        k.craft(record);
        Court c(record);
        EXPECT_FALSE(c.unlockCued()) << "a table laid out at the start is no news";
        k.check(c);
        c.run(3);
        EXPECT_GE(c.wallet(), 0);
        EXPECT_TRUE(SaveLoadSystem::instance->outOfBounds().empty())
            << SaveLoadSystem::instance->outOfBounds()[0];
        // What the level writes back is within bounds too.
        SaveLoadSystem::Save();
        const SaveLoadSystem disk = c.onDisk();
        EXPECT_TRUE(disk.outOfBounds().empty());
        EXPECT_EQ(disk.TableUnlock.size(), 61u);
        EXPECT_EQ(disk.upgrades2.size(), 22u);
    }
}

// Arrays shorter than their lengths: spots past the end wrote nothing, and seven tables bought for $2,200
// were locked again after a restart.
TEST(HostileRecord, ShortArraysKeepEveryTableBoughtAcrossARestart) {
    SaveLoadSystem record;
    record.TableUnlock = {-1};
    record.TableUnlockRemainMoney = {};
    record.upgrades2 = {1};
    record.TotalMoney = 2200;
    {
        Court c(record);
        for (int id = 1; id <= 7; ++id) c.buy(id);
        EXPECT_EQ(c.wallet(), 0);
        record = c.onDisk();
    }
    Court c(record);
    for (int id = 1; id <= 7; ++id)
        EXPECT_TRUE(c.shown("Open" + std::to_string(id) + "/Table" + std::to_string(id))) << id;
    EXPECT_EQ(c.wallet(), 0);
    EXPECT_EQ(c.onDisk().TableUnlock.size(), 61u);
}

// Another program damages save.dat during play. Every hook that reads the record goes on with the record
// in memory, the player hears of it once for each time, and whatever runs next does so in whole.
TEST(HostileRecord, AFileDamagedDuringPlayBreaksNoHookAndIsHeardOfOnce) {
    SaveLoadSystem record;
    record.CurrentTutorialStage = 1;
    record.upgrades2[0] = 1;
    Court c(record);
    c.run(0.5f);
    eng::NoticeBanner banner;
    int shows = 0;
    std::string lastShown;
    auto frame = [&](float seconds) {
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
            ASSERT_NO_THROW(c.step());
            SaveLoadSystem::poll();
            banner.update(kDt);
            if (banner.alpha() == 1 && banner.text() != lastShown) ++shows;
            lastShown = banner.alpha() > 0 ? banner.text() : "";
        }
    };
    const std::string file = SaveLoadSystem::path();
    auto damage = [&] {
        SaveLoadSystem::waitForWrites();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "written by another program";
    };

    // Hooks that only read: the record in memory serves, the file stays as found.
    damage();
    ASSERT_NO_THROW(mc::SceneData::instance->CheckUpgrades());
    ASSERT_NO_THROW(c.get<mc::CharacterStackManager>("Player")->CheckUpgrade());
    ASSERT_NO_THROW(c.press("Player", "CameraFollow", "LookAtStuff"));
    frame(0.5f);
    EXPECT_EQ(eng::Notices::posted(), 1u);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(banner.text(), "Save file damaged on disk: your progress is kept");
    EXPECT_FALSE(fs::exists(file + ".damaged-1"));

    // The tutorial's advance saves its stage, keeping the damaged file aside; the money giver's routine
    // meets a damaged file of its own.
    ASSERT_NO_THROW(c.press("Player/Tutorial", "Tutorial", "NextStage"));
    EXPECT_EQ(c.onDisk().CurrentTutorialStage, 2);
    EXPECT_TRUE(fs::exists(file + ".damaged-1"));
    damage();
    frame(0.5f);
    EXPECT_TRUE(c.onDisk().MoneyCreateForTutorialBool);
    EXPECT_EQ(c.stage(), 2);

    // A payment and a purchase, each on a file damaged before it.
    c.get<mc::PlayerMoneyData>("SceneRegistry")->addMoney(500);
    const int before = c.wallet();
    damage();
    auto* spot = c.get<mc::TableUnlock>("Unlock1");
    c.world().find("Player")->setPosition(c.world().find("Unlock1")->position());
    for (int f = 0; f < 600 && spot->paid() < spot->moneyToUnlock; ++f) {
        if (f % 9 == 4) damage();
        frame(kDt);
        ASSERT_EQ(c.wallet() + spot->paid(), before) << "frame " << f;
    }
    EXPECT_TRUE(c.shown("Open1/Table1"));
    c.world().find("Player")->setPosition({0, 0, -14});
    frame(0.2f);
    damage();
    const int price =
        c.get<mc::UpgradeController2>("RestaurantUpgrade")->CollectChargeSpeedIncreaseMoney.at(0);
    const int beforePurchase = c.wallet();
    ASSERT_NO_THROW(c.press("RestaurantUpgrade", "UpgradeController2", "CollectChargeSpeedIncrease"));
    EXPECT_EQ(beforePurchase - c.wallet(), price);
    const SaveLoadSystem disk = c.onDisk();
    EXPECT_EQ(disk.TableUnlock[1], 1);
    EXPECT_EQ(disk.TableUnlockRemainMoney[1], 150);
    EXPECT_EQ(disk.upgrades2[1], 1);
    EXPECT_EQ(disk.TotalMoney, c.wallet());
    // One notice for each damage a hook met; each damaged file kept.
    std::uint64_t kept = 0;
    while (fs::exists(file + ".damaged-" + std::to_string(kept + 1))) ++kept;
    EXPECT_EQ(eng::Notices::posted(), kept);
    EXPECT_FALSE(eng::SaveStatus::failing());
}

}  // namespace
