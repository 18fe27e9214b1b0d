/*
 * Keeps the hierarchy, transform and active state of scene objects as local values plus caches
 * derived from them. A setter writes the local value and marks the subtree dirty; a getter
 * recomputes the world pose on demand, bringing dirty ancestors up to date first, and the matrix
 * and its inverse wait until they are asked for. The active answer goes the other way: it is
 * pushed down the subtree as soon as a flag or parent changes. Objects are linked by ids resolved
 * through the World, so re-parenting edits parent_ and both affected lists together.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cstring>

#include "engine/Component.h"
#include "engine/World.h"

namespace eng {

Object::Object(World* world, ObjectId id, std::string n) : name(std::move(n)), world_(world), id_(id) {}
Object::~Object() = default;

// Reads the parent's cached answer instead of walking up, so a parent has to be brought up to date
// before its children.
bool Object::computeActiveChain() const {
    if (!activeSelf_) return false;
    const Object* p = parent();
    return p ? p->activeChain_ : true;
}

void Object::refreshActiveChain() {
    bool now = computeActiveChain();
    if (now == activeChain_) return;
    activeChain_ = now;
    // Only the branches whose answer moves are walked: a child inactive on its own stays so.
    static std::vector<Object*> stack;
    // Entries below base belong to whoever was already using the shared stack; this call pops only
    // its own.
    size_t base = stack.size();
    for (auto cid : children_)
        if (Object* c = world_->slotObject(cid)) stack.push_back(c);
    while (stack.size() > base) {
        Object* o = stack.back();
        stack.pop_back();
        bool v = o->computeActiveChain();
        if (v == o->activeChain_) continue;
        o->activeChain_ = v;
        for (auto cid : o->children_)
            if (Object* c = world_->slotObject(cid)) stack.push_back(c);
    }
}

void Object::setActiveFlagForBuild(bool a) {
    activeSelf_ = a;
    refreshActiveChain();
}

// Setting the flag under an inactive parent changes activeSelf_ but not the answer in the
// hierarchy, so nothing is propagated then. The caches are updated first, so that whatever
// propagateActive runs reads the new state.
void Object::SetActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    refreshActiveChain();
    bool after = activeInHierarchy();
    if (before != after) world_->propagateActive(this, after);
}

Object* Object::parent() const { return parent_ ? world_->get(parent_) : nullptr; }

void Object::refresh() const {
    // A root that only moved keeps its turn and scale: of a matrix already made, the last column alone changes.
    // (Asked before the parent is looked up: a parent gone leaves parent_ set, and takes the longer way to
    // the same pose.)
    if (!parent_ && !poseParent_ && !matrixDirty_ && std::memcmp(&localRotation_, &worldRotation_, sizeof(Quat)) == 0 &&
        std::memcmp(&localScale_, &worldScale_, sizeof(Vec3)) == 0) {
        worldMatrix_[3] = Vec4(localPosition_, 1);
        worldPosition_ = localPosition_;
        dirty_ = false;
        inverseDirty_ = true;
        ++version_;
        return;
    }
    Object* p = parent();
    poseParent_ = p;
    if (p) {
        // This call also brings the parent's own pose up to date, and so on upwards. An object
        // therefore never becomes clean under a dirty parent, which the early return in markDirty
        // relies on.
        const Mat4& pw = p->localToWorld();
        // The position by the parent's point transform rather than the product's last column: the two
        // round differently, and positions have always been the former.
        worldPosition_ = Vec3(pw * Vec4(localPosition_, 1));
        worldRotation_ = glm::normalize(p->rotation() * localRotation_);
        // Multiplied per component, so it only approximates a turned child of an unevenly scaled
        // parent: with parent scale (2, 1, 1) and the child turned 90 degrees about z, the matrix
        // stretches the child's y, yet this puts the 2 in x.
        worldScale_ = p->lossyScale() * localScale_;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
    matrixDirty_ = true;
    inverseDirty_ = true;
    ++version_;
}

void Object::refreshMatrix() const {
    // T * R * S, composed directly. The parent's matrix is the one the pose came from: a change to it would
    // have marked this object dirty.
    Mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1);
    worldMatrix_ = poseParent_ ? poseParent_->localToWorld() * m : m;
    // One counter for all objects, raised before use, so 0 is left to mean a matrix never made.
    static std::uint64_t basisSerials = 0;
    basisSerial_ = ++basisSerials;
    matrixDirty_ = false;
}

void Object::markDirty() {
    if (dirty_) return;
    dirty_ = true;
    inverseDirty_ = true;
    if (children_.empty()) return;
    // Iterative, since hierarchies from content can be deep; the buffer is reused, as this runs for every
    // move of every object.
    static std::vector<Object*> stack;
    size_t base = stack.size();
    for (auto cid : children_)
        if (Object* c = world_->slotObject(cid)) stack.push_back(c);
    while (stack.size() > base) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->dirty_) continue;
        o->dirty_ = true;
        o->inverseDirty_ = true;
        for (auto cid : o->children_)
            if (Object* c = world_->slotObject(cid)) stack.push_back(c);
    }
}

const Mat4& Object::worldToLocal() const {
    // Has to come before the flag is tested, since a refresh inside it sets inverseDirty_.
    const Mat4& m = localToWorld();
    if (inverseDirty_) {
        inverse_ = glm::inverse(m);
        inverseDirty_ = false;
    }
    return inverse_;
}

Vec3 Object::position() const {
    if (dirty_) refresh();
    return worldPosition_;
}

void Object::setPosition(const Vec3& pos) {
    Object* p = parent();
    // With an unturned parent at (10, 0, 0) scaled by 2, a world position of (14, 0, 0) is stored
    // as local (2, 0, 0).
    setLocalPosition(p ? p->inverseTransformPoint(pos) : pos);
}

Quat Object::rotation() const {
    if (dirty_) refresh();
    return worldRotation_;
}

void Object::setRotation(const Quat& q) {
    Object* p = parent();
    setLocalRotation(p ? glm::normalize(glm::inverse(p->rotation()) * q) : glm::normalize(q));
}

Vec3 Object::eulerAngles() const { return quatToEuler(rotation()); }
void Object::setEulerAngles(const Vec3& d) { setRotation(eulerToQuat(d)); }

Vec3 Object::lossyScale() const {
    if (dirty_) refresh();
    return worldScale_;
}

Vec3 Object::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 Object::inverseTransformPoint(const Vec3& w) const { return Vec3(worldToLocal() * Vec4(w, 1)); }

void Object::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, up));
}

void Object::setParent(Object* p, bool keepWorld) {
    if (p == parent()) return;
    if (p && p->world_ != world_) {
        world_->programmingError("parent in another world",
                                 "setParent of \"" + path() + "\" to \"" + p->path() +
                                     "\", an object of another world; objects move between worlds only by "
                                     "instantiating them anew");
        return;
    }
    // Starts at p itself, so an object given as its own parent is caught too.
    for (Object* a = p; a; a = a->parent())
        if (a == this) {
            world_->programmingError("parenting cycle",
                                     "setParent of \"" + path() + "\" to \"" + p->path() +
                                         "\" would make it its own ancestor; detach the other object first");
            return;
        }
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy();
    if (Object* old = parent()) {
        auto& ch = old->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), id_), ch.end());
    } else {
        auto& r = world_->roots_;
        r.erase(std::remove(r.begin(), r.end(), id_), r.end());
    }
    parent_ = p ? p->id() : ObjectId{};
    ++world_->structureVersion_;
    ++world_->hierarchyVersion_;
    if (p)
        p->children_.push_back(id_);
    else
        world_->roots_.push_back(id_);
    refreshActiveChain();
    // Needed even though the setters below mark as well: they return early when the local value is
    // unchanged, and the same local pose under a new parent is another world pose.
    markDirty();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes 3 locally. A zero parent scale
        // cannot be divided out, so the world value is stored as it is.
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) world_->propagateActive(this, nowActive);
}

Object* Object::child(int i) const {
    if (i < 0 || i >= int(children_.size())) return nullptr;
    return world_->get(children_[size_t(i)]);
}

Object* Object::find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<Object*>(this);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto cid : children_) {
        Object* c = world_->get(cid);
        if (c && c->name == head) {
            if (slash == std::string::npos) return c;
            // A failed branch does not end the search: with two children named a, the path a/b is
            // tried below the second when the first has no b.
            if (Object* r = c->find(path.substr(slash + 1))) return r;
        }
    }
    return nullptr;
}

std::string Object::path() const {
    std::string p = name;
    for (Object* a = parent(); a; a = a->parent()) p = a->name + "/" + p;
    return p;
}

Object* Object::root() {
    Object* o = this;
    while (Object* p = o->parent()) o = p;
    return o;
}

Component* Object::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    if (!raw->type_) raw->type_ = &detail::componentTypeOf(typeid(*raw));
    raw->object_ = this;
    components_.push_back(std::move(c));
    // Told last, when the component already has its type, its object and its owner.
    world_->onComponentAttached(raw);
    return raw;
}

Component* Object::addComponentByName(const std::string& typeName) {
    auto c = ComponentRegistry::create(typeName);
    if (!c) return nullptr;
    return attach(std::move(c));
}

}  // namespace eng
