#include "engine/Content.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/Debug.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

std::unique_ptr<Content>& sharedContent() {
    static std::unique_ptr<Content> c;
    return c;
}
SceneManager* g_sceneManager = nullptr;

const std::set<std::string> kObjectKeys{"name",     "tag",   "layer",      "active",   "position",
                                        "rotation", "scale", "components", "children", "template"};

// Resolves paths relative to a root object (templates) or to the scene (root == null).
class LoadContext : public FieldContext {
public:
    LoadContext(Content& content, World& world, ObjectId root)
        : content_(content), world_(world), root_(root) {}
    Object* resolve(const std::string& path) override {
        if (root_) {
            Object* r = world_.get(root_);
            return r ? r->find(path) : nullptr;
        }
        return world_.find(path);
    }
    Prefab loadTemplate(const std::string& name) override { return content_.loadTemplate(name); }
    void setRoot(ObjectId r) { root_ = r; }
    std::string pathOf(const Object* o) const override {
        if (!o) return {};
        if (root_) {
            std::string p;
            for (const Object* a = o; a && a->id() != root_; a = a->parent())
                p = p.empty() ? a->name : a->name + "/" + p;
            return p;
        }
        return o->path();
    }

private:
    Content& content_;
    World& world_;
    ObjectId root_;
};

struct FieldJob {
    Component* component;
    json data;
    std::shared_ptr<LoadContext> ctx;
    std::string file;
    ObjectId object;
};

std::string where(const std::string& file, const std::string& objectPath) {
    return file + ": object \"" + objectPath + "\"";
}

class Builder {
public:
    Builder(Content& content, World& world) : content_(content), world_(world) {}

    Object* build(const json& desc, Object* parent, const std::string& file, std::shared_ptr<LoadContext> ctx,
                  const std::string& displayPath, int depth) {
        if (depth > 32)
            throw ContentError(file + ": templates nest too deep (a template that contains itself?)");
        std::string parentPath = parent ? parent->path() + "/" : "";
        if (!desc.is_object())
            throw ContentError(where(file, parentPath + displayPath) + ": expected an object description");
        std::string name;
        if (desc.contains("name")) {
            if (!desc["name"].is_string())
                throw ContentError(where(file, parentPath + displayPath) + ": \"name\" must be a text");
            name = desc["name"].get<std::string>();
        }
        std::string objPath = parentPath + (displayPath.empty() ? name : displayPath);
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                throw ContentError(where(file, objPath) + ": unknown key \"" + it.key() + "\"");

        Object* o = nullptr;
        if (desc.contains("template")) {
            if (!desc["template"].is_string())
                throw ContentError(where(file, objPath) + ": \"template\" must be a template name");
            Prefab p;
            try {
                p = content_.loadTemplate(desc["template"].get<std::string>());
            } catch (const ContentError& e) {
                throw ContentError(where(file, objPath) + ": " + e.what());
            }
            o = buildTemplate(p, parent, depth + 1);
            if (!name.empty()) o->name = name;
        } else {
            o = world_.createObject(name.empty() ? "Object" : name, parent);
            created_.push_back(o->id());
        }
        objPath = o->path();
        const char* key = "";
        try {
            if (desc.contains(key = "tag")) FieldCodec<std::string>::read(desc["tag"], o->tag, nullptr);
            if (desc.contains(key = "layer")) {
                FieldCodec<int>::read(desc["layer"], o->layer, nullptr);
                if (o->layer < 0 || o->layer > 31)
                    throw std::runtime_error("layers are numbers from 0 to 31");
            }
            if (desc.contains(key = "position")) {
                Vec3 p = o->localPosition();
                FieldCodec<Vec3>::read(desc["position"], p, nullptr);
                o->setLocalPosition(p);
            }
            if (desc.contains(key = "rotation")) {
                Quat q = o->localRotation();
                FieldCodec<Quat>::read(desc["rotation"], q, nullptr);
                o->setLocalRotation(q);
            }
            if (desc.contains(key = "scale")) {
                Vec3 sc = o->localScale();
                if (desc["scale"].is_number())
                    sc = Vec3(desc["scale"].get<float>());
                else
                    FieldCodec<Vec3>::read(desc["scale"], sc, nullptr);
                o->setLocalScale(sc);
            }
            if (desc.contains(key = "active")) {
                bool a = true;
                FieldCodec<bool>::read(desc["active"], a, nullptr);
                o->setActiveFlagForBuild(a);
            }
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            throw ContentError(where(file, objPath) + ": \"" + key + "\": " + e.what());
        }

        if (desc.contains("components")) {
            const json& comps = desc["components"];
            if (!comps.is_array())
                throw ContentError(where(file, objPath) + ": \"components\" must be a list");
            for (const auto& cj : comps) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    throw ContentError(where(file, objPath) + ": each component needs a \"type\"");
                std::string type = cj["type"].get<std::string>();
                Component* c = nullptr;
                // On a template instance, a component the template already has is patched, not added again.
                if (desc.contains("template"))
                    for (auto& existing : o->components())
                        if (type == existing->typeName()) c = existing.get();
                if (!c) c = o->addComponentByName(type);
                if (!c) throw ContentError(where(file, objPath) + ": unknown component \"" + type + "\"");
                jobs_.push_back({c, cj, ctx, file, o->id()});
            }
        }
        if (desc.contains("children")) {
            const json& ch = desc["children"];
            if (!ch.is_array()) throw ContentError(where(file, objPath) + ": \"children\" must be a list");
            for (const auto& c : ch) build(c, o, file, ctx, "", depth);
        }
        return o;
    }

    Object* buildTemplate(const Prefab& p, Object* parent, int depth) {
        Object* o = nullptr;
        auto ctx = std::make_shared<LoadContext>(content_, world_, ObjectId{});
        o = build(*p.desc, parent, p.file, ctx, "", depth);
        ctx->setRoot(o->id());
        return o;
    }

    // `validate` off for a template checked on its own: scenes may complete it by patching its components.
    void applyFields(bool validate = true) {
        for (auto& job : jobs_) {
            Object* o = world_.get(job.object);
            std::string objPath = o ? o->path() : "?";
            try {
                FieldIO io(FieldIO::Mode::Read, job.data, job.ctx.get());
                job.component->reflect(io);
                auto unknown = io.unknownFields();
                if (!unknown.empty())
                    throw ContentError(std::string("component ") + job.component->typeName() +
                                       ": unknown field \"" + unknown.front() + "\"");
            } catch (const ContentError& e) {
                std::string msg = e.what();
                if (msg.rfind("component ", 0) != 0)
                    msg = std::string("component ") + job.component->typeName() + ": " + msg;
                throw ContentError(where(job.file, objPath) + ": " + msg);
            }
        }
        // Checks across fields (a per-level table shorter than its price table) once every field is in.
        // A component patched by a scene is reported in the file that gave its last values.
        std::unordered_map<const Component*, size_t> lastJob;
        for (size_t i = 0; i < jobs_.size(); ++i) lastJob[jobs_[i].component] = i;
        for (size_t i = 0; validate && i < jobs_.size(); ++i) {
            const FieldJob& job = jobs_[i];
            if (lastJob[job.component] != i) continue;
            std::vector<std::string> problems;
            job.component->validate(problems);
            if (problems.empty()) continue;
            Object* o = world_.get(job.object);
            throw ContentError(where(job.file, o ? o->path() : "?") + ": component " +
                               job.component->typeName() + ": " + problems.front());
        }
        jobs_.clear();
    }

    // After a failed build: the half-built objects go again, without hooks (none ran for them).
    void discard() {
        for (auto id : created_)
            if (Object* o = world_.get(id)) world_.Destroy(o);
        created_.clear();
        jobs_.clear();
    }

private:
    Content& content_;
    World& world_;
    std::vector<FieldJob> jobs_;
    std::vector<ObjectId> created_;
};

}  // namespace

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
        if (!fs::exists(dir) && fs::exists("content")) dir = "content";
        c = std::make_unique<Content>(dir);
    }
    return *c;
}

void Content::setShared(std::unique_ptr<Content> c) { sharedContent() = std::move(c); }

json Content::readJson(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        size_t line = 1, col = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        auto pos = what.find("; last read");
        std::string detail =
            pos != std::string::npos
                ? what.substr(what.find("error: ") != std::string::npos ? what.find("error: ") + 7 : 0)
                : what;
        throw ContentError(file + ": malformed JSON at line " + std::to_string(line) + ", column " +
                           std::to_string(col) + ": " + detail);
    }
}

const std::vector<std::string>& Content::buildScenes() {
    if (!buildLoaded_) {
        buildLoaded_ = true;
        std::string file = dir_ + "/build.json";
        json j = readJson(file);
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            throw ContentError(file + ": expected {\"scenes\": [names...]}");
        for (auto& s : j["scenes"]) {
            if (!s.is_string()) throw ContentError(file + ": scene names must be texts");
            build_.push_back(s.get<std::string>());
        }
    }
    return build_;
}

int Content::buildIndexOf(const std::string& scene) {
    const auto& b = buildScenes();
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == scene) return int(i);
    return -1;
}

static bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

Prefab Content::loadTemplate(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second;
    // Names come from content files; keep them to plain names so they cannot point outside the folder.
    if (!safeName(name)) throw ContentError("\"" + name + "\" is not a template name");
    std::string file = dir_ + "/templates/" + name + ".json";
    if (!fs::exists(file)) throw ContentError("no template \"" + name + "\" (" + file + ")");
    Prefab p;
    p.name = name;
    p.file = file;
    p.desc = std::make_shared<json>(readJson(file));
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

void Content::loadScene(World& world, const std::string& name) {
    if (!safeName(name)) throw ContentError("\"" + name + "\" is not a scene name");
    std::string file = dir_ + "/scenes/" + name + ".json";
    if (!fs::exists(file)) throw ContentError("no scene \"" + name + "\" (" + file + ")");
    json j = readJson(file);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw ContentError(file + ": expected {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "gravity")
            throw ContentError(file + ": unknown key \"" + it.key() + "\"");
    world.makeCurrent();
    world.sceneName = name;
    world.sceneFile = file;
    world.buildIndex = buildIndexOf(name);
    if (j.contains("gravity")) FieldCodec<Vec3>::read(j["gravity"], world.gravity, nullptr);
    Builder b(*this, world);
    auto ctx = std::make_shared<LoadContext>(*this, world, ObjectId{});
    std::vector<Object*> roots;
    world.building = true;
    try {
        for (auto& desc : j["objects"]) roots.push_back(b.build(desc, nullptr, file, ctx, "", 0));
        b.applyFields();
    } catch (...) {
        world.building = false;
        b.discard();
        throw;
    }
    world.building = false;
    for (Object* r : roots) world.activateLoaded(r);
}

Object* Content::instantiate(World& world, const Prefab& prefab, Object* parent, const Vec3* position,
                             const Quat* rotation) {
    if (!prefab) throw ContentError("instantiating an empty template reference");
    Builder b(*this, world);
    bool wasBuilding = world.building;
    world.building = true;
    Object* o = nullptr;
    try {
        o = b.buildTemplate(prefab, parent, 0);
        b.applyFields();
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

std::vector<std::string> Content::check() {
    std::vector<std::string> problems;
    try {
        buildScenes();
    } catch (const ContentError& e) {
        problems.push_back(e.what());
    }
    std::vector<std::string> scenes;
    if (fs::exists(dir_ + "/scenes"))
        for (auto& e : fs::directory_iterator(dir_ + "/scenes"))
            if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    for (auto& b : build_)
        if (std::find(scenes.begin(), scenes.end(), b) == scenes.end())
            problems.push_back(dir_ + "/build.json: scene \"" + b + "\" has no file");
    for (auto& s : scenes) {
        World w;
        w.rethrowExceptions = false;
        try {
            loadScene(w, s);
            for (Object* o : w.allObjects())
                for (auto& c : o->components()) {
                    std::vector<std::string> issues;
                    c->validate(issues);
                    for (auto& i : issues)
                        problems.push_back(w.sceneFile + ": object \"" + o->path() + "\": component " +
                                           c->typeName() + ": " + i);
                }
        } catch (const ContentError& e) {
            problems.push_back(e.what());
        }
    }
    std::vector<std::string> templates;
    if (fs::exists(dir_ + "/templates"))
        for (auto& e : fs::directory_iterator(dir_ + "/templates"))
            if (e.path().extension() == ".json") templates.push_back(e.path().stem().string());
    std::sort(templates.begin(), templates.end());
    for (auto& t : templates) {
        World w;
        try {
            Prefab p = loadTemplate(t);
            Builder b(*this, w);
            w.building = true;
            b.buildTemplate(p, nullptr, 0);
            b.applyFields(false);
            w.building = false;
        } catch (const ContentError& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

// ---------------------------------------------------------------- scene manager

// Managers alive now, so that ending a scratch manager (a replay inside the running game) hands
// "instance" back to the one it interrupted, as worlds do with "current".
static std::vector<SceneManager*>& liveSceneManagers() {
    static std::vector<SceneManager*> live;
    return live;
}

SceneManager::SceneManager(Content& content) : content_(content), previous_(g_sceneManager) {
    g_sceneManager = this;
    liveSceneManagers().push_back(this);
}

SceneManager::~SceneManager() {
    world_.reset();
    auto& live = liveSceneManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (SceneManager* m : live)
        if (m->previous_ == this) m->previous_ = previous_;
    if (g_sceneManager == this) g_sceneManager = previous_;
}
SceneManager* SceneManager::instance() { return g_sceneManager; }

void SceneManager::loadScene(const std::string& name) {
    int w = 1280, h = 720;
    float timeScale = 1;
    if (world_) {
        w = world_->screenWidth();
        h = world_->screenHeight();
        seed_ = world_->random().next() | 1;
        timeScale = world_->timeScale();  // the time scale is global: it outlives the scene
        if (onWorldEnd) onWorldEnd(*world_);
    }
    world_.reset();
    auto nw = std::make_unique<World>();
    nw->setScreenSize(w, h);
    nw->random().setSeed(seed_);
    nw->setTimeScale(timeScale);
    if (onNewWorld) onNewWorld(*nw);
    World* raw = nw.get();
    world_ = std::move(nw);
    content_.loadScene(*raw, name);
}

void SceneManager::loadScene(int buildIndex) {
    const auto& b = content_.buildScenes();
    if (buildIndex < 0 || buildIndex >= int(b.size()))
        throw ContentError("build index " + std::to_string(buildIndex) + " is not in the build's scene list");
    loadScene(b[size_t(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    pending_ = op;
    pendingFrames_ = 0;
    return op;
}

int SceneManager::sceneCountInBuildSettings() { return int(content_.buildScenes().size()); }

void SceneManager::frame(float dt) {
    if (world_) world_->step(dt);
    if (!pending_) return;
    // A few frames of progress so that a loading overlay is seen, then the swap between frames.
    ++pendingFrames_;
    pending_->progress = std::min(0.9f, 0.3f * float(pendingFrames_));
    if (pendingFrames_ < 3) return;
    auto op = pending_;
    pending_.reset();
    try {
        loadScene(op->buildIndex);
        op->progress = 1;
        op->isDone = true;
    } catch (const ContentError& e) {
        Debug::Log(std::string("Scene change failed: ") + e.what());
        op->isDone = true;
    }
}

// ---------------------------------------------------------------- world instantiation

Object* World::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation) {
    return Content::shared().instantiate(*this, prefab, nullptr, &position, &rotation);
}

Object* World::Instantiate(const Prefab& prefab, Object* parent) {
    return Content::shared().instantiate(*this, prefab, parent, nullptr, nullptr);
}

}  // namespace eng
