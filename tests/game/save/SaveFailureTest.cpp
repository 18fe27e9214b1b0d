// Saves that cannot reach the disk: each is reported once with a reason the player can act on, the
// record stays in memory, and the next save after the cause is gone writes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "support/FreshStart.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

class SaveFailureTest : public ::testing::Test, protected mctest::FreshStart {
protected:
    SaveFailureTest() : FreshStart("savefail") {}
    void SetUp() override {
        dir_ = dataDir();
        start();
    }
    void TearDown() override {
        savefile::pauseWritesForTesting(false);
        savefile::waitForDurability();
        savefile::failNextWriteForTesting(std::nullopt);
        savefile::failReadsForTesting(0);
        SaveLoadSystem::instance.reset();
        eng::SaveStatus::reset();
    }
    // A clean folder and a process that has loaded nothing yet.
    void start() {
        savefile::waitForDurability();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::Application::setPersistentDataPath(dir_.string());
        eng::Debug::clear();
        eng::SaveStatus::reset();
        SaveLoadSystem::instance.reset();
    }
    std::string file() const { return SaveLoadSystem::path(); }
    // Empty when save.dat is not a file.
    std::vector<std::uint8_t> bytes() const {
        if (!fs::is_regular_file(file())) return {};
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The money in the file, read as a fresh process would.
    int moneyOnDisk() const { return SaveLoadSystem::decode(savefile::readAll(file()))->TotalMoney; }
    int reportLines() const {
        int n = 0;
        for (const auto& l : eng::Debug::lines()) n += l.find("progress not saved") != std::string::npos;
        return n;
    }

    fs::path dir_;
};

struct Failure {
    const char* name;
    // Breaks saving after a record with 3 in the wallet was saved.
    std::function<void(const fs::path& dir)> breakIt;
    // Runs before every save while broken (the one-shot seams).
    std::function<void()> arm;
    std::function<void(const fs::path& dir)> repair;
    const char* reason;
    const char* detail;
    // The wallet once repaired: the record kept in memory, or a file someone else wrote meanwhile.
    int recovered;
};

std::vector<Failure> failures() {
    auto none = [](const fs::path&) {};
    return {
        {"full disk", none, [] { savefile::failNextWriteForTesting(savefile::WriteStage::Write); }, none,
         "the disk is full", "No space left on device", 7},
        {"read-only folder", none, [] { savefile::failNextWriteForTesting(savefile::WriteStage::OpenTemp); },
         none, "the save folder is read-only", "save.dat.tmp: Permission denied", 7},
        {"save.dat is a folder",
         [](const fs::path& d) {
             fs::remove(d / "save.dat");
             fs::create_directories(d / "save.dat");
             std::ofstream(d / "save.dat" / "keep") << "x";
         },
         [] {}, [](const fs::path& d) { fs::remove_all(d / "save.dat"); }, "save.dat is a folder",
         "Is a directory", 7},
        {"unreadable file",
         [](const fs::path& d) {
             SaveLoadSystem other;
             other.TotalMoney = 42;
             savefile::replaceAtomically((d / "save.dat").string(), other.encode(),
                                         savefile::Durability::Now);
             savefile::failReadsForTesting(EACCES);
         },
         [] {}, [](const fs::path&) { savefile::failReadsForTesting(0); },
         "save.dat cannot be read (permission denied)", "Permission denied", 42},
        {"folder missing", [](const fs::path& d) { fs::remove_all(d); }, [] {},
         [](const fs::path& d) { fs::create_directories(d); }, "the save folder is missing",
         "No such file or directory", 7},
        {"folder under a regular file",
         [](const fs::path& d) {
             std::ofstream(d / "plain") << "x";
             eng::Application::setPersistentDataPath((d / "plain" / "data").string());
         },
         [] {},
         [](const fs::path& d) {
             fs::remove(d / "plain");
             eng::Application::setPersistentDataPath((d / "plain" / "data").string());
         },
         "the save folder is missing", "Not a directory", 7},
    };
}

TEST_F(SaveFailureTest, EachFailureIsReportedOnceKeptInMemoryAndRetried) {
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.name);
        start();
        SaveLoadSystem::Load();
        SaveLoadSystem::instance->TotalMoney = 3;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        const auto before = bytes();
        eng::SaveNotice notice;

        f.breakIt(dir_);
        const auto broken = bytes();
        ASSERT_NO_THROW(SaveLoadSystem::Load());
        ASSERT_TRUE(SaveLoadSystem::instance);
        SaveLoadSystem::instance->TotalMoney = 7;
        for (int i = 0; i < 3; ++i) {
            f.arm();
            ASSERT_NO_THROW(SaveLoadSystem::Save());
            SaveLoadSystem::waitForWrites();
        }

        ASSERT_TRUE(eng::SaveStatus::failing());
        const auto* last = eng::SaveStatus::lastFailure();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->reason, f.reason);
        EXPECT_NE(last->detail.find(f.detail), std::string::npos) << last->detail;
        EXPECT_EQ(reportLines(), 1) << "one line per distinct failure, not one per save";
        EXPECT_EQ(eng::SaveStatus::distinctFailures().size(), 1u);
        EXPECT_EQ(eng::SaveStatus::episodes(), 1u);
        notice.update(0.1f);
        EXPECT_EQ(notice.text(), std::string("Progress not saved: ") + f.reason);
        EXPECT_EQ(notice.alpha(), 1.0f);
        // Nothing on disk was touched, and readers still see the record that failed to save.
        EXPECT_EQ(bytes(), broken);
        if (std::string(f.name) == "full disk" || std::string(f.name) == "read-only folder")
            EXPECT_EQ(broken, before);
        SaveLoadSystem::Load();
        EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 7);

        f.repair(dir_);
        SaveLoadSystem::Load();
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        EXPECT_FALSE(eng::SaveStatus::failing());
        EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, f.recovered);
        EXPECT_EQ(moneyOnDisk(), f.recovered);
        notice.update(eng::SaveNotice::kShowFor + eng::SaveNotice::kFadeFor);
        EXPECT_EQ(notice.alpha(), 0.0f);
    }
}

// A write fails on the writer thread, after Save has returned: the game thread hears of it at the next
// poll (a frame) or the next Save, whichever comes first, and the save after it writes the newest record.
TEST_F(SaveFailureTest, AFailedBackgroundWriteReachesTheStatusAndTheNextSaveWritesTheNewest) {
    enum class HeardBy { Poll, NextSave };
    for (HeardBy heard : {HeardBy::Poll, HeardBy::NextSave}) {
        SCOPED_TRACE(heard == HeardBy::Poll ? "poll" : "next save");
        start();
        SaveLoadSystem::Load();
        SaveLoadSystem::instance->TotalMoney = 3;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();

        savefile::failNextWriteForTesting(savefile::WriteStage::Rename);
        SaveLoadSystem::instance->TotalMoney = 7;
        savefile::pauseWritesForTesting(true);  // so that this Save cannot hear of its own write
        SaveLoadSystem::Save();
        savefile::pauseWritesForTesting(false);
        savefile::waitForWrites();  // the writer is done; the game thread has not looked yet
        EXPECT_FALSE(eng::SaveStatus::failing());
        EXPECT_EQ(moneyOnDisk(), 3);

        if (heard == HeardBy::Poll) {
            SaveLoadSystem::poll();
        } else {
            SaveLoadSystem::instance->TotalMoney = 8;
            savefile::pauseWritesForTesting(true);
            SaveLoadSystem::Save();
        }
        ASSERT_TRUE(eng::SaveStatus::failing());
        EXPECT_EQ(eng::SaveStatus::lastFailure()->reason, "Invalid cross-device link");
        EXPECT_NE(eng::SaveStatus::lastFailure()->detail.find("rename " + file() + ".tmp"),
                  std::string::npos);
        EXPECT_EQ(reportLines(), 1);
        SaveLoadSystem::poll();
        EXPECT_EQ(reportLines(), 1);
        const int newest = heard == HeardBy::Poll ? 7 : 8;
        SaveLoadSystem::Load();
        EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, newest) << "Load went back to the older file";

        if (heard == HeardBy::Poll) {
            SaveLoadSystem::Save();
        } else {
            savefile::pauseWritesForTesting(false);
        }
        SaveLoadSystem::waitForWrites();
        EXPECT_FALSE(eng::SaveStatus::failing());
        EXPECT_EQ(moneyOnDisk(), newest);
    }
}

}  // namespace
}  // namespace mc
