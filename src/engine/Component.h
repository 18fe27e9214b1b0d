#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace eng {

class FieldIO;
class Collider;
class Component;

// What the engine knows of a concrete component class: a dense number for the cast table and whether it
// has a per-frame update worth calling.
struct ComponentType {
    int index = 0;
    bool updates = true;
};

namespace detail {
const ComponentType& registerComponentType(const std::type_info& type, bool updates);
const ComponentType& componentTypeOf(const std::type_info& type);
int newQueryType();
// How a concrete class converts to a queried type: unknown until first asked, then no, or yes at an offset
// that is fixed for the complete object's class.
struct CastEntry {
    std::int8_t state = 0;  // 0 unknown, 1 no, 2 yes
    std::ptrdiff_t offset = 0;
};
// [concrete][query], rows grown on demand: looked up by every GetComponent, so the common case is inline.
inline std::vector<std::vector<CastEntry>>& castTable() {
    static std::vector<std::vector<CastEntry>> table;
    return table;
}
CastEntry& castEntryGrow(int concreteType, int queryType);
inline CastEntry& castEntry(int concreteType, int queryType) {
    auto& row = castTable()[size_t(concreteType)];
    if (size_t(queryType) < row.size()) return row[size_t(queryType)];
    return castEntryGrow(concreteType, queryType);
}
int queryTypeCount();
}  // namespace detail

// A number per type a component can be looked up as (a component class, a base or an interface).
template <class T>
int queryTypeOf() {
    static const int id = detail::newQueryType();
    return id;
}

template <class T>
constexpr bool overridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}

template <class T>
const ComponentType& componentTypeOf() {
    static const ComponentType& t = detail::registerComponentType(typeid(T), overridesUpdate<T>());
    return t;
}

// Base of every component. The hooks follow the engine contract: Awake once when the object is first
// active, OnEnable each time it becomes active, Start once before the first Update, and so on.
class Component {
public:
    virtual ~Component() = default;
    virtual const char* typeName() const = 0;
    // Declares the fields by their game names, for scene files and the world dump.
    virtual void reflect(FieldIO&) {}
    // Content checks beyond single fields (table lengths and the like); add one line per problem.
    virtual void validate(std::vector<std::string>& problems) const {}
    // Methods a UI button can call by name; return false for an unknown name.
    virtual bool invoke(const std::string& method, const std::vector<float>& args) { return false; }

    Object* gameObject() const { return object_; }
    Object* transform() const { return object_; }
    World* world() const { return object_->world(); }
    std::uint64_t serial() const { return serial_; }
    const ComponentType& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    // Starts a routine: it runs now up to its first wait, and ends when this component's object goes.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Whether its start hook has run: a component under an inactive parent waits for it.
    bool hasStarted() const { return started_; }

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    std::uint64_t serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and no OnDisable since
    bool startQueued_ = false;
    bool dead_ = false;  // its object was destroyed; freed once the world's lists drop it
};

// A reference to a component (or an interface a component implements) that reads empty once the
// object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) { reset(p); }
    void reset(T* p = nullptr);
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    ObjectId objectId() const { return id_; }

private:
    ObjectId id_;
    T* ptr_ = nullptr;
    Component* comp_ = nullptr;
};

// A reference to a scene object (or its transform) that reads empty once the object is gone.
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(Object* o) { reset(o); }
    void reset(Object* o = nullptr) {
        id_ = o ? o->id() : ObjectId{};
        ptr_ = o;
    }
    Object* get() const;
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjRef& o) const { return get() == o.get(); }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
    Object* ptr_ = nullptr;
};

// Looks up a live object by handle in the world that owns the current frame.
Object* resolveObject(ObjectId id);

template <class T>
void Ref<T>::reset(T* p) {
    ptr_ = p;
    comp_ = p ? dynamic_cast<Component*>(p) : nullptr;
    id_ = comp_ ? comp_->gameObject()->id() : ObjectId{};
    if (!comp_) ptr_ = nullptr;
}

template <class T>
T* Ref<T>::get() const {
    if (!ptr_) return nullptr;
    return resolveObject(id_) ? ptr_ : nullptr;
}

inline Object* ObjRef::get() const { return ptr_ ? resolveObject(id_) : nullptr; }

// Component type registry, so scene files can name components.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void add(const std::string& name, Factory f);
    static std::unique_ptr<Component> create(const std::string& name);
    static bool has(const std::string& name);
    static std::vector<std::string> names();
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        componentTypeOf<T>();
        ComponentRegistry::add(name, [] { return std::unique_ptr<Component>(new T()); });
    }
};

// The component as T (its class, a base or an interface it implements), or null. One table look-up
// after the first cast of each class to T.
template <class T>
T* componentCast(Component* c) {
    detail::CastEntry& e = detail::castEntry(c->type().index, queryTypeOf<T>());
    if (e.state == 2) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
    if (e.state == 1) return nullptr;
    T* t = dynamic_cast<T*>(c);
    e.state = t ? 2 : 1;
    if (t) e.offset = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
    return t;
}
template <class T>
const T* componentCast(const Component* c) {
    return componentCast<T>(const_cast<Component*>(c));
}

// In the class body: names the component type.
#define ENG_COMPONENT(Type)                         \
public:                                             \
    static constexpr const char* kTypeName = #Type; \
    const char* typeName() const override { return #Type; }

// In one source file: makes the type known to scene files.
#define ENG_REGISTER_COMPONENT(Type) static ::eng::ComponentRegistrar<Type> eng_registrar_##Type(#Type)

// ---- Object template members

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->type_ = &componentTypeOf<T>();
    attach(std::move(c));
    return raw;
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (T* t = componentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (T* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (int i = 0; i < childCount(); ++i)
        if (auto* t = child(i)->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace eng
