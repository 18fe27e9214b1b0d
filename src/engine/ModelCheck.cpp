// The content folder's check of its models: every model file, and every model its scenes and templates name.
#include <algorithm>
#include <filesystem>

#include "engine/JsonFile.h"
#include "engine/Limits.h"
#include "engine/ModelFile.h"

namespace fs = std::filesystem;

namespace mc::render {

using eng::ContentError;
using eng::json;

namespace {

// Every Model component of a scene or template description, with the path of its object.
void modelRefs(const json& obj, const std::string& parentPath,
               std::vector<std::pair<std::string, std::string>>& out) {
    // An entry that is not an object adds nothing and raises no error, so one malformed child does
    // not stop the walk.
    if (!obj.is_object()) return;
    std::string name =
        obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "Object";
    // Names are joined from the root down: a "Lamp" under "Room" gives "Room/Lamp", and an unnamed
    // child there gives "Room/Object".
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // The is_object test comes first because value() throws on other types. A missing "type"
    // becomes null, which never equals "Model".
    if (obj.contains("components") && obj["components"].is_array())
        for (auto& c : obj["components"])
            if (c.is_object() && c.value("type", json()) == "Model" && c.contains("mesh") &&
                c["mesh"].is_string())
                out.push_back({path, c["mesh"].get<std::string>()});
    if (obj.contains("children") && obj["children"].is_array())
        for (auto& ch : obj["children"]) modelRefs(ch, path, out);
}

}  // namespace

std::vector<std::string> checkModels(const std::string& contentDir) {
    // The same ModelFiles object checks the folder and then answers the lookups below, so both use
    // one directory and one naming rule.
    ModelFiles files(contentDir + "/models");
    std::vector<std::string> problems = files.check();
    for (const char* folder : {"scenes", "templates"}) {
        std::string dir = contentDir + "/" + folder;
        std::error_code ec;
        if (!fs::exists(dir, ec)) continue;
        std::vector<fs::path> paths;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") paths.push_back(e.path());
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(paths.begin(), paths.end());
        for (auto& p : paths) {
            json j;
            try {
                // The folder is compared as a std::string, because two const char pointers would
                // compare by address.
                j = eng::readContentJson(p.string(),
                                         folder == std::string("scenes") ? eng::limits::kMaxSceneFileBytes
                                                                         : eng::limits::kMaxTemplateFileBytes,
                                         "a content file");
            } catch (const ContentError&) {
                continue;  // the scene check reports it
            }
            std::vector<std::pair<std::string, std::string>> refs;
            // With an "objects" list each entry is a root of its own; otherwise the whole document
            // is taken as one root object.
            if (j.is_object() && j.contains("objects") && j["objects"].is_array())
                for (auto& o : j["objects"]) modelRefs(o, "", refs);
            else
                modelRefs(j, "", refs);
            // Only a missing file is reported here. A model that exists but does not parse is
            // already in the list from files.check().
            for (auto& [path, mesh] : refs)
                if (!files.exists(mesh))
                    problems.push_back(p.string() + ": object \"" + path +
                                       "\": component Model: \"mesh\": no model \"" + mesh + "\" (" +
                                       files.fileOf(mesh) + ")");
        }
    }
    return problems;
}

}  // namespace mc::render
