#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// A template object: a named object description from content/templates, instantiated by the world.
struct Prefab {
    std::string name;
    std::shared_ptr<const nlohmann::ordered_json> desc;
    std::string file;
    explicit operator bool() const { return desc != nullptr; }
};

}  // namespace eng
