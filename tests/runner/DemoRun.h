#pragma once
// Running the tools of the binary inside the test process, and finding things in the dumps they write.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Dump.h"

namespace demorun {

using eng::json;

// Runs one tool with its output captured; the tool's exit code.
inline int runTool(int (*tool)(int, char**), std::vector<std::string> args, std::string* out = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream o, e;
    auto* oldOut = std::cout.rdbuf(o.rdbuf());
    auto* oldErr = std::cerr.rdbuf(e.rdbuf());
    int rc = tool(int(args.size()), argv.data());
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    if (out) *out = o.str();
    return rc;
}

// An object of a scene file (by name) or of a dump (by path).
inline const json* find(const json& objects, const std::string& name) {
    for (auto& o : objects)
        if (o.value("name", "") == name || o.value("path", "") == name) return &o;
    return nullptr;
}

inline const json* component(const json& o, const std::string& type) {
    for (auto& c : o["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

}  // namespace demorun
