// The runner's view of the save file: failures reach stderr once each, and a start reads the file once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "runner/SimCommand.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind: its exit code, its stderr and the raw text of its dump file, which
// stays empty if no dump could be read.
struct SimRun {
    int rc = 0;
    std::string err, dump;
};

// Plays the kitchen demo for half a second on the given data folder. The script and the dump go in
// the folder's parent, so the data folder holds only what the test and the game put there.
SimRun sim(const fs::path& data, const std::string& input) {
    const fs::path dir = data.parent_path();
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the run opens it.
    std::ofstream(dir / "in.jsonl") << input;
    std::vector<std::string> args = {"sim",
                                     "--scene",
                                     "kitchen-demo",
                                     "--seconds",
                                     "0.5",
                                     "--input",
                                     (dir / "in.jsonl").string(),
                                     "--dump",
                                     (dir / "d.json").string(),
                                     "--data-dir",
                                     data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The instance outlives a run within the test process. Left in place, it could hand an earlier
    // test's record to this one, and the file would not be loaded afresh.
    mc::SaveLoadSystem::instance.reset();  // a new process
    SimRun r;
    testing::internal::CaptureStderr();
    r.rc = mc::runSimCommand(int(argv.size()), argv.data());
    r.err = testing::internal::GetCapturedStderr();
    std::ifstream in(dir / "d.json");
    r.dump.assign(std::istreambuf_iterator<char>(in), {});
    // Waits out pending save work before returning, since the caller goes on to inspect the folder
    // and then deletes it.
    mc::savefile::waitForDurability();
    return r;
}

// Returns the whole lines that hold the phrase, in order, so that a test can count reports as well
// as read them.
std::vector<std::string> linesWith(const std::string& text, const std::string& phrase) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find(phrase) != std::string::npos) out.push_back(l);
    return out;
}

struct TempDir {
    fs::path path;
    explicit TempDir(const char* name) {
        // The process id keeps test processes running side by side apart, and the name does so for
        // tests within one process. A folder left over under the same name is removed first, so
        // data starts empty.
        path = fs::temp_directory_path() / ("mc-simsave-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(path);
        fs::create_directories(path / "data");
    }
    ~TempDir() { fs::remove_all(path); }
};

// The kitchen demo saves at each dev key press; with save.dat a folder every one of them fails.
TEST(SimSaves, AFailingSaveIsOneStderrLineNotOnePerSave) {
    TempDir tmp("folder");
    // A folder in the file's place makes saving fail whoever runs the test, which file permissions
    // would not do for root.
    fs::create_directories(tmp.path / "data" / "save.dat");
    const SimRun r = sim(tmp.path / "data",
                      "{\"t\":0.1,\"key\":\"S\"}\n{\"t\":0.2,\"key\":\"S\"}\n{\"t\":0.3,\"key\":\"C\"}\n");
    // Failing to save does not fail the run; the player could go on playing, so the exit code
    // stays 0.
    EXPECT_EQ(r.rc, 0) << r.err;
    const auto lines = linesWith(r.err, "progress not saved");
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("save.dat is a folder"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find((tmp.path / "data" / "save.dat").string()), std::string::npos) << lines[0];
    EXPECT_TRUE(fs::is_directory(tmp.path / "data" / "save.dat"));
}

TEST(SimSaves, AWorkingSaveIsSilent) {
    TempDir tmp("ok");
    const SimRun r = sim(tmp.path / "data", "{\"t\":0.1,\"key\":\"S\"}\n");
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(linesWith(r.err, "progress not saved").empty()) << r.err;
}

// Several components load the record in their start hooks; only the first Load opens the file.
TEST(SimSaves, AStartReadsTheFileOnce) {
    TempDir tmp("once");
    mc::SaveLoadSystem record;
    record.CharacterCarryCapacity = 5;
    // Encodes a record with a recognisable capacity of 5 and stores it as the save file the run
    // will find.
    mc::savefile::replaceAtomically((tmp.path / "data" / "save.dat").string(), record.encode(),
                                    mc::savefile::Durability::Now);
    // The counter covers the whole process, so only its growth across the run counts. It is taken
    // after the file is set up.
    const auto reads = mc::savefile::readsForTesting();
    const SimRun r = sim(tmp.path / "data", "");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(mc::savefile::readsForTesting() - reads, 1u);
    // Shows that the single read was put to use: the 5 from the file reached a text in the scene.
    EXPECT_NE(r.dump.find("Current Upgrade: 5"), std::string::npos);
}

}  // namespace
