// Scene rules for what the player sees: one camera director with a camera to move, one loading overlay for
// the scene change to show, a next scene to change to, and a player's carry stack for the tutorial to watch.
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/World.h"
#include "game/core/SceneRules.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/CameraFollow.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/Renovation.h"
#include "game/presentation/SceneLoad.h"
#include "game/presentation/Tutorial.h"
#include "game/upgrades/PlayerUpgradeController.h"

namespace mc {
namespace {

void presentationSingletons(const eng::World& w, std::vector<std::string>& problems) {
    atMostOne<CameraFollow>(w, problems);
    atMostOne<LoadingScreen>(w, problems);
    atMostOne<Renovation>(w, problems);
}

void cameraNeedsCamera(const eng::World& w, std::vector<std::string>& problems) {
    auto [follow, follows] = census<CameraFollow>(w);
    if (follows > 0 && census<eng::Camera>(w).second == 0)
        problems.push_back("object " + quotedPath(follow->gameObject()) +
                           ": CameraFollow has no camera to move: the scene has no Camera");
}

// The tutorial and the scene change lean on parts elsewhere in the scene.
void presentationFlow(const eng::World& w, std::vector<std::string>& problems) {
    auto [exit, exits] = census<SceneLoad>(w);
    if (exits > 0 && census<LoadingScreen>(w).second == 0)
        problems.push_back("object " + quotedPath(exit->gameObject()) +
                           ": SceneLoad shows the loading overlay, and the scene has no LoadingScreen");
    if (exits > 0 && w.buildSceneCount < 2)
        problems.push_back("object " + quotedPath(exit->gameObject()) +
                           ": SceneLoad leads to the next scene of the "
                           "build, and the build lists " +
                           std::to_string(w.buildSceneCount) +
                           (w.buildSceneCount == 1 ? " scene" : " scenes") +
                           ": list the next level in build.json");
    auto [tutorial, tutorials] = census<Tutorial>(w);
    if (tutorials == 0) return;
    bool playerStack = false;
    w.each<PlayerUpgradeController>([&](const PlayerUpgradeController& p) {
        playerStack = playerStack || (!p.playerAI && p.gameObject()->GetComponent<CharacterStackManager>());
    });
    if (!playerStack)
        problems.push_back("object " + quotedPath(tutorial->gameObject()) +
                           ": Tutorial watches the player's carry stack, and no player's "
                           "PlayerUpgradeController has a CharacterStackManager beside it");
}

}  // namespace

// After the staff's rules, and the singletons before the upgrades'.
MC_SCENE_RULE(Singletons, 1, presentationSingletons, presentationSingletons);
MC_SCENE_RULE(LevelSystems, 1, cameraNeedsCamera, cameraNeedsCamera);
MC_SCENE_RULE(SceneFlow, 0, presentationFlow, presentationFlow);

}  // namespace mc
