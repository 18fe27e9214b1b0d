#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/SceneCheck.h"
#include "engine/World.h"

// The game's rules for whole scenes, run by the loader and by check-content (engine/SceneCheck.h). Core
// keeps the registry's rule and the order; each system adds its own rules from its own file, so core needs
// no system above it.
namespace mc {

// Marks a component type whose code reads the scene registry singletons (SceneData, SceneReferences,
// CommonFunctions, GameData, UpgradeController2): a scene holding one needs the whole registry. Components
// that read none (a mover, an animation driver, a camera widget) leave a scene free of it, as walk-demo is.
void readsSceneRegistry(const char* typeName);
bool readsSceneRegistryByName(const char* typeName);

// The passes of the game's scene rules, run in this order; within a pass the rules run by rank, lowest
// first. Problems thus come out in one order however the systems' files are linked and started.
enum class ScenePass { Registry, Singletons, LevelSystems, SceneFlow, BotPoints };
void addSceneRule(ScenePass pass, int rank, eng::SceneChecks::Check rule);

// A component type of a system above core that is a member of the scene registry: a game scene holds
// exactly one. Members are listed after core's own, in the order they are added.
void addRegistryMember(const char* typeName, size_t (*count)(const eng::World&),
                       void (*atMostOne)(const eng::World&, std::vector<std::string>&));

// How many levels the scene's upgrade station of a kind sells on a row, for the content checks that size
// the per-level tables applying those levels; -1 while not known (no such station, or nobody answers).
// The upgrades system answers from its stations' price tables.
enum class UpgradeStation { Restaurant, Staff };
using StationLevels = int (*)(const eng::World& world, UpgradeStation station, int row);
void answerStationLevels(StationLevels answer);
int stationLevels(const eng::World& world, UpgradeStation station, int row);

// For the rules: an object's path as the messages quote it.
inline std::string quotedPath(const eng::Object* o) { return "\"" + o->path() + "\""; }

// The first live component of type T and how many there are.
template <class T>
std::pair<const T*, size_t> census(const eng::World& w) {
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
    w.each<T>([&](const T& c) {
        if (counts && !counts(c)) return;
        if (!first) {
            first = &c;
            return;
        }
        problems.push_back("object " + quotedPath(c.gameObject()) + ": a second " + T::kTypeName +
                           " (the first is on " + quotedPath(first->gameObject()) +
                           "): a scene holds one of each singleton");
    });
}

// Adds T to the scene registry's members.
template <class T>
void addRegistryMember() {
    addRegistryMember(
        T::kTypeName, [](const eng::World& w) { return census<T>(w).second; },
        [](const eng::World& w, std::vector<std::string>& problems) { atMostOne<T>(w, problems); });
}

}  // namespace mc

// At namespace scope in the component's source file, next to ENG_REGISTER_COMPONENT.
#define MC_READS_SCENE_REGISTRY(Type) \
    static const bool mc_reads_scene_registry_##Type = (::mc::readsSceneRegistry(#Type), true)

// At namespace scope in the system's rules file: MC_SCENE_RULE(Singletons, 1, staffSingletons, fn).
#define MC_SCENE_RULE(Pass, Rank, Name, ...) \
    static const bool mc_scene_rule_##Name = \
        (::mc::addSceneRule(::mc::ScenePass::Pass, Rank, __VA_ARGS__), true)
