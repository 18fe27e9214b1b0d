// The two levels of the build as a returning player finds them: the game's own content, started on a record
// that has bought some of it already.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace fs = std::filesystem;

namespace {

struct Level {
    fs::path data;
    std::unique_ptr<eng::SceneManager> scenes;

    // `paid` tables (by their number in the record) bought, `hired` bots of the first level hired.
    Level(const std::string& scene, std::vector<int> paid, int hired) {
        data = fs::temp_directory_path() / ("mc-levels-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        eng::Application::setPersistentDataPath(data.string());
        mc::SaveLoadSystem::Load();
        auto& r = *mc::SaveLoadSystem::instance;
        for (int t : paid) r.TableUnlock[size_t(t)] = 1;
        r.upgrades[0] = hired;
        r.upgrades2[0] = 1;  // the free carry level, so every row takes presses
        r.TotalMoney = 100000;
        mc::SaveLoadSystem::Save();
        eng::Debug::clear();
        scenes = std::make_unique<eng::SceneManager>(eng::Content::shared());
        scenes->loadScene(scene);
        scenes->world().rethrowExceptions = true;
        // Each bought table shows the next spot, whose own start shows its table, all within the first frame:
        // a returning player never sees the court fill up table by table.
        scenes->frame(1.0f / 60);
    }
    ~Level() {
        scenes.reset();
        mc::savefile::waitForDurability();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    bool shown(const std::string& path) {
        eng::Object* o = scenes->world().find(path);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        eng::Object* o = scenes->world().find(path);
        eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
};

TEST(Levels, TheFirstLevelShowsWhatWasBoughtAndTheNextSpotOnly) {
    Level l("level-1", {1, 2, 3, 4, 5, 6, 7}, 1);
    for (int t = 0; t <= 7; ++t) EXPECT_TRUE(l.shown(t == 0 ? "Table0" : "Open" + std::to_string(t) + "/Table" + std::to_string(t))) << t;
    EXPECT_TRUE(l.shown("Open7/Unlock8/Marker")) << "the next table's spot";
    EXPECT_FALSE(l.shown("Open8")) << "table 8 waits for its spot";
    EXPECT_FALSE(l.shown("Open8/Unlock9")) << "and the spot after it with it";
    EXPECT_FALSE(l.shown("Open6/Unlock7/Marker")) << "a bought spot hides its price";
    EXPECT_TRUE(l.shown("Bot0/Body")) << "the bot hired earlier is back at work";
    // One hire made and table 5 bought: the second hire is on sale.
    EXPECT_EQ(l.text("StaffUpgradeCanvas/Panel/R0/Buy/Price"), "$1600");
    EXPECT_FALSE(l.shown("Exit")) << "the way on is bought like a table";
    EXPECT_TRUE(l.shown("ExitUnlock/Marker"));
}

TEST(Levels, TheSecondLevelKeepsItsOwnTablesHiresAndPricesButThePlayersCarryLevel) {
    // What the first level bought leaves the second one's block alone.
    Level l("level-2", {1, 2, 3, 4, 5, 6, 7, 40}, 2);
    EXPECT_TRUE(l.shown("Table20"));
    EXPECT_TRUE(l.shown("Unlock21/Marker"));
    EXPECT_EQ(l.text("Unlock21/Marker/Label/Face/Text"), "$1000");
    EXPECT_FALSE(l.shown("Open21"));
    EXPECT_FALSE(l.shown("Bot0/Body")) << "the first level's hires stay there";
    EXPECT_EQ(l.text("StaffUpgradeCanvas/Panel/R0/Buy/Price"), "$3000");
    // Rows 0 and 1 are the player's own: the carry level bought in the first level holds here.
    EXPECT_EQ(l.text("RestaurantUpgradeCanvas/Panel/R0/Buy/Price"), "$250");
    EXPECT_EQ(l.scenes->world().find("TutorialArrows"), nullptr);
    EXPECT_FALSE(l.shown("Exit"));
}

}  // namespace
