/*
 * Gathers scene rules that source files add during static initialisation and runs them as five
 * engine checks, one per pass. addSceneRule files a rule in its pass's list by rank; when a check
 * runs, runPass walks that list and each rule appends its findings to the shared problems vector.
 * The registry rule draws on two more lists, the registry's members and the names of types that
 * read it. All of this state sits in function-local statics, so a caller in another file finds it
 * built however early it runs.
 */
#include "game/core/SceneRules.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/SceneCheck.h"
#include "engine/World.h"
#include "game/core/CommonFunctions.h"
#include "game/core/GameData.h"
#include "game/core/SceneData.h"
#include "game/core/SceneReferences.h"

namespace mc {

namespace {
std::set<std::string>& readers() {
    static std::set<std::string> r;
    return r;
}

struct RankedRule {
    int rank;
    eng::SceneChecks::Check rule;
};
// Taken from the last enumerator: BotPoints is 4, so there are 5 lists. A pass added after
// BotPoints must be named here instead, or rulesOf would index past the array.
constexpr size_t kScenePasses = size_t(ScenePass::BotPoints) + 1;
std::vector<RankedRule>& rulesOf(ScenePass pass) {
    static std::vector<RankedRule> passes[kScenePasses];
    return passes[size_t(pass)];
}

// The name is kept as a pointer, not copied, so the string behind it must last as long as the
// program.
struct RegistryMember {
    const char* name;
    size_t (*count)(const eng::World&);
    void (*atMostOne)(const eng::World&, std::vector<std::string>&);
};
template <class T>
RegistryMember memberOf() {
    return {T::kTypeName, [](const eng::World& w) { return census<T>(w).second; },
            [](const eng::World& w, std::vector<std::string>& p) { atMostOne<T>(w, p); }};
}
// Core's four members are in the initialiser, so they precede whatever addRegistryMember appends,
// whichever file starts first.
std::vector<RegistryMember>& registryMembers() {
    static std::vector<RegistryMember> m{memberOf<SceneData>(), memberOf<SceneReferences>(),
                                         memberOf<CommonFunctions>(), memberOf<GameData>()};
    return m;
}

StationLevels& stationLevelsAnswer() {
    static StationLevels answer = nullptr;
    return answer;
}

// "A, B and C".
std::string listedNames(const std::vector<RegistryMember>& members) {
    std::string out;
    // The first name gets no separator, even when it is also the last; with two names the second
    // gets " and " and no comma appears.
    for (size_t i = 0; i < members.size(); ++i)
        out += (i == 0 ? "" : i + 1 == members.size() ? " and " : ", ") + std::string(members[i].name);
    return out;
}

// The scene registry, members added by other systems included (the restaurant upgrade station, whose
// SceneIndex picks the scene's upgrade slots for the registry's start hook).
void registryRule(const eng::World& w, std::vector<std::string>& problems) {
    const std::vector<RegistryMember>& members = registryMembers();
    std::vector<size_t> counts;
    // counts runs parallel to members: the same index is used in both below.
    for (const RegistryMember& m : members) counts.push_back(m.count(w));
    // Why the scene needs it: the first member or reader of the registry in the scene.
    std::string because;
    for (const eng::Object* o : w.allObjects()) {
        for (auto& c : o->components()) {
            bool member = false;
            for (const RegistryMember& m : members) member = member || std::string(c->typeName()) == m.name;
            if (member || readsSceneRegistryByName(c->typeName())) {
                because = std::string(c->typeName()) + " on " + quotedPath(o);
                break;
            }
        }
        // The break above leaves only the component loop; this one ends the walk over objects.
        if (!because.empty()) break;
    }
    // A scene with neither a member nor a reader is exempt from the whole rule.
    if (because.empty()) return;
    std::string missing;
    for (size_t i = 0; i < members.size(); ++i)
        if (counts[i] == 0) missing += (missing.empty() ? "" : ", ") + std::string(members[i].name);
    if (!missing.empty())
        problems.push_back("the scene has no " + missing + ": a scene with game components (" + because +
                           ") needs the whole scene registry (" + listedNames(members) + ")");
    for (const RegistryMember& m : members) m.atMostOne(w, problems);
}

// One engine check per pass, added in pass order from this one file.
void runPass(ScenePass pass, const eng::World& w, std::vector<std::string>& problems) {
    for (const RankedRule& r : rulesOf(pass)) r.rule(w, problems);
}
}  // namespace

void readsSceneRegistry(const char* typeName) { readers().insert(typeName); }
bool readsSceneRegistryByName(const char* typeName) { return readers().count(typeName) != 0; }

void addSceneRule(ScenePass pass, int rank, eng::SceneChecks::Check rule) {
    std::vector<RankedRule>& rules = rulesOf(pass);
    // upper_bound finds the first rule of a higher rank, so equal ranks keep the order they were
    // added: a new rank 1 among 0, 1, 3 goes in just before the 3.
    auto at = std::upper_bound(rules.begin(), rules.end(), rank,
                               [](int r, const RankedRule& other) { return r < other.rank; });
    rules.insert(at, RankedRule{rank, std::move(rule)});
}

void addRegistryMember(const char* typeName, size_t (*count)(const eng::World&),
                       void (*atMostOne)(const eng::World&, std::vector<std::string>&)) {
    registryMembers().push_back({typeName, count, atMostOne});
}

void answerStationLevels(StationLevels answer) { stationLevelsAnswer() = answer; }

// The -1 makes checkLevelTable test only that a table is not empty, since it compares sizes only
// from level 0 up.
int stationLevels(const eng::World& world, UpgradeStation station, int row) {
    StationLevels answer = stationLevelsAnswer();
    return answer ? answer(world, station, row) : -1;
}

MC_SCENE_RULE(Registry, 0, registry, registryRule);

// The list is read when the check runs, so rules added after this registration still take part.
ENG_REGISTER_SCENE_CHECK(registry, [](const eng::World& w, std::vector<std::string>& p) {
    runPass(ScenePass::Registry, w, p);
});
ENG_REGISTER_SCENE_CHECK(singletons, [](const eng::World& w, std::vector<std::string>& p) {
    runPass(ScenePass::Singletons, w, p);
});
ENG_REGISTER_SCENE_CHECK(levelSystems, [](const eng::World& w, std::vector<std::string>& p) {
    runPass(ScenePass::LevelSystems, w, p);
});
ENG_REGISTER_SCENE_CHECK(sceneFlow, [](const eng::World& w, std::vector<std::string>& p) {
    runPass(ScenePass::SceneFlow, w, p);
});
ENG_REGISTER_SCENE_CHECK(botPoints, [](const eng::World& w, std::vector<std::string>& p) {
    runPass(ScenePass::BotPoints, w, p);
});

}  // namespace mc
