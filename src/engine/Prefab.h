#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

// A template object: a named object description from content/templates, instantiated by the world.
struct Prefab {
    std::string name;
    std::shared_ptr<const nlohmann::ordered_json> desc;
    std::string file;
    // Component types of the template's root object, those of a template it is an instance of included,
    // so that a field holding the template can check what its instances will be.
    std::vector<std::string> rootComponents;
    explicit operator bool() const { return desc != nullptr; }
};

}  // namespace eng
