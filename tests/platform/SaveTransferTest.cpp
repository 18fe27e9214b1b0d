/*
 * Exports and imports saves against a running level and compares three places: the file on disk,
 * the wallet in the world and the message given back. A good import replaces the world and the
 * file; a refused one must leave both alone.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <filesystem>

#include "game/money/PlayerMoneyData.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "platform/SaveTransfer.h"
#include "support/SceneFixture.h"

using mc::SaveLoadSystem;

namespace {

// Saves may still be on their way to disk, so this waits for them before reading; otherwise the
// bytes could be those of an earlier save.
std::vector<std::uint8_t> fileBytes() {
    SaveLoadSystem::waitForWrites();
    return mc::savefile::readAll(SaveLoadSystem::path());
}

// Makes the given world current before searching it. Gives -1 when it has no wallet, which no test
// here expects.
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
    // Without this, an empty export and an empty file would pass as equal.
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(exported, fileBytes());

    std::string message;
    ASSERT_TRUE(mc::platform::importSave(g.scenes(), someonesSave(), &message)) << message;
    EXPECT_EQ(message, "Save imported");
    EXPECT_EQ(g.world().sceneName, "level-1");
    // Set after the import because the import put a new world in place of the one the fixture
    // started with.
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
    // Half a record and a record with its first byte inverted: both start from a valid save, so
    // only the damage can be the reason for refusal.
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
    // All cases run against the same game, so each also shows that the refusals before it left
    // nothing behind.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_FALSE(mc::platform::importSave(g.scenes(), c.bytes, &message));
        EXPECT_EQ(message.rfind("Not a Mealcourt save (", 0), 0u) << message;
        EXPECT_NE(message.find("nothing was changed"), std::string::npos) << message;
        // The address tells whether the scene was loaded again: an import that went through would
        // have put another world here.
        EXPECT_EQ(&g.world(), world) << "the scene goes on";
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(wallet(g.world()), money);
    }
}
#endif
