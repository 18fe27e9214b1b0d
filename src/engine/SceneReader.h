#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Content.h"
#include "engine/Prefab.h"
#include "engine/Reflect.h"
#include "engine/World.h"

namespace eng {

// The reader of object descriptions: a scene's roots, a template and its instances become objects, their
// components and their fields, each checked as it is read; messages name file, object and field. Used by
// the content folder (templates, the folder check) and the staged scene build, not by the game.
// Named, not anonymous: a scene build holds them across frames.
namespace contentload {

// How messages name an object description before its object exists: its name, or its place in the list.
std::string childName(const json& desc, const char* list, size_t index);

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
    // The component's description, inside the scene or template being read: both outlive the jobs.
    const json* data;
    std::shared_ptr<LoadContext> ctx;
    std::string file;
    ObjectId object;
};

// What building a template did, step by step, so that its next instances repeat it without reading its
// description again: the objects in creation order, what was set on each, the components added and the
// field jobs in order. Recorded by the first instance, which was read and checked in full; the same
// description builds the same objects every time, so the steps give the same instance.
struct TemplatePlan {
    struct Step {
        enum class Kind : std::uint8_t {
            Create,        // an object named `text`, child of `node` (-1: the instance's parent)
            Rename,        // `node` named `text`
            Tag,           // `node` tagged `text`
            Layer,         // `node` on layer `number`
            Position,      // `node`'s local position `v`
            Rotation,      // `node`'s local rotation `q`
            Scale,         // `node`'s local scale `v`
            Active,        // `node`'s own active flag, `number` (0 or 1)
            AddComponent,  // a component of type `text` on `node`
            Context,       // a template's paths context, number `number`, rooted at `node` once built
            Job,           // the fields `data` read into `node`'s component number `number`, in context `ctx`
        };
        Kind kind = Kind::Create;
        int node = -1;
        int number = 0;
        int ctx = 0;
        bool check = false;  // Job: the component's last, after which its fields are checked
        Vec3 v{0, 0, 0};
        Quat q{1, 0, 0, 0};
        std::string text{};
        const json* data = nullptr;
    };
    std::vector<Step> steps;
    // The descriptions the jobs read from.
    std::vector<std::shared_ptr<const json>> keep;
    int nodes = 0, contexts = 0, jobs = 0;
    // How many levels of children the deepest object has below the instance's root.
    int depth = 0;
};

class Builder {
public:
    Builder(Content& content, World& world) : content_(content), world_(world) {}

    Object* build(const json& desc, Object* parent, const std::string& file, std::shared_ptr<LoadContext> ctx,
                  const std::string& displayPath);
    // `file` and `objPath` name the place that asked for the template, for the messages about nesting.
    Object* buildTemplate(const Prefab& p, Object* parent, const std::string& file = "",
                          const std::string& objPath = "");
    Object* create(const std::string& name, Object* parent, const std::string& file,
                   const std::string& objPath);

    // `validate` off for a template checked on its own: scenes may complete it by patching its components.
    // With `problems`, every component's problems are added there; without, the first one throws.
    void applyFields(bool validate = true, std::vector<std::string>* problems = nullptr);

    size_t jobCount() const { return jobs_.size(); }
    size_t createdCount() const { return created_.size(); }
    void clearJobs() { jobs_.clear(); }

    void applyJob(size_t i);
    // Checks across fields (a per-level table shorter than its price table) once every field is in.
    // A component patched by a scene is reported in the file that gave its last values.
    void prepareChecks();
    void checkJob(size_t i, std::vector<std::string>* problems);

    // After a failed build: the half-built objects go again, without hooks (none ran for them).
    void discard();

    // While set, building records its steps there (one template instance, built with buildTemplate).
    void record(TemplatePlan* plan) { plan_ = plan; }
    // The instance's objects as the plan built them, fields read and checked; its root, or null where
    // it cannot be used here (too deep under `parent`), in which case nothing was built.
    Object* replay(const TemplatePlan& plan, Object* parent);

private:
    int nodeOf(const Object* o) const;
    Content& content_;
    World& world_;
    std::vector<FieldJob> jobs_;
    std::unordered_map<const Component*, size_t> lastJob_;
    std::vector<ObjectId> created_;
    std::vector<std::string> chain_;
    TemplatePlan* plan_ = nullptr;
    std::unordered_map<const Object*, int> nodes_;          // while recording
    std::unordered_map<const LoadContext*, int> contexts_;  // while recording
    std::vector<size_t> jobSteps_;                          // while recording: each job's step
    int rootLevel_ = 0;                                     // while recording
};

}  // namespace contentload
}  // namespace eng
