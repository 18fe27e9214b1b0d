/*
 * Numbers concrete component classes and the types they are looked up as, which give the row and
 * column in the cast table. Registering a class makes its record and empty row together;
 * componentCast fills the entries later. A separate map from names to factories lets scene files
 * create components.
 */
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"

namespace eng::detail {
namespace {
struct Types {
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    int queries = 0;
};
Types& types() {
    static Types t;
    return t;
}
}  // namespace

const ComponentType& registerComponentType(const std::type_info& type, bool updates) {
    Types& t = types();
    auto& slot = t.byType[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<ComponentType>();
        // The table's size before the row below is added, so the first class gets 0 and row 0;
        // keep this order.
        slot->index = int(castTable().size());
        slot->updates = updates;
        castTable().emplace_back();
    }
    return *slot;
}

const ComponentType& componentTypeOf(const std::type_info& type) {
    Types& t = types();
    auto it = t.byType.find(std::type_index(type));
    // A class never seen through AddComponent or the registry: assume it updates.
    return it != t.byType.end() ? *it->second : registerComponentType(type, true);
}

int newQueryType() { return types().queries++; }
int queryTypeCount() { return types().queries; }

CastEntry& castEntryGrow(int concreteType, int queryType) {
    auto& row = castTable()[size_t(concreteType)];
    // With 3 query types numbered, the row grows to 11 entries. Resizing can move them, so earlier
    // references into this row may dangle.
    if (size_t(queryType) >= row.size()) row.resize(size_t(types().queries) + 8);
    return row[size_t(queryType)];
}

}  // namespace eng::detail

namespace eng {

namespace {
// Component classes by the name scene files give them.
std::map<std::string, ComponentRegistry::Factory>& factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

// A repeated name replaces the earlier factory.
void ComponentRegistry::add(const std::string& name, Factory f) { factories()[name] = std::move(f); }
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}
bool ComponentRegistry::has(const std::string& name) { return factories().count(name) != 0; }
std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> n;
    for (auto& [k, v] : factories()) n.push_back(k);
    return n;
}

}  // namespace eng
