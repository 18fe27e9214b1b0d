#include "engine/SceneBuild.h"

#include <algorithm>
#include <string_view>

#include "engine/Content.h"
#include "engine/Limits.h"
#include "engine/SceneCheck.h"
#include "engine/SceneReader.h"
#include "engine/World.h"

namespace eng {

using contentload::Builder;
using contentload::childName;
using contentload::LoadContext;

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
    std::shared_ptr<const json> scene;  // shared with the content's copy of the file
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
    std::shared_ptr<const json> read = content.readScene(name, file);
    const json& j = *read;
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
            FieldCodec<Vec3>::read(j.at("gravity"), gravity, nullptr);
        } catch (const std::exception& e) {
            throw ContentError(file + ": \"gravity\": " + e.what());
        }
    }
    world.sceneName = name;
    world.sceneFile = file;
    world.buildIndex = content.buildIndexOf(name);
    world.buildSceneCount = int(content.buildScenes().size());
    world.gravity = gravity;
    scene = std::move(read);
    ctx = std::make_shared<LoadContext>(content, world, ObjectId{});
    descriptionsTotal = 0;
    for (const auto& o : scene->at("objects")) {
        rootWeights.push_back(descriptionCount(o));
        descriptionsTotal += rootWeights.back();
    }
    descriptionsTotal = std::max<size_t>(descriptionsTotal, 1);
    world.building = true;
    stage = Stage::Roots;
}

void SceneBuild::State::buildRoots(size_t budget) {
    const json& objects = scene->at("objects");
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
    scene.reset();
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

}  // namespace eng
