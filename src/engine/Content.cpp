#include "engine/Content.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "engine/Debug.h"
#include "engine/JsonFile.h"
#include "engine/Limits.h"
#include "engine/SceneCheck.h"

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

// How messages name an object description before its object exists: its name, or its place in the list.
std::string childName(const json& desc, const char* list, size_t index) {
    if (desc.is_object() && desc.contains("name") && desc["name"].is_string() &&
        !desc["name"].get_ref<const std::string&>().empty() &&
        desc["name"].get_ref<const std::string&>().size() <= limits::kMaxNameBytes)
        return "";
    return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string where(const std::string& file, const std::string& objectPath) {
    return file + ": object \"" + objectPath + "\"";
}

}  // namespace

// Named, not anonymous: a scene build holds them across frames.
namespace contentload {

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

class Builder {
public:
    Builder(Content& content, World& world) : content_(content), world_(world) {}

    Object* build(const json& desc, Object* parent, const std::string& file, std::shared_ptr<LoadContext> ctx,
                  const std::string& displayPath) {
        std::string parentPath = parent ? parent->path() + "/" : "";
        if (!desc.is_object())
            throw ContentError(where(file, parentPath + displayPath) +
                               ": expected an object description, found " + desc.type_name());
        std::string name;
        if (desc.contains("name")) {
            if (!desc["name"].is_string())
                throw ContentError(where(file, parentPath + displayPath) +
                                   ": \"name\" must be a text, found " + desc["name"].type_name());
            name = desc["name"].get<std::string>();
            if (name.size() > limits::kMaxNameBytes)
                throw ContentError(where(file, parentPath + name.substr(0, 40) + "...") +
                                   ": \"name\": " + std::to_string(name.size()) + " bytes (at most " +
                                   std::to_string(limits::kMaxNameBytes) + ")");
        }
        std::string objPath = parentPath + (!displayPath.empty() ? displayPath
                                            : !name.empty()      ? name
                                                                 : "Object");
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (!kObjectKeys.count(it.key()))
                throw ContentError(where(file, objPath) + ": unknown key \"" + it.key() + "\"");
        int level = 0;
        for (Object* a = parent; a; a = a->parent()) ++level;
        if (level > limits::kMaxObjectDepth)
            throw ContentError(where(file, objPath) + ": objects nest " + std::to_string(level) +
                               " levels deep (at most " + std::to_string(limits::kMaxObjectDepth) +
                               " levels of children)");

        Object* o = nullptr;
        if (desc.contains("template")) {
            if (!desc["template"].is_string())
                throw ContentError(where(file, objPath) + ": \"template\" must be a template name, found " +
                                   desc["template"].type_name());
            std::string t = desc["template"].get<std::string>();
            Prefab p;
            try {
                p = content_.loadTemplate(t);
            } catch (const ContentError& e) {
                throw ContentError(where(file, objPath) + ": " + e.what());
            }
            o = buildTemplate(p, parent, file, objPath);
            if (!name.empty()) o->name = name;
        } else {
            o = create(name.empty() ? "Object" : name, parent, file, objPath);
        }
        objPath = o->path();
        const char* key = "";
        try {
            if (desc.contains(key = "tag")) {
                FieldCodec<std::string>::read(desc["tag"], o->tag, nullptr);
                if (o->tag.size() > limits::kMaxNameBytes)
                    throw std::runtime_error(std::to_string(o->tag.size()) + " bytes (at most " +
                                             std::to_string(limits::kMaxNameBytes) + ")");
            }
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
                    sc = Vec3(float(readContentNumber(desc["scale"])));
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
                throw ContentError(where(file, objPath) + ": \"components\" must be a list, found " +
                                   comps.type_name());
            for (size_t i = 0; i < comps.size(); ++i) {
                const json& cj = comps[i];
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    throw ContentError(where(file, objPath) + ": components[" + std::to_string(i) +
                                       "]: each component is {\"type\": NAME, fields...}, found " +
                                       (cj.is_object() ? cj.contains("type") ? std::string("\"type\": ") +
                                                                                   cj["type"].type_name()
                                                                             : std::string("no \"type\"")
                                                       : std::string(cj.type_name())));
                std::string type = cj["type"].get<std::string>();
                Component* c = nullptr;
                // On a template instance, a component the template already has is patched, not added again.
                if (desc.contains("template"))
                    for (auto& existing : o->components())
                        if (type == existing->typeName()) c = existing.get();
                if (!c && o->components().size() >= limits::kMaxComponentsPerObject)
                    throw ContentError(where(file, objPath) + ": more than " +
                                       std::to_string(limits::kMaxComponentsPerObject) +
                                       " components on one object (at most " +
                                       std::to_string(limits::kMaxComponentsPerObject) + ")");
                if (!c && !ComponentRegistry::has(type))
                    throw ContentError(where(file, objPath) + ": unknown component \"" +
                                       type.substr(0, limits::kMaxNameBytes) + "\"");
                if (!c) c = o->addComponentByName(type);
                jobs_.push_back({c, cj, ctx, file, o->id()});
            }
        }
        if (desc.contains("children")) {
            const json& ch = desc["children"];
            if (!ch.is_array())
                throw ContentError(where(file, objPath) + ": \"children\" must be a list, found " +
                                   ch.type_name());
            for (size_t i = 0; i < ch.size(); ++i)
                build(ch[i], o, file, ctx, childName(ch[i], "children", i));
        }
        return o;
    }

    // `file` and `objPath` name the place that asked for the template, for the messages about nesting.
    Object* buildTemplate(const Prefab& p, Object* parent, const std::string& file = "",
                          const std::string& objPath = "") {
        // The chain of templates being built, outermost first: a template met again inside itself would
        // never end.
        std::string chain;
        for (auto& t : chain_) chain += t + " -> ";
        if (std::find(chain_.begin(), chain_.end(), p.name) != chain_.end())
            throw ContentError((file.empty() ? p.file : where(file, objPath)) + ": template \"" + p.name +
                               "\" includes itself (" + chain + p.name + ")");
        if (chain_.size() >= size_t(limits::kMaxTemplateNesting))
            throw ContentError((file.empty() ? p.file : where(file, objPath)) +
                               ": templates nest more than " + std::to_string(limits::kMaxTemplateNesting) +
                               " deep (" + chain + p.name + "; at most " +
                               std::to_string(limits::kMaxTemplateNesting) + ")");
        chain_.push_back(p.name);
        auto ctx = std::make_shared<LoadContext>(content_, world_, ObjectId{});
        Object* o = build(*p.desc, parent, p.file, ctx, "");
        ctx->setRoot(o->id());
        chain_.pop_back();
        return o;
    }

    Object* create(const std::string& name, Object* parent, const std::string& file,
                   const std::string& objPath) {
        // Counted over the whole load, so a template of templates of templates cannot multiply without end.
        if (created_.size() >= limits::kMaxObjectsPerLoad)
            throw ContentError(where(file, objPath) + ": more than " +
                               std::to_string(limits::kMaxObjectsPerLoad) + " objects in one load (at most " +
                               std::to_string(limits::kMaxObjectsPerLoad) +
                               ", the contents of templates included)");
        Object* o = world_.createObject(name, parent);
        created_.push_back(o->id());
        return o;
    }

    // `validate` off for a template checked on its own: scenes may complete it by patching its components.
    // With `problems`, every component's problems are added there; without, the first one throws.
    void applyFields(bool validate = true, std::vector<std::string>* problems = nullptr) {
        for (size_t i = 0; i < jobs_.size(); ++i) applyJob(i);
        if (validate) {
            prepareChecks();
            for (size_t i = 0; i < jobs_.size(); ++i) checkJob(i, problems);
        }
        jobs_.clear();
    }

    size_t jobCount() const { return jobs_.size(); }
    size_t createdCount() const { return created_.size(); }
    void clearJobs() { jobs_.clear(); }

    void applyJob(size_t i) {
        FieldJob& job = jobs_[i];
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
        } catch (const std::exception& e) {
            throw ContentError(where(job.file, objPath) + ": component " + job.component->typeName() + ": " +
                               e.what());
        }
    }

    // Checks across fields (a per-level table shorter than its price table) once every field is in.
    // A component patched by a scene is reported in the file that gave its last values.
    void prepareChecks() {
        lastJob_.clear();
        for (size_t i = 0; i < jobs_.size(); ++i) lastJob_[jobs_[i].component] = i;
    }

    void checkJob(size_t i, std::vector<std::string>* problems) {
        const FieldJob& job = jobs_[i];
        if (lastJob_[job.component] != i) return;
        std::vector<std::string> found;
        job.component->validate(found);
        if (found.empty()) return;
        Object* o = world_.get(job.object);
        std::string at =
            where(job.file, o ? o->path() : "?") + ": component " + job.component->typeName() + ": ";
        if (!problems) throw ContentError(at + found.front());
        for (auto& f : found) problems->push_back(at + f);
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
    std::unordered_map<const Component*, size_t> lastJob_;
    std::vector<ObjectId> created_;
    std::vector<std::string> chain_;
};

}  // namespace contentload

using contentload::Builder;
using contentload::LoadContext;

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

// ---------------------------------------------------------------- staged scene build

namespace {

// Object descriptions under one, itself included; a template instance counts as one. What the build's
// progress is measured in before the objects exist.
size_t descriptionCount(const json& desc) {
    size_t n = 1;
    if (desc.is_object()) {
        auto ch = desc.find("children");
        if (ch != desc.end() && ch->is_array())
            for (const auto& c : *ch) n += descriptionCount(c);
    }
    return n;
}

// Shares of the progress bar each stage ends at; building objects and reading their fields are most of
// the work.
constexpr float kReadEnds = 0.1f, kRootsEnd = 0.6f, kFieldsEnd = 0.95f;

}  // namespace

struct SceneBuild::State {
    enum class Stage { Read, Roots, Fields, Checks, Done, Over };
    State(Content& c, World& w, std::string n, std::vector<std::string>* p)
        : content(c), world(w), name(std::move(n)), problems(p), builder(c, w) {}
    Content& content;
    World& world;
    std::string name;
    std::vector<std::string>* problems;
    Builder builder;
    Stage stage = Stage::Read;
    std::string file;
    json scene;
    std::shared_ptr<LoadContext> ctx;
    std::vector<ObjectId> roots;
    size_t nextRoot = 0;
    std::vector<size_t> rootWeights;  // descriptions of each root
    size_t descriptionsDone = 0, descriptionsTotal = 1;
    size_t nextJob = 0, nextCheck = 0;

    void read();
    void buildRoots(size_t budget);
    void readFields(size_t budget);
    void runChecks();
    void discard() {
        world.building = false;
        builder.discard();
        stage = Stage::Over;
    }
};

void SceneBuild::State::read() {
    if (!safeName(name))
        throw ContentError("\"" + name.substr(0, limits::kMaxNameBytes) + "\" is not a scene name");
    file = content.dir() + "/scenes/" + name + ".json";
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) throw ContentError("no scene \"" + name + "\" (" + file + ")");
    json j = readContentJson(file, limits::kMaxSceneFileBytes, "a scene file");
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw ContentError(file + ": expected {\"objects\": [...]}" +
                           (j.is_object() ? j.contains("objects") ? std::string(", found \"objects\": ") +
                                                                        j["objects"].type_name()
                                                                  : std::string()
                                          : std::string(", found ") + j.type_name()));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "gravity")
            throw ContentError(file + ": unknown key \"" + it.key().substr(0, limits::kMaxNameBytes) + "\"");
    Vec3 gravity = world.gravity;
    if (j.contains("gravity")) {
        try {
            FieldCodec<Vec3>::read(j["gravity"], gravity, nullptr);
        } catch (const std::exception& e) {
            throw ContentError(file + ": \"gravity\": " + e.what());
        }
    }
    world.sceneName = name;
    world.sceneFile = file;
    world.buildIndex = content.buildIndexOf(name);
    world.buildSceneCount = int(content.buildScenes().size());
    world.gravity = gravity;
    scene = std::move(j);
    ctx = std::make_shared<LoadContext>(content, world, ObjectId{});
    descriptionsTotal = 0;
    for (const auto& o : scene["objects"]) {
        rootWeights.push_back(descriptionCount(o));
        descriptionsTotal += rootWeights.back();
    }
    descriptionsTotal = std::max<size_t>(descriptionsTotal, 1);
    world.building = true;
    stage = Stage::Roots;
}

void SceneBuild::State::buildRoots(size_t budget) {
    const json& objects = scene["objects"];
    size_t planned = 0;
    // Whole roots: at least one a slice, then as many more as the budget holds.
    while (nextRoot < objects.size() && (planned == 0 || planned + rootWeights[nextRoot] <= budget)) {
        const json& desc = objects[nextRoot];
        roots.push_back(builder.build(desc, nullptr, file, ctx, childName(desc, "objects", nextRoot))->id());
        planned += rootWeights[nextRoot];
        descriptionsDone += rootWeights[nextRoot];
        ++nextRoot;
    }
    if (nextRoot == objects.size()) {
        // Every field job is known now; the descriptions are not needed past them.
        stage = Stage::Fields;
        builder.prepareChecks();
    }
}

void SceneBuild::State::readFields(size_t budget) {
    budget = std::max<size_t>(budget, 1);  // a slice always gets somewhere
    size_t n = builder.jobCount(), units = 0;
    for (; nextJob < n && units < budget; ++units) builder.applyJob(nextJob++);
    // The checks across fields see every field in, so they wait for the last job.
    if (nextJob == n) {
        for (; nextCheck < n && units < budget; ++units) builder.checkJob(nextCheck++, problems);
    }
    if (nextJob == n && nextCheck == n) {
        builder.clearJobs();
        stage = Stage::Checks;
    }
}

void SceneBuild::State::runChecks() {
    // The whole scene's rules, once everything is in and before any hook runs.
    std::vector<std::string> found = SceneChecks::run(world);
    for (auto& f : found) f = file + ": " + f;
    if (problems)
        problems->insert(problems->end(), found.begin(), found.end());
    else if (!found.empty())
        throw ContentError(found.front());
    scene = json();
    stage = Stage::Done;
}

SceneBuild::SceneBuild(Content& content, World& world, std::string name, std::vector<std::string>* problems)
    : s_(std::make_unique<State>(content, world, std::move(name), problems)) {}

SceneBuild::~SceneBuild() {
    if (s_->stage != State::Stage::Over) s_->discard();
}

bool SceneBuild::done() const { return s_->stage == State::Stage::Done; }

World& SceneBuild::world() { return s_->world; }

float SceneBuild::progress() const {
    State& s = *s_;
    switch (s.stage) {
        case State::Stage::Read:
            return 0;
        case State::Stage::Roots:
            return kReadEnds +
                   (kRootsEnd - kReadEnds) * float(s.descriptionsDone) / float(s.descriptionsTotal);
        case State::Stage::Fields: {
            size_t n = std::max<size_t>(s.builder.jobCount(), 1);
            return kRootsEnd + (kFieldsEnd - kRootsEnd) * float(s.nextJob + s.nextCheck) / float(2 * n);
        }
        case State::Stage::Checks:
            return kFieldsEnd;
        case State::Stage::Done:
        case State::Stage::Over:
            return 1;
    }
    return 1;
}

bool SceneBuild::step(const BuildSlice& slice) {
    State& s = *s_;
    if (s.stage == State::Stage::Done) return true;
    if (s.stage == State::Stage::Over) throw ContentError("the scene build of \"" + s.name + "\" is over");
    // The building world is current for the slice (components look their world up as they are made);
    // the one that was current gets it back, so it can go on running between slices.
    struct Restore {
        World* before;
        ~Restore() {
            if (before) before->makeCurrent();
        }
    } restore{World::current()};
    s.world.makeCurrent();
    bool named = s.stage != State::Stage::Read;
    try {
        switch (s.stage) {
            case State::Stage::Read:
                s.read();
                break;
            case State::Stage::Roots:
                s.buildRoots(slice.objects);
                break;
            case State::Stage::Fields:
                s.readFields(slice.fieldJobs);
                break;
            case State::Stage::Checks:
                s.runChecks();
                break;
            default:
                break;
        }
    } catch (const ContentError& e) {
        s.discard();
        // Found inside a template: the message names the template's place, and this names the scene.
        if (named && std::string_view(e.what()).substr(0, s.file.size()) != s.file)
            throw ContentError(s.file + ": " + e.what());
        throw;
    } catch (...) {
        s.discard();
        throw;
    }
    return s.stage == State::Stage::Done;
}

void SceneBuild::activate() {
    State& s = *s_;
    if (s.stage != State::Stage::Done)
        throw ProgrammingError("a scene build is activated once, when done (step() returned true)");
    s.stage = State::Stage::Over;
    s.world.building = false;
    s.world.makeCurrent();
    for (ObjectId r : s.roots)
        if (Object* o = s.world.get(r)) s.world.activateLoaded(o);
}

Object* Content::instantiate(World& world, const Prefab& prefab, Object* parent, const Vec3* position,
                             const Quat* rotation) {
    if (!prefab) throw ContentError("instantiating an empty template reference");
    Builder b(*this, world);
    bool wasBuilding = world.building;
    world.building = true;
    Object* o = nullptr;
    try {
        o = b.buildTemplate(prefab, parent);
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
    // The half-built world goes first, its build before it: nothing of it ever ran.
    build_.reset();
    next_.reset();
    world_.reset();
    auto& live = liveSceneManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (SceneManager* m : live)
        if (m->previous_ == this) m->previous_ = previous_;
    if (g_sceneManager == this) g_sceneManager = previous_;
}
SceneManager* SceneManager::instance() { return g_sceneManager; }

SceneManager::Carried SceneManager::carryOver() {
    Carried c;
    if (world_) {
        c.width = world_->screenWidth();
        c.height = world_->screenHeight();
        c.timeScale = world_->timeScale();  // the time scale is global: it outlives the scene
        seed_ = world_->random().next() | 1;
    }
    return c;
}

std::unique_ptr<World> SceneManager::makeWorld(const Carried& c) {
    auto nw = std::make_unique<World>();
    nw->setScreenSize(c.width, c.height);
    nw->random().setSeed(seed_);
    nw->setTimeScale(c.timeScale);
    if (onNewWorld) onNewWorld(*nw);
    return nw;
}

void SceneManager::loadScene(const std::string& name) {
    if (pending_) {
        build_.reset();
        next_.reset();
        pending_->error = "scene \"" + name + "\" was loaded in its place";
        pending_->isDone = true;
        pending_.reset();
    }
    if (world_ && onWorldEnd) onWorldEnd(*world_);
    // What carries over is taken first, then the old world goes before the new one is made.
    Carried c = carryOver();
    world_.reset();
    world_ = makeWorld(c);
    content_.loadScene(*world_, name);
    if (onSceneStarted) onSceneStarted(*world_);
}

void SceneManager::loadScene(int buildIndex) {
    const auto& b = content_.buildScenes();
    if (buildIndex < 0 || buildIndex >= int(b.size()))
        throw ContentError("build index " + std::to_string(buildIndex) + " is not in the build's scene list");
    loadScene(b[size_t(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    // A second exit touched during the load: the first change goes on.
    if (pending_) return pending_;
    pending_ = std::make_shared<AsyncOperation>();
    pending_->buildIndex = buildIndex;
    return pending_;
}

int SceneManager::sceneCountInBuildSettings() { return int(content_.buildScenes().size()); }

void SceneManager::startChange() {
    const auto& b = content_.buildScenes();
    int index = pending_->buildIndex;
    if (index < 0 || index >= int(b.size()))
        throw ContentError("build index " + std::to_string(index) + " is not in the build's scene list");
    World* before = World::current();
    next_ = makeWorld(carryOver());
    // A new world makes itself current; the running one stays so until the swap.
    if (before) before->makeCurrent();
    build_ = std::make_unique<SceneBuild>(content_, *next_, b[size_t(index)]);
}

void SceneManager::failChange(const std::string& error) {
    auto op = std::move(pending_);
    build_.reset();
    next_.reset();
    op->error = error;
    op->isDone = true;
    Debug::Log("Scene change failed: " + error);
}

void SceneManager::swapInNext() {
    if (world_) {
        // Global, and perhaps set while the new scene was loading (a pause): it carries over as it is now.
        next_->setTimeScale(world_->timeScale());
        // The new scene's first frame runs at once: it sees the thumb as it is now.
        next_->input().setJoystick(world_->input().horizontal(), world_->input().vertical());
        if (onWorldEnd) onWorldEnd(*world_);
    }
    // Its destroy hooks run while it is still current (flying money is credited in them).
    world_.reset();
    world_ = std::move(next_);
    auto build = std::move(build_);
    auto op = std::move(pending_);
    build->activate();
    op->progress = 1;
    op->isDone = true;
    if (onSceneStarted) onSceneStarted(*world_);
}

void SceneManager::frame(float dt) {
    // A finished build takes over before the frame runs: the new scene's first frame, the one drawn after
    // it, is one its start hooks ran in (an overlay that hides itself as it starts is never seen).
    if (pending_ && build_ && build_->done()) swapInNext();
    if (world_) world_->step(dt);
    if (!pending_) return;
    try {
        if (!build_) startChange();
        build_->step(slice);
        // The swap is still to come: the bar stays short of full until the new scene is in.
        pending_->progress = std::max(pending_->progress, 0.95f * build_->progress());
    } catch (const ContentError& e) {
        failChange(e.what());
    } catch (const std::exception& e) {
        failChange(e.what());
        throw;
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
