#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class World;

// Checks of a whole scene, for what no single component can see: the registry singletons a game scene
// needs, one of each, what a level's systems rely on. A check runs once every object of the scene is built
// and every field is in, before any hook; it adds one line per problem, starting with `object "PATH": `
// when an object is to blame. The loader refuses a scene with problems (Content::loadScene) and
// `check-content` lists them all (Content::check), so a system adds its rules here once and both see them.
class SceneChecks {
public:
    using Check = std::function<void(const World& world, std::vector<std::string>& problems)>;
    // `name` says whose rule it is; a second add under the same name replaces the first.
    static void add(const std::string& name, Check check);
    static void remove(const std::string& name);
    // Every registered check on the world, in the order they were added.
    static std::vector<std::string> run(const World& world);
    static std::vector<std::string> names();

    // Advice: what may be intended but usually is not (a payment cut short by a short path). The scene
    // still loads; `check-content` lists it as warnings.
    static void addAdvice(const std::string& name, Check check);
    static std::vector<std::string> advise(const World& world);
};

struct SceneCheckRegistrar {
    SceneCheckRegistrar(const char* name, SceneChecks::Check check) {
        SceneChecks::add(name, std::move(check));
    }
};

// At namespace scope in one source file: ENG_REGISTER_SCENE_CHECK(registry, [](const World& w, auto& out)
// {...});
#define ENG_REGISTER_SCENE_CHECK(Name, ...) \
    static ::eng::SceneCheckRegistrar eng_scene_check_##Name(#Name, __VA_ARGS__)

struct SceneAdviceRegistrar {
    SceneAdviceRegistrar(const char* name, SceneChecks::Check check) {
        SceneChecks::addAdvice(name, std::move(check));
    }
};
#define ENG_REGISTER_SCENE_ADVICE(Name, ...) \
    static ::eng::SceneAdviceRegistrar eng_scene_advice_##Name(#Name, __VA_ARGS__)

}  // namespace eng
