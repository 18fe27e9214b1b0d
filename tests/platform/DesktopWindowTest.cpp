/*
 * Runs the built game as a separate process with a prepared settings file and reads the window
 * size from its output. It needs the render core and the binary's path at build time, and a
 * display or xvfb-run when it runs.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace {

// The window opens at the size it was closed at (settings.json), unless --size says otherwise, and a
// damaged settings file opens the default window.
TEST(DesktopWindow, OpensWhereItWasLeftUnlessToldOtherwise) {
#ifndef MC_MEALCOURT_BINARY
    GTEST_SKIP() << "built without the renderer";
#else
    // An existing display is used as it is; otherwise the command is wrapped in xvfb-run, or the
    // test is skipped when that is not installed.
    std::string display = std::getenv("DISPLAY") ? "" : "xvfb-run -a ";
    if (!display.empty() && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no display and no xvfb-run";
    struct Case {
        const char* name;
        const char* settings;
        const char* args;
        const char* opened;
    } cases[] = {
        {"remembered", R"({"window": {"x": 10, "y": 20, "width": 640, "height": 400, "fullScreen": false}})", "",
         "(640x400"},
        {"--size wins", R"({"window": {"x": 10, "y": 20, "width": 640, "height": 400}})", "--size 320x180",
         "(320x180"},
        {"damaged", "{\"window\": {\"x\": 10, \"wid", "", "(1280x720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a data directory of its own, so no case sees settings another one left.
        testsupport::TempDir dir("window");
        dir.write("settings.json", c.settings);
        const std::string out = (dir.path / "out.txt").string();
        // Two frames make the game end by itself, and both output streams go to the file searched
        // below.
        std::string cmd = display + "'" + MC_MEALCOURT_BINARY + "' play --scene walk-demo --frames 2 " + c.args +
                          " --data-dir '" + dir.path.string() + "' >'" + out + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        EXPECT_NE(text.str().find(c.opened), std::string::npos) << text.str();
    }
#endif
}

}  // namespace
#endif
