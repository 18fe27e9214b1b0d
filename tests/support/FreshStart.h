#pragma once
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"

namespace mctest {

// What a test of the game starts from, the base of the fixtures that load scenes, write content or read the
// record: a data folder of its own, which the game saves into, and the log and process-wide counters
// cleared. When it ends, the writes still under way land before the folder goes: a flush into a folder
// already removed would be reported to the next test.
class FreshStart {
public:
    explicit FreshStart(const std::string& prefix) {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("mc-" + prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        eng::Application::setPersistentDataPath(dataDir());
        eng::Debug::clear();
        eng::Haptics::reset();
        eng::Application::resetCounters();
    }
    ~FreshStart() {
        mc::savefile::waitForDurability();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    FreshStart(const FreshStart&) = delete;
    FreshStart& operator=(const FreshStart&) = delete;

    // Where the game keeps the record and the files beside it.
    std::string dataDir() const { return (folder_ / "data").string(); }

protected:
    // The test's own folder, with the data folder in it: room for content a fixture writes.
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// The record a returning player left in the data folder: `edit` changes a fresh one, which is then saved.
// What the saving logged is no part of what the test looks at.
inline void saveRecord(const std::function<void(mc::SaveLoadSystem&)>& edit) {
    mc::SaveLoadSystem::instance.reset();
    mc::SaveLoadSystem::Load();
    edit(*mc::SaveLoadSystem::instance);
    mc::SaveLoadSystem::Save();
    mc::SaveLoadSystem::waitForWrites();
    eng::Debug::clear();
}

}  // namespace mctest
