// A damaged record whose upgrade level is negative, at both upgrade stations: the row reads as level 0,
// a purchase charges what its label says and raises the level from 0, the effect follows the same level,
// and all of it holds after a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/Nav.h"
#include "engine/UI.h"
#include "game/core/SceneData.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterStackManager.h"
#include "game/save/SaveLoadSystem.h"
#include "game/staff/PlayerAIMove.h"
#include "game/support/MoneyScene.h"
#include "game/support/UpgradeScene.h"

using namespace gametest;

namespace {

struct DamagedShop : GameFixture {
    DamagedShop() : GameFixture(upgradeScene(), 1.0f / 60, upgradeTemplates()) { step(); }
    std::string canvas(bool staff) { return staff ? "StaffCanvas" : "UpgradeCanvas"; }
    std::string label(bool staff, int k) {
        return get<eng::Text>(canvas(staff) + "/Row" + std::to_string(k) + "/Price")->text;
    }
    // Steps onto the station afresh and presses the row's button.
    void press(bool staff, int k) {
        putPlayer(*this, kAway);
        step();
        putPlayer(*this, staff ? kAtStaff : kAtRestaurant);
        step();
        world().input().pressButton(canvas(staff) + "/Row" + std::to_string(k));
        step();
    }
    int wallet() { return mc::PlayerMoneyData::instance->TotalMoney(); }
    // The scene again on the record as the file holds it, as after closing and starting the game.
    void restart() {
        eng::Debug::clear();
        loadAgain(upgradeScene());
        step();
    }
};

// What a label asks for: "FREE" is the carry row's first level, at 0.
int labelPrice(const std::string& label) { return label == "FREE" ? 0 : std::stoi(label.substr(1)); }

mc::SaveLoadSystem recordInFile(const std::string& dataDir) {
    mc::SaveLoadSystem::waitForWrites();
    std::ifstream in(dataDir + "/save.dat", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return *mc::SaveLoadSystem::decode(bytes);
}

int hiredBotCount(DamagedShop& s) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += s.get<mc::PlayerAIMove>("Bot" + std::to_string(i))->hired();
    return n;
}

TEST(DamagedLevel, ANegativeSavedLevelIsBoughtFromZeroAtThePriceItsLabelShows) {
    constexpr int kLowest = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        bool staff;
        int row, slot, saved;
        std::vector<std::string> labels;  // at level 0, 1, 2 (as far as the row goes)
        // The row's effect as it should be at `level`.
        std::function<void(DamagedShop&, int level)> effect;
    } cases[] = {
        {"carry capacity", false, 0, 0, -3, {"FREE", "$100", "$200"},
         [](DamagedShop& s, int l) {
             EXPECT_EQ(s.get<mc::CharacterStackManager>("Player")->TotalStack(), 3 + l);
         }},
        {"collecting speed", false, 1, 1, -7, {"$50", "$150", "MAX"},
         [](DamagedShop& s, int l) {
             float t = s.fields("Player", "CharacterStackManager")["defaultHotDogTime"];
             EXPECT_FLOAT_EQ(t, l == 0 ? 1.0f : l == 1 ? 0.9f : 0.8f);
         }},
        // The truck line asks the spawner for as many customers as its capacity at the level.
        {"truck line capacity", false, 2, 2, -1, {"$80", "MAX"},
         [](DamagedShop& s, int l) {
             json spawner = s.fields("Registry", "AIcreator");
             EXPECT_EQ(spawner["created"].get<int>() + spawner["waiting"].get<int>(), 3 + l);
         }},
        {"VIP tips", false, 3, 3, kLowest, {"$60", "$120", "MAX"},
         [](DamagedShop&, int l) {
             EXPECT_EQ(mc::SceneData::instance->moneyDropAmount(true, true), 10 + 2 * l);
         }},
        {"eating speed", false, 8, 8, -3, {"$70", "MAX"},
         [](DamagedShop&, int l) {
             EXPECT_FLOAT_EQ(mc::SceneData::instance->tableEatTime, l ? 1.5f : 2.0f);
         }},
        {"walking speed", false, 9, 9, -2, {"$90", "MAX"},
         [](DamagedShop&, int l) {
             EXPECT_FLOAT_EQ(mc::SceneData::instance->customerMoveSpeed, l ? 3.5f : 3.0f);
         }},
        {"hire", true, 0, 0, -7, {"$100", "$200", "$300"},
         [](DamagedShop& s, int l) { EXPECT_EQ(hiredBotCount(s), l); }},
        {"staff capacity", true, 1, 1, -2, {"$50", "$60", "MAX"},
         [](DamagedShop& s, int l) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(s.get<mc::CharacterStackManager>("Bot" + std::to_string(i))->TotalStack(), 3 + l);
         }},
        {"staff speed", true, 2, 2, kLowest, {"$70", "MAX"},
         [](DamagedShop& s, int l) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_FLOAT_EQ(s.get<eng::NavMeshAgent>("Bot" + std::to_string(i))->speed, l ? 3.5f : 3.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DamagedShop s;
        mc::SaveLoadSystem::Load();
        auto& record = *mc::SaveLoadSystem::instance;
        (c.staff ? record.upgrades : record.upgrades2)[size_t(c.slot)] = c.saved;
        if (c.staff || c.row != 0) record.upgrades2[0] = 1;  // the free carry level, so every row sells
        record.TableUnlock[5] = record.TableUnlock[10] = 1;  // the second and third hires are open
        mc::SaveLoadSystem::Save();
        s.restart();
        auto level = [&] {
            const auto& r = *mc::SaveLoadSystem::instance;
            return (c.staff ? r.upgrades : r.upgrades2)[size_t(c.slot)];
        };
        EXPECT_EQ(s.label(c.staff, c.row), c.labels[0]);
        c.effect(s, 0);

        // Each purchase the row offers: the label's price leaves the wallet and the level rises by one.
        for (size_t bought = 1; bought < c.labels.size(); ++bought) {
            SCOPED_TRACE("purchase " + std::to_string(bought));
            mc::PlayerMoneyData::instance->setTotalMoney(10000);
            int price = labelPrice(s.label(c.staff, c.row));
            s.press(c.staff, c.row);
            EXPECT_EQ(s.wallet(), 10000 - price);
            EXPECT_EQ(level(), int(bought));
            mc::SaveLoadSystem file = recordInFile(s.dataDir());
            EXPECT_EQ((c.staff ? file.upgrades : file.upgrades2)[size_t(c.slot)], int(bought));
            EXPECT_EQ(file.TotalMoney, 10000 - price);
            EXPECT_EQ(s.label(c.staff, c.row), c.labels[bought]);
            c.effect(s, int(bought));
            if (c.labels[bought] == "MAX") break;
        }
        // One purchase at least went through; after a restart the row and its effect read the same level.
        int reached = level();
        s.restart();
        EXPECT_EQ(s.label(c.staff, c.row), c.labels[size_t(reached)]);
        c.effect(s, reached);
        if (c.staff && c.row == 0) EXPECT_EQ(countLog("AIEnabled"), reached);
    }
}

// A hire whose money check refuses starts no bot: the bot works only once it is paid for.
TEST(DamagedLevel, AHireTheWalletCannotPayStartsNoBot) {
    DamagedShop s;
    mc::SaveLoadSystem::Load();
    mc::SaveLoadSystem::instance->upgrades[0] = -4;
    mc::SaveLoadSystem::Save();
    s.restart();
    mc::PlayerMoneyData::instance->setTotalMoney(99);
    s.press(true, 0);
    EXPECT_EQ(hiredBotCount(s), 0);
    EXPECT_EQ(countLog("AIEnabled"), 0);
    EXPECT_EQ(s.wallet(), 99);
    EXPECT_EQ(mc::SaveLoadSystem::instance->upgrades[0], -4);
}

}  // namespace
