#pragma once
// A benchmark's own content folder: one scene beside the game's templates and models, shared while it
// lives, with a private data folder for the saves.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace benchcontent {

namespace fs = std::filesystem;
using eng::json;

inline json readJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return json::parse(in);
}

// A content folder holding the one scene plus the game's templates, shared while it lives so that
// templates instantiated at run time come from it, and a private data folder for the saves.
class BenchContent {
public:
    explicit BenchContent(const json& scene) {
        const fs::path game = MC_DEFAULT_CONTENT_DIR;
        std::string tmpl = (fs::temp_directory_path() / "mc-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root_ = tmpl;
        fs::create_directories(root_ / "scenes");
        fs::create_directories(root_ / "data");
        fs::copy(game / "templates", root_ / "templates", fs::copy_options::recursive);
        if (fs::exists(game / "models"))
            fs::copy(game / "models", root_ / "models", fs::copy_options::recursive);
        json build = readJson(game / "build.json");
        // Twice, so that a scene with an exit has a next scene to lead to: itself again.
        build["scenes"] = {"bench", "bench"};
        std::ofstream(root_ / "build.json") << build.dump();
        std::ofstream(root_ / "scenes" / "bench.json") << scene.dump();
        eng::Application::setPersistentDataPath((root_ / "data").string());
        mc::SaveLoadSystem::instance.reset();
        eng::Debug::clear();
        eng::Haptics::reset();
        eng::Application::resetCounters();
        auto content = std::make_unique<eng::Content>(root_.string());
        content_ = content.get();
        eng::Content::setShared(std::move(content));
        scenes_ = std::make_unique<eng::SceneManager>(*content_);
        scenes_->loadScene("bench");
        scenes_->world().rethrowExceptions = true;
    }
    ~BenchContent() {
        scenes_.reset();
        eng::Content::setShared(nullptr);
        mc::savefile::waitForDurability();
        mc::SaveLoadSystem::instance.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    eng::SceneManager& scenes() { return *scenes_; }

private:
    fs::path root_;
    eng::Content* content_ = nullptr;
    std::unique_ptr<eng::SceneManager> scenes_;
};

}  // namespace benchcontent
