#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace mc::autoplay {

// Scene objects looked at by path every frame (the cards and their buttons), found once per world and
// again only once the one found is gone: what World::find gives, without walking the roots each frame.
class PathLookup {
public:
    eng::Object* find(eng::World& w, const char* path) {
        if (w.serial() != world_) {
            world_ = w.serial();
            found_.clear();
        }
        for (Found& f : found_)
            if (std::strcmp(f.path, path) == 0) {
                eng::Object* o = f.id ? w.get(f.id) : nullptr;
                if (!o || o->destroyed()) {
                    o = w.find(path);
                    f.id = o ? o->id() : eng::ObjectId{};
                }
                return o;
            }
        eng::Object* o = w.find(path);
        found_.push_back({path, o ? o->id() : eng::ObjectId{}});
        return o;
    }

private:
    struct Found {
        const char* path;
        eng::ObjectId id;
    };
    std::uint64_t world_ = 0;
    std::vector<Found> found_;
};

}  // namespace mc::autoplay
