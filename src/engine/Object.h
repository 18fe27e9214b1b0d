#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace eng {

class World;
class Component;

// A scene object: transform, name, tag, layer, active flag and components. Owned by its World.
class Object {
public:
    Object(World* world, ObjectId id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    World* world() const { return world_; }

    std::string name;
    std::string tag;
    int layer = 0;

    // Destroyed objects read as gone to every reference from the destroy call on.
    bool destroyed() const { return destroyed_; }

    // Active flags.
    bool activeSelf() const { return activeSelf_; }
    // Asked per updater, per rectangle and per trigger every frame: kept up to date, not walked.
    bool activeInHierarchy() const { return !destroyed_ && activeChain_; }
    void SetActive(bool active);
    // Only for building objects before their hooks are live.
    void setActiveFlagForBuild(bool a);

    // Transform: local pose relative to the parent; the world pose is derived and cached until this
    // object or an ancestor changes.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    // Setting the value a pose already holds (bit for bit) leaves it, and its subtree's world poses, as
    // they are: layouts and camera-facing widgets do so every frame.
    void setLocalPosition(const Vec3& p) {
        if (sameBits(localPosition_, p)) return;
        localPosition_ = p;
        markDirty();
    }
    void setLocalRotation(const Quat& q) {
        if (sameBits(localRotation_, q)) return;
        localRotation_ = q;
        markDirty();
    }
    void setLocalScale(const Vec3& s) {
        if (sameBits(localScale_, s)) return;
        localScale_ = s;
        markDirty();
    }
    // Changes each time the world pose is recomputed: lets caches of derived shapes tell they are stale.
    std::uint32_t transformVersion() const {
        if (dirty_) refresh();
        return version_;
    }

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }
    const Mat4& localToWorld() const {
        if (dirty_) refresh();
        if (matrixDirty_) refreshMatrix();
        return worldMatrix_;
    }
    const Mat4& worldToLocal() const;
    // Changes (across all objects, never repeating) each time the matrix's turn-and-scale columns are made
    // again; a root that only moved keeps them and this. Lets a box collider keep its axes without comparing.
    std::uint64_t basisSerial() const {
        localToWorld();
        return basisSerial_;
    }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Turns so that forward points at `target`, with `up` as the up direction.
    void lookAt(const Vec3& target, const Vec3& up = kUp);

    Object* parent() const;
    // Re-parenting keeps the world pose when keepWorld is true (the usual case).
    void setParent(Object* parent, bool keepWorld = true);
    int childCount() const { return int(children_.size()); }
    Object* child(int index) const;
    // Direct child by name, or a slash-separated path of names below this object.
    Object* find(std::string_view path) const;
    // Slash-separated names from the root of the scene.
    std::string path() const;
    Object* root();

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* addComponentByName(const std::string& typeName);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    template <class T>
    static bool sameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    Component* attach(std::unique_ptr<Component> c);
    void markDirty();
    void refresh() const;
    void refreshMatrix() const;
    // Brings activeChain_ of this object and its subtree up to date after its flag or parent changed.
    void refreshActiveChain();
    bool computeActiveChain() const;

    World* world_;
    ObjectId id_;
    bool activeSelf_ = true;
    // Its own flag and those of its ancestors up to the first one gone (a destroyed parent ends the chain,
    // as it did when this was walked); destroyed_ is looked at separately.
    bool activeChain_ = true;
    bool destroyed_ = false;
    bool live_ = false;  // hooks run for it (false while a scene or template is being built)
    ObjectId parent_;
    std::vector<ObjectId> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    // The world pose, valid while dirty_ is clear. A dirty object's whole subtree is dirty too, so marking
    // stops at the first object already marked.
    mutable Mat4 worldMatrix_{1};
    mutable Mat4 inverse_{1};
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool dirty_ = true;
    // The matrix is made when asked (most moved objects are only asked where they are), from the parent the
    // pose was derived from.
    mutable bool matrixDirty_ = true;
    mutable const Object* poseParent_ = nullptr;
    mutable bool inverseDirty_ = true;
    mutable std::uint32_t version_ = 0;
    mutable std::uint64_t basisSerial_ = 0;
};

}  // namespace eng
