#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Profile.h"
#include "engine/Random.h"

namespace eng {

class Collider;
class RigidBody;
class NavMeshAgent;
class NavSurface;
class Camera;
class UIRect;
struct Prefab;
struct TriggerGrid;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Object* object() const;
};

// One scene's world: its objects, the frame loop, time, input, physics queries and routines.
// Exactly one world is current at a time; handles resolve against it.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();
    void makeCurrent();
    // Process-wide unique number of this world, never reused (addresses are).
    std::uint64_t serial() const { return serial_; }
    // Whether the world with this serial still exists.
    static bool alive(std::uint64_t serial);

    // --- objects
    Object* createObject(const std::string& name, Object* parent = nullptr);
    Object* get(ObjectId id) const;
    // Template instances run their creation and enable hooks inside the call.
    Object* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation);
    Object* Instantiate(const Prefab& prefab, Object* parent);
    // Deferred to the end of the frame; the object reads as gone from now on.
    void Destroy(Object* o, float delay = 0);
    Object* find(std::string_view path) const;
    Object* findWithTag(const std::string& tag) const;
    const std::vector<ObjectId>& roots() const { return roots_; }
    // All live objects in creation order.
    std::vector<Object*> allObjects() const;

    // Calls fn(A&, B&...) for every live component of type A (a class, base or interface) whose object also
    // carries the others, in attach order; objects that are merely inactive are included. Walks A's index,
    // so name the rarest type first. Components attached during the walk are not visited.
    template <class A, class... More, class F>
    void each(F&& fn) const;
    // The first live component of type T, in attach order.
    template <class T>
    T* findObjectOfType() const;
    // How many live components of type T there are.
    template <class T>
    size_t count() const;
    size_t objectCount() const { return liveCount_; }
    // Moves whenever an object changes parent, is destroyed or gains a component.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // Moves with a reparenting or a canvas or rectangle attached: what a rectangle's canvas and parent
    // rectangle are found from. A destroy leaves a live object's ancestors as they were.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // While set, new objects are built without hooks (a scene or template being loaded).
    bool building = false;
    bool tearingDown() const { return tearingDown_; }
    // --- hooks for scene loading: run creation/enable hooks of a freshly built subtree.
    void activateLoaded(Object* root);

    // --- the frame
    void step(float realDeltaTime);
    // Calls every quit hook (application exit).
    void quit();
    std::uint64_t frameCount() const { return frame_; }
    // Counts the UI layout passes (one or two a frame), so a rectangle is placed once per pass.
    std::uint64_t layoutPass() const { return layoutPass_; }
    // The last frame's phases, and totals since the world began. The renderer adds its own part.
    const FrameProfile& profile() const { return profile_; }
    FrameProfile& profile() { return profile_; }
    const ProfileTotals& profileTotals() const { return totals_; }
    ProfileTotals& profileTotals() { return totals_; }
    // Whether the step times its phases: a clock read each, which in a browser is a call out to JavaScript
    // (about a quarter of a microsecond). Frames are counted either way. The headless runner times them
    // only when asked (sim --profile): its frames can be shorter than the reads.
    bool profiling = true;

    // --- time
    float deltaTime() const { return dt_; }
    float unscaledDeltaTime() const { return unscaledDt_; }
    float time() const { return float(time_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    Input& input() { return input_; }
    Random& random() { return random_; }

    // --- screen, camera
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    Camera* mainCamera() const;
    // Screen edges the device keeps for itself (a notch, rounded corners, a home bar), in pixels: left,
    // bottom, right, top. Anchored UI is laid out inside them.
    Vec4 safeInsets() const { return safeInsets_; }
    void setSafeInsets(const Vec4& insets) { safeInsets_ = glm::max(insets, Vec4(0)); }

    // --- physics queries
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 std::uint32_t layerMask = 0xffffffffu) const;
    Vec3 gravity{0, -9.81f, 0};
    NavSurface* navSurface() const;

    // --- scene identity (set by the scene loader)
    std::string sceneName;
    std::string sceneFile;
    int buildIndex = -1;
    int buildSceneCount = 0;  // scenes in the build's list, for checks of what a scene change needs

    // Exceptions thrown by hooks are logged and counted, not propagated: one broken component must not
    // stop the game. Tests set rethrowExceptions to see them.
    bool rethrowExceptions = false;
    std::uint64_t hookExceptions() const { return hookExceptions_; }

    // A misuse of the engine by the calling code (a parenting cycle, another world's object, ...). Thrown as
    // ProgrammingError where hook exceptions are rethrown (tests); in play logged once per site (a short
    // name of the check), and the caller skips the call.
    void programmingError(const char* site, const std::string& message);
    std::uint64_t programmingErrors() const { return programmingErrors_; }

    // Moments the game wants the player to hear and see (a pickup, a table appearing): the game names them,
    // the front-ends give each its sound and, where it has a place, a flourish there. Kept for one frame:
    // the list is emptied when the next step begins, and a step keeps at most kMaxCues.
    struct Cue {
        const char* name = "";  // a string literal: cues are compared by text, stored without copying
        Vec3 pos{0};
        bool placed = false;  // pos is where it happened
        float value = 0;      // what it is about: an amount, a count
    };
    static constexpr size_t kMaxCues = 256;
    void cue(const char* name, float value = 0) {
        if (cues_.size() < kMaxCues) cues_.push_back({name, Vec3(0), false, value});
    }
    void cue(const char* name, const Vec3& pos, float value = 0) {
        if (cues_.size() < kMaxCues) cues_.push_back({name, pos, true, value});
    }
    const std::vector<Cue>& cues() const { return cues_; }

    // Every registered collider, in registration order (the order ray casts break ties in).
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // Internal registration, used by components.
    void registerCollider(Collider* c);
    void unregisterCollider(Collider* c);
    void gridRemove(Collider* c);
    void addRoutine(Component* owner, Routine::Handle h);
    void stopRoutines(Component* owner);
    void queueStart(Component* c);
    // Awake once, then OnEnable and a queued Start when the component is enabled on an active object.
    void wake(Component* c);
    void onComponentAttached(Component* c);
    void propagateActive(Object* o, bool becameActive);
    template <class F>
    void guarded(Component* c, const char* hook, F&& f);

private:
    friend class Object;
    // One index per looked-up type: the components that are one, with the pointer already converted.
    struct Pool {
        void* (*cast)(Component*) = nullptr;
        std::vector<Component*> comps;
        std::vector<void*> ptrs;
        bool dirty = false;         // holds dead components
        std::uint64_t changes = 0;  // components added or marked dead
    };
    // The object in a slot even when it is marked destroyed (its hooks have not run yet).
    Object* slotObject(ObjectId id) const {
        if (id.index >= slots_.size() || slots_[id.index].serial != id.serial) return nullptr;
        return slots_[id.index].object.get();
    }
    template <class T>
    Pool& pool() const;
    Pool& makePool(int queryType, void* (*cast)(Component*)) const;
    mutable std::vector<std::unique_ptr<Pool>> pools_;  // by query type, made on first use
    // Per component class: the pools it belongs to, each with where the looked-up type sits in it, as of the
    // pools made so far. An attach then adds to its own pools without asking every pool.
    struct PoolMembership {
        std::uint64_t made = ~std::uint64_t(0);  // poolsMade_ when worked out
        std::vector<std::pair<std::uint32_t, std::ptrdiff_t>> in;
    };
    const PoolMembership& membershipOf(Component* c) const;
    mutable std::vector<PoolMembership> membership_;  // by component class
    mutable std::uint64_t poolsMade_ = 0;
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t serial = 0;
    };
    struct RoutineEntry {
        Component* owner;
        ObjectId ownerObject;
        Routine::Handle handle;
        std::uint64_t startFrame;  // its wait counts from the frame after this one
    };
    struct Delayed {
        ObjectId id;
        float remaining;
        std::uint64_t askedFrame;  // the delay counts from the frame after this one
    };

    void runStarts();
    void physicsStep();
    void triggerStep();
    void updateStep();
    void routineStep();
    void flushDestroyed();
    void delayedDestroys();
    void resumeRoutine(RoutineEntry& r);
    void destroyNow(Object* o);
    void markDestroyed(Object* o);
    void deliverTrigger(Collider* self, Collider* other, bool enter);
    void pressButtons();
    void layoutUI();
    void compactDestroyed();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<ObjectId> roots_;
    std::vector<ObjectId> creationOrder_;
    size_t liveCount_ = 0;
    std::vector<Component*> components_;  // attach order
    std::vector<Component*> updaters_;    // those whose class has an update, in attach order
    // Rigid bodies and nav agents in attach order (one list, so their relative order holds).
    std::vector<Component*> movers_;
    // Destroyed objects stay allocated until the lists above are compacted, so no new component can reuse
    // an address that is still listed.
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<Component*> pendingStart_;
    std::vector<ObjectId> toDestroy_;
    std::vector<Delayed> delayed_;
    // Buffers the frame's steps reuse, so that a steady frame allocates nothing.
    std::vector<ObjectId> activeStack_;
    std::vector<Object*> subtreeScratch_;
    std::vector<Object*> destroyScratch_;
    std::vector<Component*> startBatch_;
    std::vector<ObjectId> destroyBatch_;
    std::vector<ObjectId> dueScratch_;
    std::vector<RoutineEntry> routines_;
    Component* runningOwner_ = nullptr;  // owner of the routine being resumed
    bool stopRunning_ = false;
    std::vector<Collider*> colliders_;
    std::unordered_map<std::uint32_t, Collider*> colliderById_;
    std::unique_ptr<TriggerGrid> triggerGrid_;
    bool componentsDirty_ = false;
    // Dead components and objects still listed. Compacting walks every list, so it waits until they are a
    // fair share of them: a court where something leaves most frames would otherwise pay for the whole world
    // each time.
    size_t deadListed_ = 0;

    Input input_;
    Random random_;
    float dt_ = 0, unscaledDt_ = 0, timeScale_ = 1;
    // Summed in double: a float clock gains seconds an hour once it is large next to the frame time.
    double time_ = 0;
    std::uint64_t layoutPass_ = 0;
    std::uint64_t structureVersion_ = 1;
    std::uint64_t hierarchyVersion_ = 1;
    std::uint64_t anchoredVersion_ = ~std::uint64_t(0);  // the UIRect pool's changes when listed
    std::vector<UIRect*> anchoredRects_;                 // those anchored when a rectangle last came or went
    Vec4 safeInsets_{0, 0, 0, 0};
    std::uint64_t frame_ = 0;
    int screenW_ = 1280, screenH_ = 720;
    std::uint64_t hookExceptions_ = 0;
    std::vector<Cue> cues_;
    std::uint64_t programmingErrors_ = 0;
    std::vector<const char*> reportedErrors_;
    bool tearingDown_ = false;  // the world is ending: nothing new may be made
    World* previous_ = nullptr;
    std::uint64_t serial_ = 0;
    FrameProfile profile_;
    ProfileTotals totals_;
};

// Frame time and time scale of the current world, as components read them.
struct Time {
    static float deltaTime() { return World::current()->deltaTime(); }
    static float time() { return World::current()->time(); }
    static float timeScale() { return World::current()->timeScale(); }
    static void setTimeScale(float s) { World::current()->setTimeScale(s); }
};

// Raised for a behaviour-state value outside its enumeration: a programming error.
class ProgrammingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class EnumOutOfRange : public std::logic_error {
public:
    EnumOutOfRange(const char* enumName, int value);
};
[[noreturn]] void throwEnumOutOfRange(const char* enumName, int value);

void logHookException(Component* c, const char* hook, const char* what);

// Inline: every handle, parent link and child list resolves through it.
inline Object* World::get(ObjectId id) const {
    if (!id || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    if (s.serial != id.serial || !s.object || s.object->destroyed_) return nullptr;
    return s.object.get();
}

template <class T>
World::Pool& World::pool() const {
    int q = queryTypeOf<T>();
    if (size_t(q) < pools_.size() && pools_[size_t(q)]) return *pools_[size_t(q)];
    return makePool(q, [](Component* c) -> void* { return componentCast<T>(c); });
}

template <class A, class... More, class F>
void World::each(F&& fn) const {
    Pool& p = pool<A>();
    for (size_t i = 0, n = p.comps.size(); i < n; ++i) {
        Component* c = p.comps[i];
        if (c->dead_ || c->object_->destroyed_) continue;
        A* a = static_cast<A*>(p.ptrs[i]);
        if constexpr (sizeof...(More) == 0) {
            fn(*a);
        } else {
            Object* o = c->object_;
            std::tuple<More*...> rest{o->GetComponent<More>()...};
            if (std::apply([](auto*... q) { return ((q != nullptr) && ...); }, rest))
                std::apply([&](auto*... q) { fn(*a, *q...); }, rest);
        }
    }
}

template <class T>
T* World::findObjectOfType() const {
    Pool& p = pool<T>();
    for (size_t i = 0; i < p.comps.size(); ++i)
        if (!p.comps[i]->dead_ && !p.comps[i]->object_->destroyed_) return static_cast<T*>(p.ptrs[i]);
    return nullptr;
}

template <class T>
size_t World::count() const {
    Pool& p = pool<T>();
    size_t n = 0;
    for (Component* c : p.comps) n += !c->dead_ && !c->object_->destroyed_;
    return n;
}

template <class F>
void World::guarded(Component* c, const char* hook, F&& f) {
    if (rethrowExceptions) {
        f();
        return;
    }
    try {
        f();
    } catch (const std::exception& e) {
        ++hookExceptions_;
        logHookException(c, hook, e.what());
    }
}

}  // namespace eng
