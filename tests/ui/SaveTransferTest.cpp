#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "ui/SaveTransfer.h"
#include "support/SceneFixture.h"

using mc::SaveLoadSystem;

namespace {

std::vector<std::uint8_t> fileBytes() {
    SaveLoadSystem::waitForWrites();
    return mc::savefile::readAll(SaveLoadSystem::path());
}

int wallet(eng::World& w) {
    w.makeCurrent();
    auto* m = w.findObjectOfType<mc::PlayerMoneyData>();
    return m ? m->TotalMoney() : -1;
}

// A record of another player's: 4321 in the wallet.
std::vector<std::uint8_t> someonesSave() {
    SaveLoadSystem r;
    r.TotalMoney = 4321;
    return r.encode();
}

}  // namespace

TEST(SaveTransfer, ExportGivesTheFileAsOnDiskAndImportPlaysFromTheRecord) {
    mctest::SceneFixture g("level-1");
    g.run(1);
    const auto exported = mc::platform::exportSave();
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(exported, fileBytes());

    std::string message;
    ASSERT_TRUE(mc::platform::importSave(g.scenes(), someonesSave(), &message)) << message;
    EXPECT_EQ(message, "Save imported");
    EXPECT_EQ(g.world().sceneName, "level-1");
    g.world().rethrowExceptions = true;
    g.run(0.5f);
    EXPECT_EQ(wallet(g.world()), 4321) << "the new scene plays from the imported record";
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(SaveLoadSystem::decode(fileBytes())->TotalMoney, 4321) << "and the file holds it";
}

// Whatever is offered, a file that is not a save leaves the game and the file exactly as they were.
TEST(SaveTransfer, AnInvalidFileChangesNothing) {
    mctest::SceneFixture g("level-1");
    g.run(1);
    const auto before = fileBytes();
    const int money = wallet(g.world());
    const eng::World* world = &g.world();
    auto truncated = someonesSave();
    truncated.resize(truncated.size() / 2);
    auto flipped = someonesSave();
    flipped[0] ^= 0xff;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated record", truncated},
        {"damaged header", flipped},
        {"too large", std::vector<std::uint8_t>(SaveLoadSystem::kMaxFileBytes + 1, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_FALSE(mc::platform::importSave(g.scenes(), c.bytes, &message));
        EXPECT_EQ(message.rfind("Not a Mealcourt save (", 0), 0u) << message;
        EXPECT_NE(message.find("nothing was changed"), std::string::npos) << message;
        EXPECT_EQ(&g.world(), world) << "the scene goes on";
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(wallet(g.world()), money);
    }
}
// An import is held to the bounds a load brings a record within. The player chose the file, so a value
// the game cannot use is refused, naming it, and nothing changes; arrays shorter than their lengths are
// completed, as a load completes them.
TEST(SaveTransfer, AnImportOutsideTheRecordsBoundsIsRefusedNamingTheMember) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::function<void(SaveLoadSystem&)> craft;
        const char* names;  // in the refusal; empty: taken in
    } cases[] = {
        {"a wallet of -2^31", [](SaveLoadSystem& r) { r.TotalMoney = kMin; }, "TotalMoney is -2147483648"},
        {"a level of -5", [](SaveLoadSystem& r) { r.upgrades2[1] = -5; }, "upgrades2[1] is -5"},
        {"a level of 2^31-1", [](SaveLoadSystem& r) { r.upgrades[10] = kMax; }, "upgrades[10] is 2147483647"},
        {"a stage of 2^31-1", [](SaveLoadSystem& r) { r.CurrentTutorialStage = kMax; },
         "CurrentTutorialStage is 2147483647"},
        {"a paid flag of 0", [](SaveLoadSystem& r) { r.TableUnlock[5] = 0; }, "TableUnlock[5] is 0"},
        {"a paid total above any price", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[3] = kMax; },
         "TableUnlockRemainMoney[3] is 2147483647"},
        {"a paid total below nothing", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[3] = -7; },
         "TableUnlockRemainMoney[3] is -7"},
        {"many values", [](SaveLoadSystem& r) { r.upgrades.assign(22, -1); }, "upgrades[0] is -1"},
        {"short arrays",
         [](SaveLoadSystem& r) {
             r.TableUnlock = {1, 1};
             r.TableUnlockRemainMoney = {};
             r.upgrades2 = {1};
         },
         ""},
        {"paid in full at the price, not flagged",
         [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[1] = 150; }, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        mctest::SceneFixture g("level-1");
        g.run(0.5f);
        const auto before = fileBytes();
        const int money = wallet(g.world());
        const eng::World* world = &g.world();
        SaveLoadSystem record;
        record.TotalMoney = 777;
        c.craft(record);
        std::string message;
        eng::Debug::clear();
        const bool taken = mc::platform::importSave(g.scenes(), record.encode(), &message);
        if (*c.names) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(message, std::string("Save not imported (") + c.names + "): nothing was changed");
            // The log has every value with its rule.
            if (std::string(c.name) == "many values")
                EXPECT_EQ(
                    mctest::countLog("Import save: upgrades[21] is -1: an upgrade level runs from 0 to 1000"),
                    1);
            EXPECT_EQ(&g.world(), world) << "the scene goes on";
            EXPECT_EQ(fileBytes(), before);
            EXPECT_EQ(wallet(g.world()), money);
            continue;
        }
        ASSERT_TRUE(taken) << message;
        g.world().rethrowExceptions = true;
        g.run(0.5f);
        EXPECT_EQ(wallet(g.world()), 777);
        const auto disk = SaveLoadSystem::decode(fileBytes());
        EXPECT_EQ(disk->TableUnlock.size(), 61u);
        EXPECT_EQ(disk->upgrades2.size(), 22u);
        EXPECT_EQ(disk->TableUnlock[1], 1);
        EXPECT_TRUE(disk->outOfBounds().empty());
    }
}
#endif
