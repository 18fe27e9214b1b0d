/*
 * Turns JSON object descriptions into objects of a world in two passes. The first, build(), makes
 * the tree of objects and components and queues a job per component description; the second,
 * applyJob(), reads the fields, so a field is read only when the whole tree stands. Templates go
 * back into build() through buildTemplate(), each instance with a context of its own. While plan_
 * is set the same walk also records steps, from which replay() makes another instance without
 * walking the descriptions. prepareChecks() must follow the last build() and precede checkJob(),
 * and discard() takes back what a failed load made.
 */
#include "engine/SceneReader.h"

#include <algorithm>
#include <string_view>

#include "engine/Limits.h"

namespace eng {
namespace {

// The keys build() accepts. It refuses others, so a misspelt key is an error instead of a setting
// silently dropped.
bool isObjectKey(const std::string& key) {
    static constexpr std::string_view kObjectKeys[] = {"name",     "tag",      "layer", "active",
                                                       "position", "rotation", "scale", "components",
                                                       "children", "template"};
    return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) != std::end(kObjectKeys);
}

// The file comes first because SceneBuild::step() compares the start of a message with the scene's
// file, and puts that file in front when they differ.
std::string where(const std::string& file, const std::string& objectPath) {
    return file + ": object \"" + objectPath + "\"";
}

}  // namespace

namespace contentload {

using Step = TemplatePlan::Step;

// Empty when the description has a usable name, which then serves as the display name. A nameless
// third child gives "children[2]"; a name that is empty, too long or not a text gives the same, so
// the message can still point at it.
std::string childName(const json& desc, const char* list, size_t index) {
    if (desc.is_object() && desc.contains("name") && desc["name"].is_string() &&
        !desc["name"].get_ref<const std::string&>().empty() &&
        desc["name"].get_ref<const std::string&>().size() <= limits::kMaxNameBytes)
        return "";
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// Works depth first: the object, its components, then its children, so a parent's jobs are queued
// before its children's. The returned object has no component fields read yet. A throw leaves the
// objects made so far in created_, for discard() to remove. displayPath is used in messages only.
Object* Builder::build(const json& desc, Object* parent, const std::string& file,
                       std::shared_ptr<LoadContext> ctx, const std::string& displayPath) {
    // Messages name the object by its place: the path is put together only for one.
    auto parentPath = [&] { return parent ? parent->path() + "/" : std::string(); };
    if (!desc.is_object())
        throw ContentError(where(file, parentPath() + displayPath) +
                           ": expected an object description, found " + desc.type_name());
    std::string name;
    if (auto n = desc.find("name"); n != desc.end()) {
        if (!n->is_string())
            throw ContentError(where(file, parentPath() + displayPath) + ": \"name\" must be a text, found " +
                               n->type_name());
        name = n->get_ref<const std::string&>();
        if (name.size() > limits::kMaxNameBytes)
            throw ContentError(where(file, parentPath() + name.substr(0, 40) + "...") +
                               ": \"name\": " + std::to_string(name.size()) + " bytes (at most " +
                               std::to_string(limits::kMaxNameBytes) + ")");
    }
    // For errors raised before the object exists, when there is no o->path() to ask. The last
    // fallback, "Object", is also the name a nameless object is created with.
    auto place = [&] {
        return parentPath() + (!displayPath.empty() ? displayPath : !name.empty() ? name : "Object");
    };
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!isObjectKey(it.key()))
            throw ContentError(where(file, place()) + ": unknown key \"" + it.key() + "\"");
    // Counts ancestors, so a root object is at level 0 and an object exactly at the limit is still
    // accepted.
    int level = 0;
    for (Object* a = parent; a; a = a->parent()) ++level;
    if (level > limits::kMaxObjectDepth)
        throw ContentError(where(file, place()) + ": objects nest " + std::to_string(level) +
                           " levels deep (at most " + std::to_string(limits::kMaxObjectDepth) +
                           " levels of children)");
    // The depth is kept relative to the recorded template's root: with the root at level 3 and a
    // leaf at level 5 it becomes 2, which replay() adds to the level of its own parent.
    if (plan_) plan_->depth = std::max(plan_->depth, level - rootLevel_);

    Object* o = nullptr;
    const auto templ = desc.find("template");
    if (templ != desc.end()) {
        if (!templ->is_string())
            throw ContentError(where(file, place()) + ": \"template\" must be a template name, found " +
                               templ->type_name());
        const std::string& t = templ->get_ref<const std::string&>();
        Prefab p;
        try {
            p = content_.loadTemplate(t);
        } catch (const ContentError& e) {
            // The template's own error is wrapped in the place that asked for it, so the message
            // shows both.
            throw ContentError(where(file, place()) + ": " + e.what());
        }
        o = buildTemplate(p, parent, file, place());
        // An instance without a name keeps the one from the template. The recorded Create step
        // holds the template's name, so the new one needs a step of its own.
        if (!name.empty()) {
            o->name = name;
            if (plan_) plan_->steps.push_back({.kind = Step::Kind::Rename, .node = nodeOf(o), .text = name});
        }
    } else {
        o = create(name.empty() ? "Object" : name, parent, file, place());
    }
    // For a template instance this is the node of the template's root, so the steps recorded below
    // land after the template's own and override them in a replay too.
    const int node = plan_ ? nodeOf(o) : -1;
    auto record = [&](Step st) {
        st.node = node;
        if (plan_) plan_->steps.push_back(std::move(st));
    };
    // Each lookup below sets this as it searches, so the catch at the end can name the key whose
    // value was bad.
    const char* key = "";
    // Only keys that are present change anything. On a template instance the others keep what the
    // template set.
    try {
        json::const_iterator f;
        if ((f = desc.find(key = "tag")) != desc.end()) {
            FieldCodec<std::string>::read(*f, o->tag, nullptr);
            if (o->tag.size() > limits::kMaxNameBytes)
                throw std::runtime_error(std::to_string(o->tag.size()) + " bytes (at most " +
                                         std::to_string(limits::kMaxNameBytes) + ")");
            record({.kind = Step::Kind::Tag, .text = o->tag});
        }
        if ((f = desc.find(key = "layer")) != desc.end()) {
            FieldCodec<int>::read(*f, o->layer, nullptr);
            if (o->layer < 0 || o->layer > 31) throw std::runtime_error("layers are numbers from 0 to 31");
            record({.kind = Step::Kind::Layer, .number = o->layer});
        }
        if ((f = desc.find(key = "position")) != desc.end()) {
            Vec3 p = o->localPosition();
            FieldCodec<Vec3>::read(*f, p, nullptr);
            o->setLocalPosition(p);
            record({.kind = Step::Kind::Position, .v = p});
        }
        if ((f = desc.find(key = "rotation")) != desc.end()) {
            Quat q = o->localRotation();
            FieldCodec<Quat>::read(*f, q, nullptr);
            o->setLocalRotation(q);
            record({.kind = Step::Kind::Rotation, .q = q});
        }
        if ((f = desc.find(key = "scale")) != desc.end()) {
            Vec3 sc = o->localScale();
            // The scale may also be a plain number, made into a vector here; other values go to
            // the codec.
            if (f->is_number())
                sc = Vec3(float(readContentNumber(*f)));
            else
                FieldCodec<Vec3>::read(*f, sc, nullptr);
            o->setLocalScale(sc);
            record({.kind = Step::Kind::Scale, .v = sc});
        }
        if ((f = desc.find(key = "active")) != desc.end()) {
            bool a = true;
            FieldCodec<bool>::read(*f, a, nullptr);
            o->setActiveFlagForBuild(a);
            record({.kind = Step::Kind::Active, .number = a ? 1 : 0});
        }
    } catch (const ContentError&) {
        // Already worded for the user, so it passes unchanged; other exceptions get the object and
        // key added below.
        throw;
    } catch (const std::exception& e) {
        throw ContentError(where(file, o->path()) + ": \"" + key + "\": " + e.what());
    }

    if (auto cf = desc.find("components"); cf != desc.end()) {
        const json& comps = *cf;
        if (!comps.is_array())
            throw ContentError(where(file, o->path()) + ": \"components\" must be a list, found " +
                               comps.type_name());
        for (size_t i = 0; i < comps.size(); ++i) {
            const json& cj = comps[i];
            const auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
            if (!cj.is_object() || typeIt == cj.end() || !typeIt->is_string())
                throw ContentError(where(file, o->path()) + ": components[" + std::to_string(i) +
                                   "]: each component is {\"type\": NAME, fields...}, found " +
                                   (cj.is_object() ? typeIt != cj.end()
                                                         ? std::string("\"type\": ") + typeIt->type_name()
                                                         : std::string("no \"type\"")
                                                   : std::string(cj.type_name())));
            const std::string& type = typeIt->get_ref<const std::string&>();
            // Stays null when the component has to be added. The search does not stop at a match,
            // so among several of one type the last is patched.
            Component* c = nullptr;
            // On a template instance, a component the template already has is patched, not added again.
            if (templ != desc.end())
                for (auto& existing : o->components())
                    if (type == existing->typeName()) c = existing.get();
            // Counts only when a component would be added: patching one on a full object is
            // allowed.
            if (!c && o->components().size() >= limits::kMaxComponentsPerObject)
                throw ContentError(where(file, o->path()) + ": more than " +
                                   std::to_string(limits::kMaxComponentsPerObject) +
                                   " components on one object (at most " +
                                   std::to_string(limits::kMaxComponentsPerObject) + ")");
            if (!c && !ComponentRegistry::has(type))
                throw ContentError(where(file, o->path()) + ": unknown component \"" +
                                   type.substr(0, limits::kMaxNameBytes) + "\"");
            if (!c) {
                c = o->addComponentByName(type);
                record({.kind = Step::Kind::AddComponent, .text = type});
            }
            // The job points into the JSON, so the description must outlive it. A patch is queued
            // after the template's own job for that component, so its fields are read later and
            // win.
            jobs_.push_back({c, &cj, ctx, file, o->id()});
            if (plan_) {
                // The component's position in the object's list stands in for its pointer, which
                // means nothing in another instance. The loop has no end test: it relies on c
                // being in that list.
                int slot = 0;
                while (o->components()[size_t(slot)].get() != c) ++slot;
                // A context made outside the recording has no number and is stored as -1, which
                // replay() turns into a null context.
                auto at = contexts_.find(ctx.get());
                // Taken before the step is pushed, so it is that step's index. prepareChecks()
                // uses it to mark the step, and relies on this list running parallel to jobs_.
                jobSteps_.push_back(plan_->steps.size());
                record({.kind = Step::Kind::Job,
                        .number = slot,
                        .ctx = at == contexts_.end() ? -1 : at->second,
                        .text = file,
                        .data = &cj});
                ++plan_->jobs;
            }
        }
    }
    if (auto ch = desc.find("children"); ch != desc.end()) {
        if (!ch->is_array())
            throw ContentError(where(file, o->path()) + ": \"children\" must be a list, found " +
                               ch->type_name());
        // Children share this description's file and context. On a template instance they join the
        // children the template already made.
        for (size_t i = 0; i < ch->size(); ++i)
            build((*ch)[i], o, file, ctx, childName((*ch)[i], "children", i));
    }
    return o;
}

Object* Builder::buildTemplate(const Prefab& p, Object* parent, const std::string& file,
                               const std::string& objPath) {
    // The chain of templates being built, outermost first: a template met again inside itself would
    // never end.
    auto chain = [&] {
        std::string c;
        for (auto& t : chain_) c += t + " -> ";
        return c;
    };
    // With A holding B and B holding A, the message ends in "A -> B -> A". An empty file means
    // there is no instance to blame, so the template's own file is named.
    if (std::find(chain_.begin(), chain_.end(), p.name) != chain_.end())
        throw ContentError((file.empty() ? p.file : where(file, objPath)) + ": template \"" + p.name +
                           "\" includes itself (" + chain() + p.name + ")");
    if (chain_.size() >= size_t(limits::kMaxTemplateNesting))
        throw ContentError((file.empty() ? p.file : where(file, objPath)) + ": templates nest more than " +
                           std::to_string(limits::kMaxTemplateNesting) + " deep (" + chain() + p.name +
                           "; at most " + std::to_string(limits::kMaxTemplateNesting) + ")");
    // Set by the outermost template only; nested ones are measured from the same root.
    if (plan_ && chain_.empty()) {
        rootLevel_ = 0;
        for (Object* a = parent; a; a = a->parent()) ++rootLevel_;
    }
    chain_.push_back(p.name);
    // The root's id is not known yet. The jobs queued during build() share this context, so
    // setRoot() below reaches them all before their fields are read.
    auto ctx = std::make_shared<LoadContext>(content_, world_, ObjectId{});
    if (plan_) {
        contexts_[ctx.get()] = plan_->contexts++;
        // Job steps hold bare pointers into this description, so the plan keeps it alive.
        plan_->keep.push_back(p.desc);
    }
    Object* o = build(*p.desc, parent, p.file, ctx, "");
    ctx->setRoot(o->id());
    if (plan_)
        plan_->steps.push_back(
            {.kind = Step::Kind::Context, .node = nodeOf(o), .number = contexts_[ctx.get()]});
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
    if (plan_) {
        // In a Create step the node is the parent, not the new object; -1 stands for the parent
        // that replay() is given.
        plan_->steps.push_back({.kind = Step::Kind::Create, .node = nodeOf(parent), .text = name});
        // Numbers follow the order of the Create steps, which is what lets replay() use them as
        // indexes.
        nodes_[o] = plan_->nodes++;
    }
    return o;
}

int Builder::nodeOf(const Object* o) const {
    auto it = o ? nodes_.find(o) : nodes_.end();
    return it == nodes_.end() ? -1 : it->second;
}

// Runs a recorded plan under another parent: all steps first, then all fields, then all checks.
// Returns null, with nothing made, when the tree would nest too deep there.
Object* Builder::replay(const TemplatePlan& plan, Object* parent) {
    int level = 0;
    for (Object* a = parent; a; a = a->parent()) ++level;
    if (level + plan.depth > limits::kMaxObjectDepth) return nullptr;
    std::vector<Object*> objects;
    objects.reserve(size_t(plan.nodes));
    std::vector<LoadContext> contexts;
    contexts.reserve(size_t(plan.contexts));
    for (int i = 0; i < plan.contexts; ++i) contexts.emplace_back(content_, world_, ObjectId{});
    std::vector<std::pair<Component*, const Step*>> jobs;
    jobs.reserve(size_t(plan.jobs));
    for (const Step& st : plan.steps) {
        Object* o = st.node >= 0 ? objects[size_t(st.node)] : nullptr;
        switch (st.kind) {
            case Step::Kind::Create: {
                Object* made = world_.createObject(st.text, st.node >= 0 ? o : parent);
                created_.push_back(made->id());
                objects.push_back(made);
                break;
            }
            case Step::Kind::Rename:
                o->name = st.text;
                break;
            case Step::Kind::Tag:
                o->tag = st.text;
                break;
            case Step::Kind::Layer:
                o->layer = st.number;
                break;
            case Step::Kind::Position:
                o->setLocalPosition(st.v);
                break;
            case Step::Kind::Rotation:
                o->setLocalRotation(st.q);
                break;
            case Step::Kind::Scale:
                o->setLocalScale(st.v);
                break;
            case Step::Kind::Active:
                o->setActiveFlagForBuild(st.number != 0);
                break;
            case Step::Kind::AddComponent:
                if (!o->addComponentByName(st.text))
                    throw ContentError("unknown component \"" + st.text + "\"");
                break;
            case Step::Kind::Context:
                contexts[size_t(st.number)].setRoot(o->id());
                break;
            case Step::Kind::Job:
                // Only collected here: fields wait until all objects exist and the contexts have
                // their roots.
                jobs.emplace_back(o->components()[size_t(st.number)].get(), &st);
                break;
        }
    }
    for (auto& [c, st] : jobs) {
        FieldIO io(*st->data, st->ctx >= 0 ? &contexts[size_t(st->ctx)] : nullptr, false);
        c->reflect(io);
    }
    // A loop of its own, so a check sees the fields of all components. The mark on the step limits
    // it to the last job of each component.
    for (auto& [c, st] : jobs) {
        if (!st->check) continue;
        std::vector<std::string> found;
        c->validate(found);
        if (!found.empty()) {
            Object* o = objects[size_t(st->node)];
            throw ContentError(where(st->text, o->path()) + ": component " + c->typeName() + ": " +
                               found.front());
        }
    }
    // The template's root is created before its children, so it comes first.
    return objects.empty() ? nullptr : objects.front();
}

// Both passes in one go, for a caller that does not slice the work as SceneBuild does.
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
    // The object's path only for a message: most jobs have none.
    auto objPath = [&] {
        Object* o = world_.get(job.object);
        return o ? o->path() : std::string("?");
    };
    try {
        FieldIO io(*job.data, job.ctx.get());
        job.component->reflect(io);
        auto unknown = io.unknownFields();
        if (!unknown.empty())
            throw ContentError(std::string("component ") + job.component->typeName() + ": unknown field \"" +
                               unknown.front() + "\"");
    } catch (const ContentError& e) {
        std::string msg = e.what();
        // The unknown field error above already starts this way; without the test the component
        // would be named twice.
        if (msg.rfind("component ", 0) != 0)
            msg = std::string("component ") + job.component->typeName() + ": " + msg;
        throw ContentError(where(job.file, objPath()) + ": " + msg);
    } catch (const std::exception& e) {
        throw ContentError(where(job.file, objPath()) + ": component " + job.component->typeName() + ": " +
                           e.what());
    }
}

void Builder::prepareChecks() {
    lastJob_.clear();
    // Later jobs overwrite earlier ones: a component with jobs 3 and 7, say from a template and
    // its instance's patch, ends at 7 and is checked once, with both read.
    for (size_t i = 0; i < jobs_.size(); ++i) lastJob_[jobs_[i].component] = i;
    if (plan_)
        for (size_t i = 0; i < jobs_.size() && i < jobSteps_.size(); ++i)
            plan_->steps[jobSteps_[i]].check = lastJob_[jobs_[i].component] == i;
}

void Builder::checkJob(size_t i, std::vector<std::string>* problems) {
    const FieldJob& job = jobs_[i];
    // Needs prepareChecks() to have run since the last build(); earlier jobs of a component do
    // nothing here.
    if (lastJob_[job.component] != i) return;
    std::vector<std::string> found;
    job.component->validate(found);
    if (found.empty()) return;
    Object* o = world_.get(job.object);
    std::string at = where(job.file, o ? o->path() : "?") + ": component " + job.component->typeName() + ": ";
    // Without a list the first problem ends the load; with one, all are gathered and the load goes
    // on.
    if (!problems) throw ContentError(at + found.front());
    for (auto& f : found) problems->push_back(at + f);
}

void Builder::discard() {
    // Kept as ids rather than pointers, so an object that is already gone is skipped.
    for (auto id : created_)
        if (Object* o = world_.get(id)) world_.Destroy(o);
    created_.clear();
    jobs_.clear();
}

}  // namespace contentload
}  // namespace eng
