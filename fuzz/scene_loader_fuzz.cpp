// libFuzzer target for the scene loader. The input is the text of a content file, tried three ways: as a
// scene, as a template instantiated by a small scene, and as a model file. The folder is checked as
// check-content checks it, then each scene the check let through is loaded and run for a few frames, hooks
// and all. Every step must end normally or in a ContentError; anything else (a crash, another exception, a
// sanitizer report, a hang, a runaway allocation) is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/JsonFile.h"
#include "engine/Limits.h"
#include "engine/ModelFile.h"
#include "engine/SceneManager.h"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;

void write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A content folder of the game's templates and models, with the input added as scenes/fuzz.json and
// templates/fuzz.json. In memory where the machine has it.
void makeFolder() {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_dir = base / ("mc-scene-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(g_dir);
    for (const char* sub : {"scenes", "templates", "models", "data"}) fs::create_directories(g_dir / sub);
    fs::path src = fs::path(MC_SOURCE_DIR) / "content";
    for (const char* sub : {"templates", "models"})
        for (auto& e : fs::directory_iterator(src / sub))
            fs::copy_file(e.path(), g_dir / sub / e.path().filename());
    std::ofstream(g_dir / "build.json") << R"({"scenes": ["fuzz", "fuzz-instance"]})";
    // The template under test, instantiated as a scene would, under a camera and a canvas.
    std::ofstream(g_dir / "scenes" / "fuzz-instance.json")
        << R"({"objects": [{"name": "Main Camera", "position": [0, 10, -8], "rotation": [50, 0, 0],
               "components": [{"type": "Camera"}]},
              {"name": "Canvas", "components": [{"type": "Canvas"}],
               "children": [{"name": "Fuzzed", "template": "fuzz"}]}]})";
    eng::Application::setPersistentDataPath((g_dir / "data").string());
    // Gone again when the process ends normally (fork mode starts many); a crash leaves it for a look.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
}

bool g_verbose = false;  // MC_FUZZ_VERBOSE=1: print what was refused, to see what an input reaches

void refused(const eng::ContentError& e) {
    if (g_verbose) std::fprintf(stderr, "refused: %s\n", e.what());
}

// Loads a scene and runs a few frames of it: the creation, enable and start hooks, triggers, updates.
void play(const std::string& scene) {
    auto content = std::make_unique<eng::Content>(g_dir.string());
    eng::Content& c = *content;
    eng::Content::setShared(std::move(content));  // templates instantiated at run time come from here too
    {
        eng::SceneManager scenes(c);
        try {
            scenes.loadScene(scene);
            for (int i = 0; i < 8; ++i) scenes.frame(1.0f / 30);
            if (g_verbose)
                std::fprintf(stderr, "played %s: %zu objects\n", scene.c_str(), scenes.world().objectCount());
        } catch (const eng::ContentError& e) {
            refused(e);
        }
    }
    eng::Content::setShared(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* v = std::getenv("MC_FUZZ_VERBOSE");
    g_verbose = v && *v == '1';
    makeFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Past the largest file the loader reads, the size check alone answers; it is tested elsewhere.
    if (size > eng::limits::kMaxTemplateFileBytes) return -1;
    eng::Debug::clear();
    write(g_dir / "scenes" / "fuzz.json", data, size);
    write(g_dir / "templates" / "fuzz.json", data, size);
    // What check-content says of the folder's scenes and templates (the model text is read below).
    std::vector<std::string> problems = eng::Content(g_dir.string()).check();
    if (g_verbose)
        for (auto& p : problems) std::fprintf(stderr, "check: %s\n", p.c_str());
    // Then a few frames of each scene the check let through (a failed load must also fail cleanly, so
    // the others are loaded too, but less often).
    auto mentions = [&](const std::string& file) {
        for (auto& p : problems)
            if (p.find(file) != std::string::npos) return true;
        return false;
    };
    bool sceneBad = mentions("scenes/fuzz.json"), instanceBad = mentions("scenes/fuzz-instance.json");
    if (!sceneBad || size % 8 == 0) play("fuzz");
    if (!instanceBad || size % 8 == 1) play("fuzz-instance");
    // The same text as a model file, as check-content reads it.
    try {
        const std::string text(reinterpret_cast<const char*>(data), size);
        eng::json j = eng::parseContentJson(text, "models/fuzz.json");
        (void)mc::render::parseModel(j, "fuzz", "models/fuzz.json", nullptr);
    } catch (const eng::ContentError& e) {
        refused(e);
    }
    return 0;
}
