#pragma once

// The game's rules for whole scenes, run by the loader and by check-content (engine/SceneCheck.h). The
// rules themselves live in SceneRules.cpp; other systems add theirs there or register their own check.
namespace mc {

// Marks a component type whose code reads the scene registry singletons (SceneData, SceneReferences,
// CommonFunctions, GameData, UpgradeController2): a scene holding one needs the whole registry. Components
// that read none (a mover, an animation driver, a camera widget) leave a scene free of it, as walk-demo is.
void readsSceneRegistry(const char* typeName);
bool readsSceneRegistryByName(const char* typeName);

}  // namespace mc

// At namespace scope in the component's source file, next to ENG_REGISTER_COMPONENT.
#define MC_READS_SCENE_REGISTRY(Type) \
    static const bool mc_reads_scene_registry_##Type = (::mc::readsSceneRegistry(#Type), true)
