#pragma once
#include <string>
#include <vector>

#include "game/support/GameFixture.h"

namespace gametest {

// Where a bot's legs take it: the fetch leg's middle and station points, the table leg's holding point and
// one serving point per table (entry t serves TableID t).
struct BotPoints {
    eng::Vec3 middle{0, 0, 0};
    eng::Vec3 station{0, 0, 0};
    eng::Vec3 hold{0, 0, 0};
    std::vector<eng::Vec3> tables;
};

// A waiter bot "NAME" with its whole kit (brain of type `brain`, both legs, a carry stack of `slots` slots,
// an agent, an animator and a hidden body "NAME/Body"), standing at its holding point; its points are the
// objects under "NAMEPoints". Appended to the scene's objects.
void addBot(json& scene, const std::string& name, int botIndex, const BotPoints& points,
            const std::string& brain = "PlayerAIMove", int slots = 6);

}  // namespace gametest
