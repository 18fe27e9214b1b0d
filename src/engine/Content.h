#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Prefab.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

namespace contentload {
struct TemplatePlan;
}

// The content folder: scene files (scenes/NAME.json), templates (templates/NAME.json) and the build's
// scene list (build.json). Everything is validated as it loads; errors name file, object and field.
class Content {
public:
    explicit Content(std::string dir);
    // The folder from MC_CONTENT_DIR, else next to the executable's source tree.
    static Content& shared();
    static void setShared(std::unique_ptr<Content> c);

    const std::string& dir() const { return dir_; }
    const std::vector<std::string>& buildScenes();
    int buildIndexOf(const std::string& scene);
    // The layer number build.json names (`"layers": {"Ground": 6}`), or -1.
    int layerNamed(const std::string& name);
    // The shared content's layer, as components ask for it.
    static int NameToLayer(const std::string& name) { return shared().layerNamed(name); }

    Prefab loadTemplate(const std::string& name);
    // The scene file of a scene name (scenes/NAME.json) into `file`, and its contents as read; the name
    // must be a plain name. Throws ContentError. A file read before with the same text is not parsed
    // again: a long run changes between the same few scenes.
    std::shared_ptr<const json> readScene(const std::string& name, std::string& file);
    // Builds the scene into an empty world and runs creation and enable hooks. Throws ContentError.
    void loadScene(World& world, const std::string& name);
    // Builds a template instance; hooks run inside the call.
    Object* instantiate(World& world, const Prefab& prefab, Object* parent, const Vec3* position,
                        const Quat* rotation);
    // How many instances repeated an earlier instance's steps rather than reading their template.
    std::size_t instancesFromPlans() const { return fromPlans_; }
    // Loads every scene of the folder and every template in a scratch world; returns the problems found.
    // Advice the scenes' checks give (SceneChecks::addAdvice) goes to `warnings`, when given.
    std::vector<std::string> check(std::vector<std::string>* warnings = nullptr);

private:
    json readJson(const std::string& file, std::size_t maxBytes, const char* kind);
    // Loads a scene; with `problems`, the components' and the scene checks' problems are gathered there
    // instead of the first one being thrown (errors that stop the build still throw).
    void buildScene(World& world, const std::string& name, std::vector<std::string>* problems);
    // The build list's scenes that have no file, as one message naming build.json; empty when all are there.
    std::string missingBuildScenes() const;
    std::string dir_;
    int templateReads_ = 0;
    std::vector<std::string> build_;
    std::map<std::string, int> layers_;
    bool buildLoaded_ = false;
    std::map<std::string, Prefab> templates_;
    // How each template's first instance was built, by its description (which each plan keeps).
    std::unordered_map<const json*, std::shared_ptr<contentload::TemplatePlan>> plans_;
    std::size_t fromPlans_ = 0;
    struct ReadScene {
        std::string text;
        std::shared_ptr<const json> parsed;
    };
    std::map<std::string, ReadScene> scenes_;
};

}  // namespace eng
