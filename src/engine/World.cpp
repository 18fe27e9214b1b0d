/*
 * Owns the objects and components of a world, calls their hooks and advances them frame by frame.
 * step() samples input, then runs presses, starts, physics, triggers, updates, layout, routines
 * and destruction, in that order. Destruction has stages: Destroy marks, flushDestroyed runs the
 * hooks and empties the slots, and compactDestroyed later purges the lists and frees the memory,
 * so raw pointers in the lists hold until then. Hooks may create, hide or destroy objects at
 * nearly any point, so loops here walk by index or swap their list out first, and state flags are
 * set before the hook they guard.
 */
#include "engine/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Nav.h"
#include "engine/Physics.h"
#include "engine/TriggerGrid.h"
#include "engine/UI.h"

namespace eng {
namespace {
World* g_current = nullptr;
// Worlds alive now, so that ending a scratch world hands "current" back to the one it interrupted.
std::vector<World*>& liveWorlds() {
    // Built on first use, so a world made during static initialisation finds it ready.
    static std::vector<World*> worlds;
    return worlds;
}
std::uint32_t g_serial = 0;  // process-wide, so handles never alias across worlds
std::uint64_t g_worldSerial = 0;
std::uint64_t g_componentSerial = 0;
// Slack for rounding in routine waits and delayed destroys: a remainder of 0.000001 seconds counts
// as elapsed instead of costing another frame.
constexpr float kWaitEpsilon = 1e-5f;
}  // namespace

// Looks in the current world only, so code that resolves handles needs its own world made current
// first, as step() and quit() do.
Object* resolveObject(ObjectId id) {
    if (!id || !g_current) return nullptr;
    return g_current->get(id);
}

EnumOutOfRange::EnumOutOfRange(const char* enumName, int value)
    : std::logic_error(std::string("value ") + std::to_string(value) + " is outside the enumeration " +
                       enumName) {}
void throwEnumOutOfRange(const char* enumName, int value) { throw EnumOutOfRange(enumName, value); }

Object* RaycastHit::object() const { return collider ? collider->gameObject() : nullptr; }

World::World() : triggerGrid_(std::make_unique<TriggerGrid>()), serial_(++g_worldSerial) {
    previous_ = g_current;
    g_current = this;
    liveWorlds().push_back(this);
}

World::~World() {
    // Destroy hooks run while the world is still current, so handles in them resolve.
    World* before = g_current;
    g_current = this;
    tearingDown_ = true;
    // Teardown never throws out of a destructor: misuse in the last hooks is logged.
    rethrowExceptions = false;
    // Routines go first, while the objects their frames' locals may refer to still exist.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Also the objects destroyed this frame but not yet flushed: their destroy hooks have not run.
    for (size_t i = 0; i < creationOrder_.size(); ++i) {
        ObjectId id = creationOrder_[i];
        // An entry whose slot was emptied or given to a newer object has another serial and is
        // passed over.
        if (id.index >= slots_.size() || slots_[id.index].serial != id.serial) continue;
        Object* o = slots_[id.index].object.get();
        if (!o) continue;
        // Sizes are read again on each turn, since a hook may add to what is being walked.
        // Components that never had Awake get no OnDestroy.
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->awoken_) guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    colliders_.clear();
    colliderById_.clear();
    slots_.clear();
    graveyard_.clear();
    auto& live = liveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (before != this) {
        g_current = before;
    } else {
        // The world this one interrupted may have ended first, so its pointer is looked up among
        // the live ones before use.
        bool previousAlive = std::find(live.begin(), live.end(), previous_) != live.end();
        g_current = previousAlive ? previous_ : nullptr;
    }
    // Closes the gap in the chain: if B interrupted A and C interrupted B, ending B makes C hand
    // back to A.
    for (World* w : live)
        if (w->previous_ == this) w->previous_ = previous_;
}

World* World::current() { return g_current; }

// Asks by serial rather than by pointer, because a later world may be given the address of one
// that has ended.
bool World::alive(std::uint64_t serial) {
    for (World* w : liveWorlds())
        if (w->serial_ == serial) return true;
    return false;
}

void logHookException(Component* c, const char* hook, const char* what) {
    Debug::Log(std::string("Exception in ") + c->typeName() + "." + hook + " on " + c->gameObject()->path() +
               ": " + what);
}
void World::makeCurrent() { g_current = this; }

// Counts each misuse, then throws or logs. When logging, the first message from a site is written
// and later ones from that site are just counted, even if their text differs.
void World::programmingError(const char* site, const std::string& message) {
    ++programmingErrors_;
    if (rethrowExceptions) throw ProgrammingError(message);
    for (const char* r : reportedErrors_)
        if (std::strcmp(r, site) == 0) return;
    // The pointer itself is kept, not a copy, so a site must be a string literal or something else
    // that outlives the world.
    reportedErrors_.push_back(site);
    Debug::Log("Programming error: " + message);
}

// ---------------------------------------------------------------- objects

Object* World::createObject(const std::string& name, Object* parent) {
    // Both misuses still get an object, so the caller goes on; it just never comes alive or lands at the
    // root.
    if (tearingDown_)
        programmingError(
            "create while ending",
            "\"" + name +
                "\" created while its world is ending (in a destroy hook at a scene change or exit); "
                "create it before, or check whether the scene is unloading");
    if (parent && parent->world_ != this) {
        programmingError("create under another world",
                         "\"" + name + "\" created under \"" + parent->path() +
                             "\", an object of another world; create it in that object's world");
        parent = nullptr;
    }
    std::uint32_t index;
    // Freed slots are used again, the last freed first. The fresh serial tells the new object from
    // earlier ones: an old id {5, 17} no longer matches slot 5 once it holds serial 42.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    ObjectId id{index, ++g_serial};
    slots_[index].serial = id.serial;
    slots_[index].object = std::make_unique<Object>(this, id, name);
    Object* o = slots_[index].object.get();
    // Objects made while building stay without hooks until activateLoaded() turns them live.
    o->live_ = !building && !tearingDown_;
    if (parent) {
        o->parent_ = parent->id();
        parent->children_.push_back(id);
    } else {
        roots_.push_back(id);
    }
    // Needs the parent link set above, as the chain depends on the ancestors.
    o->activeChain_ = o->computeActiveChain();
    creationOrder_.push_back(id);
    ++liveCount_;
    return o;
}

std::vector<Object*> World::allObjects() const {
    std::vector<Object*> out;
    out.reserve(liveCount_);
    for (auto id : creationOrder_)
        if (Object* o = get(id)) out.push_back(o);
    return out;
}

// "A/B/C" looks for a root "A" and asks it for "B/C". Roots may share a name: if the rest of the
// path is not under the first match, the search goes on to the next.
Object* World::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto id : roots_) {
        Object* o = get(id);
        if (o && o->name == head) {
            if (slash == std::string::npos) return o;
            if (Object* r = o->find(path.substr(slash + 1))) return r;
        }
    }
    return nullptr;
}

// Returns the earliest made match that is active in the hierarchy; hidden objects are passed over.
Object* World::findWithTag(const std::string& tag) const {
    for (auto id : creationOrder_) {
        Object* o = get(id);
        if (o && o->tag == tag && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

// Makes the list for one query type by casting every component that is not dead. comps and ptrs
// run in parallel: the cast pointer may differ from the Component pointer when the queried type is
// a second base, so both are kept.
World::Pool& World::makePool(int queryType, void* (*cast)(Component*)) const {
    if (size_t(queryType) >= pools_.size()) pools_.resize(size_t(queryType) + 1);
    auto p = std::make_unique<Pool>();
    p->cast = cast;
    for (Component* c : components_)
        if (!c->dead_)
            if (void* t = cast(c)) {
                p->comps.push_back(c);
                p->ptrs.push_back(t);
            }
    pools_[size_t(queryType)] = std::move(p);
    // Makes every cached membership out of date, so each type is tested against the new pool at
    // its next use.
    ++poolsMade_;
    return *pools_[size_t(queryType)];
}

// Remembers, for a concrete type, which pools it belongs to and how far into the object the
// queried base lies. Objects of one type share a layout, so one cast serves them all: with a base
// 16 bytes in, the pool pointer is the component's address plus 16.
const World::PoolMembership& World::membershipOf(Component* c) const {
    const size_t type = size_t(c->type().index);
    if (type >= membership_.size()) membership_.resize(type + 1);
    PoolMembership& m = membership_[type];
    if (m.made == poolsMade_) return m;
    m.in.clear();
    for (size_t q = 0; q < pools_.size(); ++q)
        if (pools_[q])
            if (void* t = pools_[q]->cast(c))
                m.in.push_back({std::uint32_t(q), static_cast<char*>(t) - reinterpret_cast<char*>(c)});
    m.made = poolsMade_;
    return m;
}

// The component enters all lists and pools before it is woken, so its own Awake can already find
// it by query.
void World::onComponentAttached(Component* c) {
    ++structureVersion_;
    // This is the version UIRect::findAncestors compares; other component types leave its cache
    // alone.
    if (componentCast<Canvas>(c) || componentCast<UIRect>(c)) ++hierarchyVersion_;
    c->serial_ = ++g_componentSerial;
    components_.push_back(c);
    if (c->type().updates) updaters_.push_back(c);
    if (componentCast<RigidBody>(c) || componentCast<NavMeshAgent>(c)) movers_.push_back(c);
    for (const auto& [q, offset] : membershipOf(c).in) {
        Pool& p = *pools_[q];
        p.comps.push_back(c);
        p.ptrs.push_back(reinterpret_cast<char*>(c) + offset);
        ++p.changes;
    }
    Object* o = c->gameObject();
    // Otherwise the wake comes later, from activateLoaded() or when propagateActive() reaches the
    // object.
    if (o->live_ && o->activeInHierarchy()) wake(c);
}

// Awake runs once in a component's life, OnEnable once for each time it becomes active and
// enabled. The awoken flag is set before the hook, so a wake from inside Awake does not run it
// again.
void World::wake(Component* c) {
    Object* o = c->gameObject();
    if (!c->awoken_) {
        c->awoken_ = true;
        guarded(c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have hidden or destroyed its own object.
    if (c->enabled_ && !c->enabledCalled_ && o->activeInHierarchy() && !o->destroyed_) {
        // Set before the hook, so that a component disabled inside its own OnEnable still gets the
        // matching OnDisable.
        c->enabledCalled_ = true;
        guarded(c, "OnEnable", [&] { c->OnEnable(); });
        queueStart(c);
    }
}

void World::queueStart(Component* c) {
    // Switching a component off and on before its start lists it once, and one that has started is
    // not listed again.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

void World::propagateActive(Object* root, bool becameActive) {
    // Pre-order over the subtree, skipping branches that stay inactive on their own. The stack is shared
    // with the calls the hooks below make: each works above the depth it found.
    std::vector<ObjectId>& stack = activeStack_;
    // If a hook makes another call with 3 entries on the stack, that call stops when it is back at
    // 3 and leaves those for this one. Ids rather than pointers are stacked, since the objects may
    // go meanwhile.
    const size_t base = stack.size();
    stack.push_back(root->id());
    while (stack.size() > base) {
        Object* o = get(stack.back());
        stack.pop_back();
        if (!o || !o->live_) continue;
        // The root passes whatever its own flag says, as that may be the one just switched off.
        if (o != root && !o->activeSelf_) continue;
        if (becameActive) {
            // An earlier hook in this walk may have hidden this branch again.
            if (!o->activeInHierarchy()) continue;
            for (size_t i = 0; i < o->components_.size(); ++i) wake(o->components_[i].get());
        } else {
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                // OnDisable goes only to components whose OnEnable has run, which keeps the two
                // paired.
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    guarded(c, "OnDisable", [&] { c->OnDisable(); });
                }
            }
        }
        // Pushed in reverse so that the first child is taken first. This comes after the object's
        // hooks, so children they added are visited as well.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
}

// Turns the whole subtree live before the first hook runs, so a hook that shows another object of
// the same load can wake it. With the root inactive no hook runs now; they wait until it is shown.
void World::activateLoaded(Object* root) {
    if (tearingDown_) return;  // reported when it was made; it never comes alive
    std::vector<ObjectId> stack{root->id()};
    std::vector<ObjectId> order;
    while (!stack.empty()) {
        Object* o = get(stack.back());
        stack.pop_back();
        if (!o) continue;
        o->live_ = true;
        order.push_back(o->id());
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    if (root->activeInHierarchy()) propagateActive(root, true);
}

// Null or already destroyed objects are ignored. Without a positive delay the object is marked at
// once, but its hooks and removal wait for flushDestroyed().
void World::Destroy(Object* o, float delay) {
    if (!o || o->destroyed_) return;
    if (o->world_ != this) {
        programmingError(
            "destroy another world",
            "Destroy of \"" + o->path() + "\", an object of another world; destroy it through its own world");
        return;
    }
    if (delay > 0) {
        // The frame is noted so that delayedDestroys() does not take the current frame's time off
        // the delay.
        delayed_.push_back({o->id(), delay, frame_});
        return;
    }
    markDestroyed(o);
}

void World::markDestroyed(Object* o) {
    // Children first in the destroy list so their hooks run before their parent's.
    ++structureVersion_;
    // Just the top of the subtree is queued; destroyNow() gathers the rest again from there.
    toDestroy_.push_back(o->id());
    std::vector<Object*>& subtree = subtreeScratch_;
    // The list is its own work queue: it grows while it is walked, until no object adds children.
    subtree.assign(1, o);
    for (size_t i = 0; i < subtree.size(); ++i)
        for (auto cid : subtree[i]->children_)
            if (Object* c = get(cid)) subtree.push_back(c);
    for (Object* s : subtree) s->destroyed_ = true;
    subtree.clear();
}

// Works in passes over the subtree: all hooks first, then removal from colliders, routines and
// pools, then the link to the parent, and the slots last. A hook therefore still finds the whole
// subtree in place.
void World::destroyNow(Object* o) {
    ++structureVersion_;
    // o is already marked destroyed; gather the subtree through the raw slots. Its hooks may destroy
    // more (marked, not gathered here), so the list is this call's own, kept for the next.
    std::vector<Object*> subtree;
    subtree.swap(destroyScratch_);
    subtree.assign(1, o);
    for (size_t i = 0; i < subtree.size(); ++i)
        for (auto cid : subtree[i]->children_) {
            if (cid.index < slots_.size() && slots_[cid.index].serial == cid.serial &&
                slots_[cid.index].object)
                subtree.push_back(slots_[cid.index].object.get());
        }
    // The list is breadth first, so backwards puts children before parents: P with children A and
    // B, and C under A, is listed P, A, B, C and gets its hooks as C, B, A, P.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* s = *it;
        for (auto& c : s->components_) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                guarded(c.get(), "OnDisable", [&] { c->OnDisable(); });
            }
        }
        for (auto& c : s->components_)
            if (c->awoken_) guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
    }
    for (Object* s : subtree) {
        for (auto& c : s->components_) {
            if (auto* col = componentCast<Collider>(c.get())) unregisterCollider(col);
            stopRoutines(c.get());
            // From here loops skip the component, though lists and pools still hold its pointer
            // until compactDestroyed().
            c->dead_ = true;
            ++deadListed_;
            for (const auto& [q, offset] : membershipOf(c.get()).in) {
                pools_[q]->dirty = true;
                ++pools_[q]->changes;
            }
        }
        componentsDirty_ = true;
        // An object counts once, on top of once per component, because it also has an entry in
        // creationOrder_: one with three components adds 4.
        ++deadListed_;
    }
    // The parent is looked up in the raw slot, as it may be marked destroyed itself. Without one
    // the object must be among the roots.
    if (Object* p = (o->parent_.index < slots_.size() && slots_[o->parent_.index].serial == o->parent_.serial)
                        ? slots_[o->parent_.index].object.get()
                        : nullptr) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), o->id()), ch.end());
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), o->id()), roots_.end());
    }
    for (Object* s : subtree) {
        std::uint32_t idx = s->id().index;
        // Clearing the serial makes ids of this object stale at once, while the object itself
        // lives on in the graveyard for pointers still listed.
        slots_[idx].serial = 0;
        graveyard_.push_back(std::move(slots_[idx].object));
        freeSlots_.push_back(idx);
        --liveCount_;
    }
    subtree.clear();
    // Keeps the larger of the two buffers, as a nested call may have left its own there.
    if (subtree.capacity() > destroyScratch_.capacity()) subtree.swap(destroyScratch_);
}

// ---------------------------------------------------------------- the frame

void World::step(float realDeltaTime) {
    using Clock = std::chrono::steady_clock;
    g_current = this;
    // The cap applies to real time, before timeScale_. A negative delta counts as 0.
    unscaledDt_ = std::min(std::max(realDeltaTime, 0.0f), kMaxDeltaTime);
    dt_ = unscaledDt_ * timeScale_;
    time_ += dt_;
    ++frame_;
    cues_.clear();

    FrameProfile p;
    // Read once, so that a hook switching profiling on or off does not leave a frame half timed.
    const bool timed = profiling;
    auto mark = timed ? Clock::now() : Clock::time_point();
    // Stores the time since the previous lap and restarts the clock, so the laps follow on without
    // overlap.
    auto lap = [&](double& into) {
        if (!timed) return;
        auto t = Clock::now();
        into = std::chrono::duration<double>(t - mark).count();
        mark = t;
    };
    input_.sample();
    // Start hooks read rectangles (flight targets on the canvas), so they are placed before them too.
    if (!pendingStart_.empty()) layoutUI();
    // Presses come before the starts, so what a press creates can start in the same frame.
    pressButtons();
    lap(p.input);
    runStarts();
    lap(p.start);
    physicsStep();
    triggerStep();
    lap(p.triggers);
    updateStep();
    // Runs after the updates so that it sees what they moved or showed.
    layoutUI();
    lap(p.updates);
    routineStep();
    lap(p.routines);
    // Comes after the last hooks of the frame, so objects destroyed in an update keep their slots
    // through the routines.
    flushDestroyed();
    delayedDestroys();
    lap(p.destroy);
    // The renderer's part of the last frame stays until it builds the next one.
    p.drawList = profile_.drawList;
    p.drawCalls = profile_.drawCalls;
    p.triangles = profile_.triangles;
    profile_ = p;
    totals_.sum.add(p);
    totals_.max.keepMax(p);
    ++totals_.frames;
}

// Presses buttons named by path, then those under taps. A path need only lead to an active button;
// press() itself turns away one that is not interactable.
void World::pressButtons() {
    for (const auto& path : input_.frameButtons()) {
        Object* o = find(path);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b || !o->activeInHierarchy()) {
            Debug::Log("No button at " + path);
            continue;
        }
        b->press();
    }
    for (const auto& tap : input_.frameTaps()) {
        // Topmost: the last laid-out button under the point.
        Button* hit = nullptr;
        each<Button, UIRect>([&](Button& b, UIRect& r) {
            if (b.interactable && r.contains(tap) && b.gameObject()->activeInHierarchy()) hit = &b;
        });
        // Pressed once the walk is over, since the bound calls may attach components and grow the
        // pool. Buttons that are not interactable were passed over, so a tap reaches one beneath
        // them.
        if (hit) hit->press();
    }
}

void World::runStarts() {
    // Starts may instantiate objects whose starts then also run before the first update. A returning
    // player's court is such a chain: each bought table's spot shows the next table's group from its start,
    // so a level of twenty tables, its exit and what they reveal runs a round a table.
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds && !pendingStart_.empty(); ++round) {
        // The two lists trade buffers each round, so neither is allocated again.
        std::vector<Component*>& batch = startBatch_;
        batch.clear();
        // Starts queued by the hooks below land in the emptied pendingStart_ and wait for the next
        // round.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (c->dead_) continue;
            // Cleared before the checks, so a component skipped for being inactive can be queued
            // again.
            c->startQueued_ = false;
            if (c->started_ || c->gameObject()->destroyed_) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again at its next enable
            c->started_ = true;
            guarded(c, "Start", [&] { c->Start(); });
        }
    }
    if (!pendingStart_.empty())
        programmingError(
            "start rounds",
            "start hooks kept making objects with start hooks for " + std::to_string(kRounds) +
                " rounds in one frame (last: " + pendingStart_.back()->typeName() + " on \"" +
                pendingStart_.back()->gameObject()->path() +
                "\"); the rest start next frame. Make the chain shorter or spread it over frames");
}

void World::physicsStep() {
    // The count is taken beforehand, so movers attached during the loop wait for the next frame.
    for (size_t i = 0, n = movers_.size(); i < n; ++i) {
        Component* c = movers_[i];
        if (!c->started_ || c->dead_ || !c->isActiveAndEnabled()) continue;
        // onComponentAttached() lists two kinds here, so whatever is not a RigidBody is a
        // NavMeshAgent and the static cast holds. A new kind of mover needs its own branch.
        if (auto* rb = componentCast<RigidBody>(c))
            rb->integrate(dt_, gravity);
        else
            static_cast<NavMeshAgent*>(c)->step(dt_);
    }
}

void World::layoutUI() {
    // Most rectangles are placed by their transforms (bubbles over customers): look at the flag first, and
    // at the object only for the few the layout places.
    // A hidden panel is placed when it shows: at the end of the frame that shows it, before it is drawn.
    ++layoutPass_;
    // The anchored few are listed again, in attach order, only when a rectangle came or went (the flag is
    // content's, set as the rectangle is made, before the next layout).
    Pool& p = pool<UIRect>();
    // The count goes up when a rectangle is attached and when one is destroyed, so the list is
    // made anew before the pointer of a freed rectangle would be used.
    if (anchoredVersion_ != p.changes) {
        anchoredVersion_ = p.changes;
        anchoredRects_.clear();
        for (size_t i = 0, n = p.comps.size(); i < n; ++i) {
            auto* r = static_cast<UIRect*>(p.ptrs[i]);
            if (r->anchored && !p.comps[i]->dead_) anchoredRects_.push_back(r);
        }
    }
    // Attach order is enough: layout() places an anchored parent first when a child comes before
    // it.
    for (UIRect* r : anchoredRects_) {
        Component* c = r;
        if (!r->anchored || c->dead_ || c->object_->destroyed_ || !c->object_->activeInHierarchy()) continue;
        r->layout();
    }
}

void World::updateStep() {
    // An updater attached during this loop is not reached in this frame. One that has not had its
    // Start is passed over.
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (!c->started_ || !c->enabled_ || c->dead_) continue;
        Object* o = c->gameObject();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        guarded(c, "Update", [&] { c->Update(); });
    }
}

// The start frame is noted because StartCoroutine() has already run the first stretch, and
// routineStep() must not resume it again in that frame.
void World::addRoutine(Component* owner, Routine::Handle h) {
    routines_.push_back({owner, owner->gameObject()->id(), h, frame_});
}

// Entries are emptied, not erased, because routineStep() may be walking the vector by index; it
// drops the empty ones at its end.
void World::stopRoutines(Component* owner) {
    for (auto& r : routines_)
        if (r.owner == owner && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    // The routine running right now cannot be freed under its own feet: it ends at its next wait.
    if (runningOwner_ == owner) stopRunning_ = true;
}

void World::resumeRoutine(RoutineEntry& r) {
    r.handle.resume();
    if (r.handle.promise().error) {
        ++hookExceptions_;
        try {
            std::rethrow_exception(r.handle.promise().error);
        } catch (const std::exception& e) {
            Debug::Log(std::string("Exception in routine of ") + r.owner->typeName() + ": " + e.what());
        }
        // Copied out first, as the promise lives in the routine's frame and goes with destroy().
        auto error = r.handle.promise().error;
        r.handle.promise().error = nullptr;
        if (rethrowExceptions) {
            auto h = r.handle;
            r.handle = {};
            h.destroy();
            std::rethrow_exception(error);
        }
    }
    // The emptied handle tells routineStep() that nothing is left to resume.
    if (r.handle.done()) {
        r.handle.destroy();
        r.handle = {};
    }
}

void World::routineStep() {
    // Routines started during this pass lie beyond n and first resume in a later frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        if (r.startFrame == frame_) continue;
        Object* o = get(r.ownerObject);
        if (!o) {
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        // A routine of a hidden object is paused: its wait does not count down until the object
        // shows again.
        if (!o->activeInHierarchy()) continue;
        auto& p = r.handle.promise();
        // A wait is either one frame or a time in scaled seconds. Waiting 0.05 at 0.02 a frame
        // leaves 0.03, 0.01, then -0.01, so the routine resumes on the third frame.
        if (p.waitFrame) {
            p.waitFrame = false;
        } else {
            p.waitSeconds -= dt_;
            if (p.waitSeconds > kWaitEpsilon) continue;
        }
        RoutineEntry copy = r;  // resume may start routines and grow the vector
        // With the entry empty, stopRoutines() called from inside the routine cannot destroy the
        // frame that is running; it sets stopRunning_ instead.
        r.handle = {};
        runningOwner_ = copy.owner;
        stopRunning_ = false;
        try {
            resumeRoutine(copy);
        } catch (...) {
            runningOwner_ = nullptr;
            throw;
        }
        runningOwner_ = nullptr;
        if (stopRunning_ && copy.handle) {
            copy.handle.destroy();
            copy.handle = {};
        }
        // Indexed afresh, since r may point into the old storage if the vector grew.
        routines_[i].handle = copy.handle;
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }),
        routines_.end());
}

// Destroy hooks may queue more objects; those form the next round, up to eight a frame.
void World::flushDestroyed() {
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds && !toDestroy_.empty(); ++round) {
        std::vector<ObjectId>& batch = destroyBatch_;
        batch.clear();
        batch.swap(toDestroy_);
        for (auto id : batch) {
            // An object can be queued as well as its parent: once the parent has taken it along,
            // its serial no longer matches and the id is skipped.
            if (id.index >= slots_.size() || slots_[id.index].serial != id.serial) continue;
            Object* o = slots_[id.index].object.get();
            if (o) destroyNow(o);
        }
    }
    if (!toDestroy_.empty())
        programmingError("destroy rounds",
                         "destroy hooks kept destroying more objects for " + std::to_string(kRounds) +
                             " rounds in one frame; the rest go next frame. Destroy the whole group at once "
                             "(a parent takes its children) rather than one per destroy hook");
    compactDestroyed();
}

void World::compactDestroyed() {
    if (!componentsDirty_) return;
    constexpr size_t kDeadShare = 8;  // compact once one listed entry in this many is dead
    // With 1000 listed entries, 124 dead ones give 992 and wait, while 125 give 1000 and are
    // cleared. Until then the loops skip them by their dead flag.
    if (deadListed_ * kDeadShare < components_.size() + creationOrder_.size()) return;
    auto dead = [](const Component* c) { return c->dead_; };
    // All these lists hold raw pointers into the graveyard and must be purged before it is emptied
    // below.
    std::erase_if(components_, dead);
    std::erase_if(updaters_, dead);
    std::erase_if(pendingStart_, dead);
    std::erase_if(movers_, dead);
    for (auto& p : pools_) {
        if (!p || !p->dirty) continue;
        // Moves survivors forward in place, keeping their order and the pairing of comps with
        // ptrs.
        size_t k = 0;
        for (size_t i = 0; i < p->comps.size(); ++i)
            if (!p->comps[i]->dead_) {
                p->comps[k] = p->comps[i];
                p->ptrs[k++] = p->ptrs[i];
            }
        p->comps.resize(k);
        p->ptrs.resize(k);
        p->dirty = false;
    }
    std::erase_if(creationOrder_, [&](ObjectId id) {
        return id.index >= slots_.size() || slots_[id.index].serial != id.serial;
    });
    graveyard_.clear();
    componentsDirty_ = false;
    deadListed_ = 0;
}

void World::delayedDestroys() {
    // Those still waiting are kept in place, in their order.
    std::vector<ObjectId>& due = dueScratch_;
    due.clear();
    size_t kept = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
        Delayed d = delayed_[i];
        // Uses scaled time, so delays stand still while timeScale_ is 0. The frame of the request
        // does not count.
        if (d.askedFrame != frame_) d.remaining -= dt_;
        if (d.remaining <= kWaitEpsilon)
            due.push_back(d.id);
        else
            delayed_[kept++] = d;
    }
    delayed_.resize(kept);
    if (due.empty()) return;
    // An object that went some other way in the meantime resolves to null, and its entry just
    // lapses.
    for (auto id : due)
        if (Object* o = get(id)) markDestroyed(o);
    // A second flush, so that objects now due go in this frame rather than the next.
    flushDestroyed();
}

// Asks only components that had Awake and whose object is not marked destroyed. The size is read
// on each turn, so components attached by a hook are reached too.
void World::quit() {
    g_current = this;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->dead_ || !c->awoken_ || c->gameObject()->destroyed_) continue;
        guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

// ---------------------------------------------------------------- components' services

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    World* w = world();
    // On an object that is hidden or not yet live just the flag changes; wake() reads it when the
    // object comes up.
    if (!object_->live_ || !object_->activeInHierarchy()) return;
    if (on) {
        w->wake(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        w->guarded(this, "OnDisable", [&] { OnDisable(); });
    }
}

void Component::StartCoroutine(Routine routine) {
    // The handle is owned here from now on: each path below either destroys it or passes it to
    // addRoutine().
    auto h = routine.release();
    if (!h) return;
    World* w = world();
    if (object_->destroyed_) {
        h.destroy();
        return;
    }
    // The first stretch, up to the first wait, runs at once inside the caller.
    h.resume();
    // An error in the first stretch goes straight to the caller, whatever rethrowExceptions says.
    // It is copied before destroy() frees the promise that holds it.
    if (h.promise().error) {
        auto err = h.promise().error;
        h.destroy();
        std::rethrow_exception(err);
    }
    if (h.done()) {
        h.destroy();
        return;
    }
    w->addRoutine(this, h);
}

void Component::StopAllCoroutines() { world()->stopRoutines(this); }

// ---------------------------------------------------------------- cameras and nav

Camera* World::mainCamera() const {
    Camera* any = nullptr;
    Camera* main = nullptr;
    // The first active camera that is enabled and flagged main wins. Failing that, the first
    // active one is used, even if it is disabled.
    each<Camera>([&](Camera& c) {
        if (main || !c.gameObject()->activeInHierarchy()) return;
        if (c.main && c.enabled()) main = &c;
        if (!any) any = &c;
    });
    return main ? main : any;
}

NavSurface* World::navSurface() const { return findObjectOfType<NavSurface>(); }

}  // namespace eng
