#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"

namespace eng {

// The static `instance` of a scene-wide singleton. Each world keeps its own claim, so a scratch world (a
// content check) neither replaces nor hides the game's; reads resolve against the current world and come
// back empty once the claiming object is destroyed or its world is gone. Claim it in the creation hook;
// there is nothing to undo on destroy.
template <class T>
class Instance {
public:
    // The latest claim in a world wins, as a plain `instance = this` would.
    void claim(T* self) { claim(self, self); }
    // For a contract (an interface, or a field) that the component `owner` provides: read back as `as`,
    // for as long as the owner's object lives.
    void claim(Component* owner, T* as) {
        World* w = owner->world();
        std::erase_if(claims_,
                      [&](const Claim& c) { return c.world == w->serial() || !World::alive(c.world); });
        claims_.push_back({w->serial(), owner->gameObject()->id(), as});
    }

    T* get() const {
        World* w = World::current();
        if (!w) return nullptr;
        for (const Claim& c : claims_)
            if (c.world == w->serial()) return w->get(c.object) ? c.ptr : nullptr;
        return nullptr;
    }
    operator T*() const { return get(); }
    // Reaching through an empty instance is a programming error: check it, or read it from a start hook on.
    T* operator->() const {
        T* p = get();
        if (!p)
            throw std::logic_error(std::string(T::kTypeName) +
                                   "::instance is empty: the scene has none, it was destroyed, or it has not "
                                   "woken yet (read singletons from start hooks on)");
        return p;
    }

private:
    struct Claim {
        std::uint64_t world;
        ObjectId object;
        T* ptr;
    };
    std::vector<Claim> claims_;
};

}  // namespace eng
