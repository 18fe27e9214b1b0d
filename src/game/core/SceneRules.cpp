/*
 * Checks a scene's make-up and appends a readable message to a problem list for each rule it
 * breaks. Four registered checks cover the shared registry, duplicate singletons, the parts that
 * bots and the camera rely on, and what the tutorial and scene change need. They only read the
 * world, mostly through a helper that finds the first component of a type and counts the rest.
 * Component types outside the registry can declare by name that they read it, which makes the
 * registry compulsory in scenes that hold them; those names must be in place before the checks
 * run.
 */
#include "game/core/SceneRules.h"

#include <set>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/SceneCheck.h"
#include "engine/World.h"
#include "game/core/CommonFunctions.h"
#include "game/core/GameData.h"
#include "game/core/SceneData.h"
#include "game/core/SceneReferences.h"
#include "game/player/CharacterStackManager.h"
#include "game/presentation/CameraFollow.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/SceneLoad.h"
#include "game/presentation/Tutorial.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/upgrades/PlayerUpgradeController.h"
#include "game/upgrades/UpgradeController2.h"

namespace mc {

namespace {
// Built on the first call, so a name added during another source file's static initialisation
// finds the set ready, whatever order the files initialise in.
std::set<std::string>& readers() {
    static std::set<std::string> r;
    return r;
}

std::string quoted(const eng::Object* o) { return "\"" + o->path() + "\""; }

// The first live component of type T and how many there are.
template <class T>
std::pair<const T*, size_t> census(const eng::World& w) {
    // The pointer is null exactly when the count is 0, so callers test the count before using it.
    // Components on inactive objects count too.
    const T* first = nullptr;
    size_t n = 0;
    w.each<T>([&](const T& c) {
        if (!first) first = &c;
        ++n;
    });
    return {first, n};
}

// A scene holds one of each singleton: a second one would silently take the first one's place.
template <class T>
void atMostOne(const eng::World& w, std::vector<std::string>& problems, bool (*counts)(const T&) = nullptr) {
    const T* first = nullptr;
    // Each extra component gets its own message naming the first: three of a type give two
    // problems. One that the filter rejects is skipped before it can become the first; without a
    // filter all of them count.
    w.each<T>([&](const T& c) {
        if (counts && !counts(c)) return;
        if (!first) {
            first = &c;
            return;
        }
        problems.push_back("object " + quoted(c.gameObject()) + ": a second " + T::kTypeName +
                           " (the first is on " + quoted(first->gameObject()) +
                           "): a scene holds one of each singleton");
    });
}

// The scene registry and the restaurant upgrade station, whose SceneIndex picks the scene's
// upgrade slots for the registry's start hook.
void registry(const eng::World& w, std::vector<std::string>& problems) {
    const std::vector<std::pair<const char*, size_t>> members = {
        {"SceneData", census<SceneData>(w).second},
        {"SceneReferences", census<SceneReferences>(w).second},
        {"CommonFunctions", census<CommonFunctions>(w).second},
        {"GameData", census<GameData>(w).second},
        {"UpgradeController2", census<UpgradeController2>(w).second},
    };
    // Why the scene needs it: the first member or reader of the registry in the scene.
    std::string because;
    // One component that belongs to the registry or reads it is enough to require all five
    // members. The search stops at the first, which the message then quotes as the reason.
    for (const eng::Object* o : w.allObjects()) {
        for (auto& c : o->components()) {
            bool member = false;
            for (auto& [name, n] : members) member = member || std::string(c->typeName()) == name;
            if (member || readsSceneRegistryByName(c->typeName())) {
                because = std::string(c->typeName()) + " on " + quoted(o);
                break;
            }
        }
        // The break above leaves only the component loop; this one ends the walk over objects.
        if (!because.empty()) break;
    }
    // A scene with no member and no reader, such as a plain menu, may go without the registry.
    if (because.empty()) return;
    // All absent members share one message: with only the last two missing, the text reads
    // "GameData, UpgradeController2".
    std::string missing;
    for (auto& [name, n] : members)
        if (n == 0) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        problems.push_back("the scene has no " + missing + ": a scene with game components (" + because +
                           ") needs the whole scene registry (SceneData, SceneReferences, CommonFunctions, "
                           "GameData and UpgradeController2)");
    atMostOne<SceneData>(w, problems);
    atMostOne<SceneReferences>(w, problems);
    atMostOne<CommonFunctions>(w, problems);
    atMostOne<GameData>(w, problems);
    atMostOne<UpgradeController2>(w, problems);
}

void singletons(const eng::World& w, std::vector<std::string>& problems) {
    atMostOne<PlayerAIdatabase>(w, problems);
    atMostOne<CameraFollow>(w, problems);
    atMostOne<LoadingScreen>(w, problems);
    // Bots carry an inert copy; only the player's claims the instance.
    atMostOne<PlayerUpgradeController>(w, problems,
                                       [](const PlayerUpgradeController& c) { return !c.playerAI; });
}

// What the level's systems rely on beyond the registry.
void levelSystems(const eng::World& w, std::vector<std::string>& problems) {
    // With no bots the pointer is null, but the count test comes first, so it is not followed.
    auto [bot, bots] = census<PlayerAIMove>(w);
    if (bots > 0 && census<PlayerAIdatabase>(w).second == 0)
        problems.push_back("object " + quoted(bot->gameObject()) +
                           ": a scene with waiter bots needs the staff registry PlayerAIdatabase");
    auto [follow, follows] = census<CameraFollow>(w);
    if (follows > 0 && census<eng::Camera>(w).second == 0)
        problems.push_back("object " + quoted(follow->gameObject()) +
                           ": CameraFollow has no camera to move: the scene has no Camera");
}

// The tutorial and the scene change lean on parts elsewhere in the scene.
void sceneFlow(const eng::World& w, std::vector<std::string>& problems) {
    auto [exit, exits] = census<SceneLoad>(w);
    if (exits > 0 && census<LoadingScreen>(w).second == 0)
        problems.push_back("object " + quoted(exit->gameObject()) +
                           ": SceneLoad shows the loading overlay, and the scene has no LoadingScreen");
    // The current scene takes one place in the list, so a next one needs at least two. Several
    // exits still give one message, naming the first.
    if (exits > 0 && w.buildSceneCount < 2)
        problems.push_back("object " + quoted(exit->gameObject()) + ": SceneLoad leads to the next scene of the "
                           "build, and the build lists " + std::to_string(w.buildSceneCount) +
                           (w.buildSceneCount == 1 ? " scene" : " scenes") +
                           ": list the next level in build.json");
    auto [tutorial, tutorials] = census<Tutorial>(w);
    if (tutorials == 0) return;
    // One player is enough: a component with no playerAI and a CharacterStackManager on the same
    // object. Bots' copies don't count, even when they carry a stack.
    bool playerStack = false;
    w.each<PlayerUpgradeController>([&](const PlayerUpgradeController& p) {
        playerStack = playerStack || (!p.playerAI && p.gameObject()->GetComponent<CharacterStackManager>());
    });
    if (!playerStack)
        problems.push_back("object " + quoted(tutorial->gameObject()) +
                           ": Tutorial watches the player's carry stack, and no player's "
                           "PlayerUpgradeController has a CharacterStackManager beside it");
}

}  // namespace

// The set keeps its own copy of the name, so the pointer need not outlive the call, and adding a
// name twice changes nothing.
void readsSceneRegistry(const char* typeName) { readers().insert(typeName); }
bool readsSceneRegistryByName(const char* typeName) { return readers().count(typeName) != 0; }

// No check relies on another having run first: they share no results, and each takes its own
// counts from the world.
ENG_REGISTER_SCENE_CHECK(registry, registry);
ENG_REGISTER_SCENE_CHECK(singletons, singletons);
ENG_REGISTER_SCENE_CHECK(levelSystems, levelSystems);
ENG_REGISTER_SCENE_CHECK(sceneFlow, sceneFlow);

}  // namespace mc
