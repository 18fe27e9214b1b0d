#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "game/save/SaveFile.h"
#include "ui/Settings.h"
#include "support/TempDir.h"

using mc::platform::Settings;

namespace {

struct DataDir {
    testsupport::TempDir dir{"settings"};
    DataDir() {
        eng::Application::setPersistentDataPath(dir.path.string());
        eng::Debug::clear();
    }
    // A flush still under way into a folder about to go would be reported to the next test.
    ~DataDir() { mc::savefile::waitForDurability(); }
};

bool logged(const std::string& part) {
    for (auto& l : eng::Debug::lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(Settings, SurviveARunAndStayOutOfTheSaveCounts) {
    DataDir d;
    EXPECT_EQ(Settings::load(), Settings{}) << "no file: the defaults";
    Settings s;
    s.music = false;
    s.vibration = false;
    s.moveHintDone = true;
    s.window = {true, -40, 30, 1024, 640, true};
    const auto savesBefore = eng::Application::filesWritten();
    ASSERT_TRUE(s.save());
    EXPECT_EQ(eng::Application::filesWritten(), savesBefore) << "a preference is not a save of the game";
    EXPECT_EQ(Settings::load(), s);
    EXPECT_TRUE(std::filesystem::exists(d.dir.path / "settings.json"));
    EXPECT_FALSE(std::filesystem::exists(d.dir.path / "save.dat")) << "settings never touch the save";
}

// Whatever the file holds, the game starts: the defaults stand in for what cannot be read, and a file
// readable in part keeps the part that is sound.
TEST(Settings, ADamagedFileFallsBackToTheDefaults) {
    struct Case {
        const char* name;
        std::string text;
        bool damaged;
        Settings expect;
    };
    Settings musicOff;
    musicOff.music = false;
    const Case cases[] = {
        {"truncated", "{\"music\": false, \"sou", true, {}},
        {"binary", std::string("\x00\xff\x13\x37garbage", 12), true, {}},
        {"not an object", "[true, false]", true, {}},
        {"empty", "", true, {}},
        {"too large", "{\"music\": false, \"pad\": \"" + std::string(8000, 'x') + "\"}", true, {}},
        {"wrong types keep defaults", "{\"music\": \"no\", \"sound\": 0, \"vibration\": null}", false, {}},
        {"one good member", "{\"music\": false, \"window\": {\"x\": 1}}", false, musicOff},
        {"a window of no size is forgotten",
         "{\"music\": false, \"window\": {\"x\": 0, \"y\": 0, \"width\": 0, \"height\": 0}}", false, musicOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir d;
        d.dir.write("settings.json", c.text);
        std::string problem;
        Settings s = Settings::load(&problem);
        EXPECT_EQ(s, c.expect);
        EXPECT_EQ(!problem.empty(), c.damaged) << problem;
        EXPECT_EQ(logged("Settings file"), c.damaged);
        // A change afterwards writes a sound file again.
        s.sound = false;
        ASSERT_TRUE(s.save());
        EXPECT_EQ(Settings::load(), s);
    }
}
#endif
