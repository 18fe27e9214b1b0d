#include "engine/Content.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/JsonFile.h"
#include "engine/Limits.h"
#include "engine/SceneBuild.h"
#include "engine/SceneCheck.h"
#include "engine/SceneReader.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

std::unique_ptr<Content>& sharedContent() {
    static std::unique_ptr<Content> c;
    return c;
}

}  // namespace

using contentload::Builder;

Content::Content(std::string dir) : dir_(std::move(dir)) {}

Content& Content::shared() {
    auto& c = sharedContent();
    if (!c) {
        const char* env = std::getenv("MC_CONTENT_DIR");
#ifdef MC_DEFAULT_CONTENT_DIR
        std::string dflt = MC_DEFAULT_CONTENT_DIR;
#else
        std::string dflt = "content";
#endif
        std::string dir = env && *env ? env : dflt;
        // Only a folder known to be absent gives way to ./content. One that cannot be looked at (no
        // permission, a loop of links) stays the one named, and its first read says what is wrong.
        std::error_code ec;
        if (fs::status(dir, ec).type() == fs::file_type::not_found && fs::exists("content", ec))
            dir = "content";
        c = std::make_unique<Content>(dir);
    }
    return *c;
}

void Content::setShared(std::unique_ptr<Content> c) { sharedContent() = std::move(c); }

static bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

json Content::readJson(const std::string& file, std::size_t maxBytes, const char* kind) {
    return readContentJson(file, maxBytes, kind);
}

const std::vector<std::string>& Content::buildScenes() {
    if (!buildLoaded_) {
        buildLoaded_ = true;
        std::string file = dir_ + "/build.json";
        json j = readJson(file, limits::kMaxBuildFileBytes, "the build's scene list");
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            throw ContentError(file + ": expected {\"scenes\": [names...]}");
        for (auto& s : j["scenes"]) {
            if (!s.is_string())
                throw ContentError(file + ": scene names must be texts, found " + s.type_name());
            build_.push_back(s.get<std::string>());
        }
        if (j.contains("layers")) {
            if (!j["layers"].is_object())
                throw ContentError(file + ": \"layers\": expected {name: number from 0 to 31, ...}");
            for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
                const json& v = it.value();
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
                    throw ContentError(file + ": \"layers\": \"" + it.key() +
                                       "\" must be a layer number from 0 to 31");
                layers_[it.key()] = v.get<int>();
            }
        }
        // Found at start-up, where the list is first read, rather than when play reaches that scene.
        std::string missing = missingBuildScenes();
        if (!missing.empty()) throw ContentError(missing);
    }
    return build_;
}

std::string Content::missingBuildScenes() const {
    std::string out;
    std::error_code ec;
    size_t named = 0, more = 0;
    for (auto& b : build_) {
        std::string file = dir_ + "/scenes/" + b + ".json";
        if (safeName(b) && fs::is_regular_file(file, ec)) continue;
        // A list of thousands of names makes no better message than its first few.
        if (++named > 5) {
            ++more;
            continue;
        }
        out += (out.empty() ? dir_ + "/build.json: " : std::string("; ")) + "scene \"" +
               b.substr(0, limits::kMaxNameBytes) + "\" has no file" +
               (safeName(b) ? " (" + file + ")" : std::string(" (not a scene name)"));
    }
    if (more) out += "; and " + std::to_string(more) + " more";
    return out;
}

int Content::layerNamed(const std::string& name) {
    buildScenes();
    auto it = layers_.find(name);
    return it == layers_.end() ? -1 : it->second;
}

int Content::buildIndexOf(const std::string& scene) {
    const auto& b = buildScenes();
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == scene) return int(i);
    return -1;
}

Prefab Content::loadTemplate(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    // Names come from content files; keep them to plain names so they cannot point outside the folder.
    if (!safeName(name))
        throw ContentError("\"" + name.substr(0, limits::kMaxNameBytes) + "\" is not a template name");
    std::string file = dir_ + "/templates/" + name + ".json";
    // A file that cannot be looked at is not missing: the read below says why.
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) throw ContentError("no template \"" + name + "\" (" + file + ")");
    // A chain of templates, each the instance of the next, is read one inside the other.
    if (templateReads_ >= limits::kMaxTemplateNesting)
        throw ContentError(
            file + ": templates nest more than " + std::to_string(limits::kMaxTemplateNesting) +
            " deep through \"template\" (at most " + std::to_string(limits::kMaxTemplateNesting) + ")");
    struct Reading {
        int& n;
        explicit Reading(int& c) : n(c) { ++n; }
        ~Reading() { --n; }
    } reading(templateReads_);
    Prefab p;
    p.name = name;
    p.file = file;
    p.desc = std::make_shared<json>(readJson(file, limits::kMaxTemplateFileBytes, "a template file"));
    // Cached before its root is resolved, so a template that is an instance of itself ends here; building
    // it reports the loop.
    templates_[name] = p;
    const json& root = *p.desc;
    if (root.is_object() && root.contains("template") && root["template"].is_string()) {
        try {
            p.rootComponents = loadTemplate(root["template"].get<std::string>()).rootComponents;
        } catch (const ContentError&) {
            // Building the template names the missing one with its place.
        }
    }
    if (root.is_object() && root.contains("components") && root["components"].is_array())
        for (const auto& c : root["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string())
                p.rootComponents.push_back(c["type"].get<std::string>());
    templates_[name] = p;
    return p;
}

std::shared_ptr<const json> Content::readScene(const std::string& name, std::string& file) {
    if (!safeName(name))
        throw ContentError("\"" + name.substr(0, limits::kMaxNameBytes) + "\" is not a scene name");
    file = dir_ + "/scenes/" + name + ".json";
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) throw ContentError("no scene \"" + name + "\" (" + file + ")");
    std::string text = readContentText(file, limits::kMaxSceneFileBytes, "a scene file");
    ReadScene& known = scenes_[file];
    if (!known.parsed || known.text != text) {
        known.parsed.reset();
        auto parsed = std::make_shared<const json>(parseContentJson(text, file));
        known.text = std::move(text);
        known.parsed = std::move(parsed);
    }
    return known.parsed;
}

void Content::loadScene(World& world, const std::string& name) { buildScene(world, name, nullptr); }

void Content::buildScene(World& world, const std::string& name, std::vector<std::string>* problems) {
    size_t before = problems ? problems->size() : 0;
    SceneBuild build(*this, world, name, problems);
    while (!build.step(BuildSlice::whole())) {
    }
    // A scene with problems never comes alive: its hooks would run on what the checks refused. Dropping
    // the build takes its objects.
    if (problems && problems->size() > before) return;
    build.activate();
}

Object* Content::instantiate(World& world, const Prefab& prefab, Object* parent, const Vec3* position,
                             const Quat* rotation) {
    if (!prefab) throw ContentError("instantiating an empty template reference");
    Builder b(*this, world);
    bool wasBuilding = world.building;
    world.building = true;
    Object* o = nullptr;
    try {
        // After the first instance, read and checked in full, the others repeat what it did.
        auto known = plans_.find(prefab.desc.get());
        if (known != plans_.end()) {
            try {
                o = b.replay(*known->second, parent);
            } catch (const std::exception&) {
                // The full read below says what is wrong, as it would have said.
                b.discard();
                o = nullptr;
            }
        }
        if (o) ++fromPlans_;
        if (!o) {
            auto plan = known == plans_.end() ? std::make_shared<contentload::TemplatePlan>() : nullptr;
            b.record(plan.get());
            o = b.buildTemplate(prefab, parent);
            b.applyFields();
            b.record(nullptr);
            if (plan) plans_[prefab.desc.get()] = std::move(plan);
        }
    } catch (...) {
        world.building = wasBuilding;
        b.discard();
        throw;
    }
    world.building = wasBuilding;
    if (position) o->setPosition(*position);
    if (rotation) o->setRotation(*rotation);
    if (!wasBuilding) world.activateLoaded(o);
    return o;
}

std::vector<std::string> Content::check(std::vector<std::string>* warnings) {
    std::vector<std::string> problems;
    bool listRead = buildLoaded_;
    try {
        buildScenes();
    } catch (const ContentError& e) {
        problems.push_back(e.what());
    }
    // Read before: its missing scenes were reported then, and are again here.
    if (listRead) {
        std::string missing = missingBuildScenes();
        if (!missing.empty()) problems.push_back(missing);
    }
    std::vector<std::string> scenes;
    std::error_code ec;
    if (fs::exists(dir_ + "/scenes", ec))
        for (auto& e : fs::directory_iterator(dir_ + "/scenes", ec))
            if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    for (auto& s : scenes) {
        World w;
        w.rethrowExceptions = false;
        try {
            // Every component's and every scene check's problem, not just the first.
            std::vector<std::string> found;
            buildScene(w, s, &found);
            problems.insert(problems.end(), found.begin(), found.end());
            if (warnings)
                for (auto& a : SceneChecks::advise(w))
                    warnings->push_back(dir_ + "/scenes/" + s + ".json: " + a);
        } catch (const ContentError& e) {
            problems.push_back(e.what());
        }
    }
    std::vector<std::string> templates;
    if (fs::exists(dir_ + "/templates", ec))
        for (auto& e : fs::directory_iterator(dir_ + "/templates", ec))
            if (e.path().extension() == ".json") templates.push_back(e.path().stem().string());
    std::sort(templates.begin(), templates.end());
    for (auto& t : templates) {
        World w;
        try {
            Prefab p = loadTemplate(t);
            Builder b(*this, w);
            w.building = true;
            b.buildTemplate(p, nullptr);
            b.applyFields(false);
            w.building = false;
        } catch (const ContentError& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

// ---------------------------------------------------------------- world instantiation

Object* World::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation) {
    return Content::shared().instantiate(*this, prefab, nullptr, &position, &rotation);
}

Object* World::Instantiate(const Prefab& prefab, Object* parent) {
    return Content::shared().instantiate(*this, prefab, parent, nullptr, nullptr);
}

}  // namespace eng
