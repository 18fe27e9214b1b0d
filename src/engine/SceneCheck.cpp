/*
 * Holds two separate lists of named scene rules, checks and advice, and runs each against a world.
 * Every rule appends its lines to one shared vector, so an empty result means no rule had anything
 * to report. Vectors are used so that rules run in the order they were added.
 */
#include "engine/SceneCheck.h"

#include <utility>

namespace eng {
namespace {
std::vector<std::pair<std::string, SceneChecks::Check>>& checks() {
    // Created on first use, because registrars call in during static initialisation.
    static std::vector<std::pair<std::string, SceneChecks::Check>> c;
    return c;
}
std::vector<std::pair<std::string, SceneChecks::Check>>& advice() {
    static std::vector<std::pair<std::string, SceneChecks::Check>> c;
    return c;
}
void put(std::vector<std::pair<std::string, SceneChecks::Check>>& list, const std::string& name,
         SceneChecks::Check check) {
    for (auto& [n, c] : list)
        if (n == name) {
            // Replacing in place keeps the rule's original position in the order.
            c = std::move(check);
            return;
        }
    list.emplace_back(name, std::move(check));
}
}  // namespace

void SceneChecks::addAdvice(const std::string& name, Check check) { put(advice(), name, std::move(check)); }

std::vector<std::string> SceneChecks::advise(const World& world) {
    std::vector<std::string> out;
    for (auto& [name, check] : advice()) check(world, out);
    return out;
}

void SceneChecks::add(const std::string& name, Check check) { put(checks(), name, std::move(check)); }

void SceneChecks::remove(const std::string& name) {
    // Searches the checks only; advice under the same name stays.
    std::erase_if(checks(), [&](const auto& c) { return c.first == name; });
}

std::vector<std::string> SceneChecks::run(const World& world) {
    std::vector<std::string> problems;
    for (auto& [name, check] : checks()) check(world, problems);
    return problems;
}

std::vector<std::string> SceneChecks::names() {
    std::vector<std::string> n;
    for (auto& [name, check] : checks()) n.push_back(name);
    return n;
}

}  // namespace eng
