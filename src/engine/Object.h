#pragma once
#include <cstdint>
#include <memory>
#include <string>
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
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // Only for building objects before their hooks are live.
    void setActiveFlagForBuild(bool a) { activeSelf_ = a; }

    // Transform: local pose relative to the parent; the world pose is derived and cached until this
    // object or an ancestor changes.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        markDirty();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q;
        markDirty();
    }
    void setLocalScale(const Vec3& s) {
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
        return worldMatrix_;
    }
    const Mat4& worldToLocal() const;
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
    Object* find(const std::string& path) const;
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
    Component* attach(std::unique_ptr<Component> c);
    void markDirty();
    void refresh() const;

    World* world_;
    ObjectId id_;
    bool activeSelf_ = true;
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
    mutable bool inverseDirty_ = true;
    mutable bool rootPose_ = false;  // the world pose was last made without a parent
    mutable std::uint32_t version_ = 0;
};

}  // namespace eng
