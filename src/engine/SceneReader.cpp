#include "engine/SceneReader.h"

#include <algorithm>
#include <set>

#include "engine/Limits.h"

namespace eng {
namespace {

const std::set<std::string> kObjectKeys{"name",     "tag",   "layer",      "active",   "position",
                                        "rotation", "scale", "components", "children", "template"};

std::string where(const std::string& file, const std::string& objectPath) {
    return file + ": object \"" + objectPath + "\"";
}

}  // namespace

namespace contentload {

std::string childName(const json& desc, const char* list, size_t index) {
    if (desc.is_object() && desc.contains("name") && desc["name"].is_string() &&
        !desc["name"].get_ref<const std::string&>().empty() &&
        desc["name"].get_ref<const std::string&>().size() <= limits::kMaxNameBytes)
        return "";
    return std::string(list) + "[" + std::to_string(index) + "]";
}

Object* Builder::build(const json& desc, Object* parent, const std::string& file,
                       std::shared_ptr<LoadContext> ctx, const std::string& displayPath) {
    std::string parentPath = parent ? parent->path() + "/" : "";
    if (!desc.is_object())
        throw ContentError(where(file, parentPath + displayPath) +
                           ": expected an object description, found " + desc.type_name());
    std::string name;
    if (desc.contains("name")) {
        if (!desc["name"].is_string())
            throw ContentError(where(file, parentPath + displayPath) + ": \"name\" must be a text, found " +
                               desc["name"].type_name());
        name = desc["name"].get<std::string>();
        if (name.size() > limits::kMaxNameBytes)
            throw ContentError(where(file, parentPath + name.substr(0, 40) + "...") +
                               ": \"name\": " + std::to_string(name.size()) + " bytes (at most " +
                               std::to_string(limits::kMaxNameBytes) + ")");
    }
    std::string objPath = parentPath + (!displayPath.empty() ? displayPath : !name.empty() ? name : "Object");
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
            if (o->layer < 0 || o->layer > 31) throw std::runtime_error("layers are numbers from 0 to 31");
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
                                   (cj.is_object() ? cj.contains("type")
                                                         ? std::string("\"type\": ") + cj["type"].type_name()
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
        for (size_t i = 0; i < ch.size(); ++i) build(ch[i], o, file, ctx, childName(ch[i], "children", i));
    }
    return o;
}

Object* Builder::buildTemplate(const Prefab& p, Object* parent, const std::string& file,
                               const std::string& objPath) {
    // The chain of templates being built, outermost first: a template met again inside itself would
    // never end.
    std::string chain;
    for (auto& t : chain_) chain += t + " -> ";
    if (std::find(chain_.begin(), chain_.end(), p.name) != chain_.end())
        throw ContentError((file.empty() ? p.file : where(file, objPath)) + ": template \"" + p.name +
                           "\" includes itself (" + chain + p.name + ")");
    if (chain_.size() >= size_t(limits::kMaxTemplateNesting))
        throw ContentError((file.empty() ? p.file : where(file, objPath)) + ": templates nest more than " +
                           std::to_string(limits::kMaxTemplateNesting) + " deep (" + chain + p.name +
                           "; at most " + std::to_string(limits::kMaxTemplateNesting) + ")");
    chain_.push_back(p.name);
    auto ctx = std::make_shared<LoadContext>(content_, world_, ObjectId{});
    Object* o = build(*p.desc, parent, p.file, ctx, "");
    ctx->setRoot(o->id());
    chain_.pop_back();
    return o;
}

Object* Builder::create(const std::string& name, Object* parent, const std::string& file,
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

void Builder::applyFields(bool validate, std::vector<std::string>* problems) {
    for (size_t i = 0; i < jobs_.size(); ++i) applyJob(i);
    if (validate) {
        prepareChecks();
        for (size_t i = 0; i < jobs_.size(); ++i) checkJob(i, problems);
    }
    jobs_.clear();
}

void Builder::applyJob(size_t i) {
    FieldJob& job = jobs_[i];
    Object* o = world_.get(job.object);
    std::string objPath = o ? o->path() : "?";
    try {
        FieldIO io(FieldIO::Mode::Read, job.data, job.ctx.get());
        job.component->reflect(io);
        auto unknown = io.unknownFields();
        if (!unknown.empty())
            throw ContentError(std::string("component ") + job.component->typeName() + ": unknown field \"" +
                               unknown.front() + "\"");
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

void Builder::prepareChecks() {
    lastJob_.clear();
    for (size_t i = 0; i < jobs_.size(); ++i) lastJob_[jobs_[i].component] = i;
}

void Builder::checkJob(size_t i, std::vector<std::string>* problems) {
    const FieldJob& job = jobs_[i];
    if (lastJob_[job.component] != i) return;
    std::vector<std::string> found;
    job.component->validate(found);
    if (found.empty()) return;
    Object* o = world_.get(job.object);
    std::string at = where(job.file, o ? o->path() : "?") + ": component " + job.component->typeName() + ": ";
    if (!problems) throw ContentError(at + found.front());
    for (auto& f : found) problems->push_back(at + f);
}

void Builder::discard() {
    for (auto id : created_)
        if (Object* o = world_.get(id)) world_.Destroy(o);
    created_.clear();
    jobs_.clear();
}

}  // namespace contentload
}  // namespace eng
