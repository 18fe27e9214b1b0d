// Scene rules for waiter bots: one staff registry, which a scene with bots needs, and every point a bot's
// legs walk to somewhere it can stand, with every table of the scene shown.
#include <string>
#include <vector>

#include "engine/Nav.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/core/SceneRules.h"
#include "game/staff/BotWalk.h"
#include "game/staff/PlayerAIMove.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/staff/PlayerAISendTable.h"
#include "game/staff/PlayerAITakeOrder.h"

namespace mc {
namespace {

void staffSingletons(const eng::World& w, std::vector<std::string>& problems) {
    atMostOne<PlayerAIdatabase>(w, problems);
}

void staffRegistryNeeded(const eng::World& w, std::vector<std::string>& problems) {
    auto [bot, bots] = census<PlayerAIMove>(w);
    if (bots > 0 && census<PlayerAIdatabase>(w).second == 0)
        problems.push_back("object " + quotedPath(bot->gameObject()) +
                           ": a scene with waiter bots needs the staff registry PlayerAIdatabase");
}

void botPoints(const eng::World& w, std::vector<std::string>& problems) {
    eng::NavSurface* nav = w.navSurface();
    if (!nav || (w.count<PlayerAITakeOrder>() == 0 && w.count<PlayerAISendTable>() == 0)) return;
    // Colliders register in their creation hooks, which have not run yet: take them from the scene.
    std::vector<eng::Collider*> colliders;
    w.each<eng::Collider>([&](eng::Collider& c) { colliders.push_back(&c); });
    // Every obstacle, shown or not: a table opened later must leave its serving point walkable, and its
    // neighbours' too.
    std::vector<const eng::NavMeshObstacle*> obstacles;
    w.each<eng::NavMeshObstacle>([&](eng::NavMeshObstacle& o) { obstacles.push_back(&o); });
    nav->bakeFrom(colliders, &obstacles);
    // The walkable floor's height under a point, as the grid's probe finds it.
    auto floorBelow = [&](const eng::Vec3& p, float& y) {
        eng::Vec3 top(p.x, p.y + nav->probeHeight, p.z);
        float best = nav->probeHeight * 2;
        bool hit = false;
        for (eng::Collider* c : colliders) {
            if (c->isTrigger || !c->isActiveAndEnabled()) continue;
            int layer = c->gameObject()->layer;
            if (layer < 0 || layer > 31 || !((nav->walkableMask >> layer) & 1u)) continue;
            float d;
            eng::Vec3 n;
            if (c->raycast(top, eng::Vec3(0, -1, 0), best, d, n)) {
                best = d;
                hit = true;
            }
        }
        y = top.y - best;
        return hit;
    };
    auto check = [&](const eng::Component& leg, const char* field, eng::Object* point) {
        if (!point) return;
        eng::Vec3 p = point->position();
        std::string where = "object \"" + leg.gameObject()->path() + "\": " + leg.typeName() + "." + field +
                            " point \"" + point->path() + "\"";
        if (!nav->walkableAt(p)) {
            problems.push_back(where + " is off the walkable ground (or too near an obstacle): the bot could "
                                       "not get there");
            return;
        }
        // Arrival is tested in 3D, so a point above or below the floor is never reached.
        float floor;
        if (floorBelow(p, floor) && std::abs(floor - p.y) >= botwalk::kArrival)
            problems.push_back(where + " is " + eng::formatNumber(p.y - floor) +
                               " off the floor's height: the bot would never count as there");
    };
    w.each<PlayerAITakeOrder>([&](const PlayerAITakeOrder& leg) {
        check(leg, "MovePathMiddle", leg.MovePathMiddle.get());
        check(leg, "MoveToHotDogPath", leg.MoveToHotDogPath.get());
    });
    w.each<PlayerAISendTable>([&](const PlayerAISendTable& leg) {
        for (const auto& p : leg.MovePaths) check(leg, "MovePaths", p.get());
    });
    // Baked before any hook has run: play bakes its own grid from the scene as it then is.
    nav->forget();
}

}  // namespace

// The staff's rules come first in their passes, before the presentation's and the upgrades'.
MC_SCENE_RULE(Singletons, 0, staffSingletons, staffSingletons);
MC_SCENE_RULE(LevelSystems, 0, staffRegistryNeeded, staffRegistryNeeded);
MC_SCENE_RULE(BotPoints, 0, botPoints, botPoints);

}  // namespace mc
