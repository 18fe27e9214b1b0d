// The loading overlay covers everything the front-end draws over the scene: the joystick and the gear go
// while it is up.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "game/presentation/LoadingScreen.h"
#include "support/SceneFixture.h"

TEST(LoadingCover, TheFrontEndSeesTheOverlayOnlyWhileItIsUp) {
    mctest::SceneFixture f("level-1");
    f.step();
    EXPECT_FALSE(mc::LoadingScreen::shownIn(f.world())) << "hidden from the scene's first frame";
    f.find("LoadingCanvas")->SetActive(true);
    EXPECT_TRUE(mc::LoadingScreen::shownIn(f.world()));
    f.find("LoadingCanvas")->SetActive(false);
    EXPECT_FALSE(mc::LoadingScreen::shownIn(f.world()));
}
