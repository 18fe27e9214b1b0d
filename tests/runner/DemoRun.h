#pragma once
// Running the tools of the binary inside the test process, and finding things in the dumps they write.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Dump.h"
#include "runner/SaveCommand.h"
#include "runner/SimCommand.h"
#include "support/TempDir.h"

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

// A scripted sim of `scene` for `seconds`, from a data folder of its own under `tmp`: the dump, with the
// record the run saved under "record" (null without one) and the level file under "level" (discarded
// without one). False from `ran` where the sim did not exit 0.
inline json playScripted(const testsupport::TempDir& tmp, const std::string& scene, const std::string& walk,
                         double seconds, bool* ran = nullptr) {
    std::string at = std::to_string(seconds);
    std::string dumpFile = (tmp.path / ("d" + at + ".json")).string();
    std::string data = (tmp.path / ("data" + at)).string();
    eng::Debug::clear();
    int rc = runTool(mc::runSimCommand, {"sim", "--scene", scene, "--seconds", at, "--input", walk, "--dump",
                                         dumpFile, "--data-dir", data});
    if (ran) *ran = rc == 0;
    json d = json::parse(std::ifstream(dumpFile));
    std::string record;
    runTool(mc::runSaveCommand, {"save", "show", data + "/save.dat"}, &record);
    d["record"] = record.empty() ? json() : json::parse(record);
    d["level"] = json::parse(std::ifstream(data + "/level.json"), nullptr, false);
    return d;
}

}  // namespace demorun
