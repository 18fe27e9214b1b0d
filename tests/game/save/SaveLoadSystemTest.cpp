#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Notices.h"
#include "engine/SaveStatus.h"
#include "game/save/Nrbf.h"
#include "game/save/NrbfBytes.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "support/FreshStart.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

class SaveLoadSystemTest : public ::testing::Test, protected mctest::FreshStart {
protected:
    SaveLoadSystemTest() : FreshStart("save") {}
    void SetUp() override {
        dir_ = dataDir();
        SaveLoadSystem::instance.reset();
    }
    void TearDown() override {
        savefile::pauseWritesForTesting(false);
        savefile::waitForDurability();
        savefile::setSyncForTesting({});
        savefile::failNextWriteForTesting(std::nullopt);
        SaveLoadSystem::instance.reset();
        eng::SaveStatus::reset();
        eng::Notices::reset();
    }

    std::string file(const std::string& name = "save.dat") const { return (dir_ / name).string(); }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::uint8_t> bytes(const std::string& name = "save.dat") const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::vector<std::uint8_t>& b, const std::string& name = "save.dat") const {
        std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }

    fs::path dir_;
};

const std::vector<std::uint8_t> kFresh = SaveLoadSystem().encode();

TEST_F(SaveLoadSystemTest, FirstLoadCreatesTheFileWithAFreshRecord) {
    const auto writes = eng::Application::filesWritten();
    SaveLoadSystem::Load();
    SaveLoadSystem::waitForWrites();

    ASSERT_TRUE(SaveLoadSystem::instance);
    EXPECT_EQ(SaveLoadSystem::path(), file());
    EXPECT_EQ(files(), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(bytes(), kFresh);
    EXPECT_EQ(eng::Application::filesWritten(), writes + 1);

    SaveLoadSystem::instance.reset();
    SaveLoadSystem::Load();
    const SaveLoadSystem& r = *SaveLoadSystem::instance;
    EXPECT_EQ(r.CurrentTutorialStage, 0);
    EXPECT_EQ(r.TotalMoney, 0);
    EXPECT_EQ(r.TableSeatAmount(), 1);
    EXPECT_EQ(r.UpgradeIndex, savetest::kFreshUpgradeIndex);
    EXPECT_EQ(r.TableUnlock, std::vector<std::int32_t>(61, -1));
    EXPECT_EQ(r.TableUnlockRemainMoney, std::vector<std::int32_t>(61, -1));
    EXPECT_EQ(r.upgrades, std::vector<std::int32_t>(22, 0));
    EXPECT_EQ(r.upgrades2, std::vector<std::int32_t>(22, 0));
    EXPECT_EQ(eng::Application::filesWritten(), writes + 1) << "loading an existing file writes nothing";
}

TEST_F(SaveLoadSystemTest, TheFileIsTheTruthUnsavedChangesRevert) {
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->TotalMoney = 50;
    SaveLoadSystem::instance->upgrades2[3] = 2;
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 0);
    EXPECT_EQ(SaveLoadSystem::instance->upgrades2[3], 0);

    SaveLoadSystem::instance->TotalMoney = 70;
    SaveLoadSystem::Save();
    SaveLoadSystem::instance->TotalMoney = 71;
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 70);
}

TEST_F(SaveLoadSystemTest, SaveBeforeAnyLoadIsAProgrammingError) {
    EXPECT_THROW(SaveLoadSystem::Save(), std::logic_error);
    EXPECT_TRUE(files().empty());
}

// The whole file is replaced: a shorter record leaves no tail of the longer one, and no temp file stays.
TEST_F(SaveLoadSystemTest, SaveReplacesTheWholeFile) {
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->TableUnlock.assign(500, 1);
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    ASSERT_GT(bytes().size(), kFresh.size());

    SaveLoadSystem::instance = std::make_unique<SaveLoadSystem>();
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(bytes(), kFresh);
    EXPECT_EQ(files(), std::vector<std::string>{"save.dat"});
}

// A failed save leaves the old file as it was, and the record that failed stays the current one: a
// Load does not bring back the older file, and the next Save writes it.
TEST_F(SaveLoadSystemTest, AFailedSaveLeavesTheOldFileIntact) {
    using savefile::WriteStage;
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->TotalMoney = 99;
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    const auto old = bytes();

    for (WriteStage stage :
         {WriteStage::OpenTemp, WriteStage::Write, WriteStage::CloseTemp, WriteStage::Rename}) {
        SCOPED_TRACE(static_cast<int>(stage));
        const auto writes = eng::Application::filesWritten();
        SaveLoadSystem::instance->TotalMoney = 5;
        SaveLoadSystem::instance->TableUnlock.assign(200,
                                                     1);  // a different length, so a torn file would show
        savefile::failNextWriteForTesting(stage);
        EXPECT_NO_THROW(SaveLoadSystem::Save());
        SaveLoadSystem::waitForWrites();
        EXPECT_EQ(bytes(), old);
        EXPECT_EQ(files(), std::vector<std::string>{"save.dat"});
        EXPECT_EQ(eng::Application::filesWritten(), writes);
        SaveLoadSystem::Load();
        EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 5);

        SaveLoadSystem::instance->TotalMoney = 99;
        SaveLoadSystem::instance->TableUnlock.assign(61, -1);
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        EXPECT_EQ(bytes(), old);
    }
}

// What a save killed mid-write leaves behind: the old file, and a partial temp file.
TEST_F(SaveLoadSystemTest, ATempFileLeftByAKilledSaveIsHarmless) {
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->TotalMoney = 12;
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    write(std::vector<std::uint8_t>(kFresh.begin(), kFresh.begin() + 100), "save.dat.tmp");

    SaveLoadSystem::instance.reset();
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 12);
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(files(), std::vector<std::string>{"save.dat"});
}

// fsync runs on the flusher thread, the file then its folder, and a burst of saves costs two flushes.
TEST_F(SaveLoadSystemTest, DurabilityIsFlushedOffThreadAndCoalesced) {
    std::mutex m;
    std::condition_variable cv;
    bool firstEntered = false, release = false;
    std::vector<std::string> synced;
    std::vector<std::thread::id> threads;
    savefile::setSyncForTesting([&](const std::string& path) {
        std::unique_lock lock(m);
        synced.push_back(path);
        threads.push_back(std::this_thread::get_id());
        if (synced.size() == 1) {
            firstEntered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
    });

    SaveLoadSystem::Load();  // creates the file: the first flush, held inside its fsync
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return firstEntered; });
    }
    const auto before = savefile::completedFlushes();
    for (int i = 0; i < 10; ++i) {
        SaveLoadSystem::instance->TotalMoney = i;
        SaveLoadSystem::Save();  // returns although the flusher is stuck in fsync
    }
    savefile::waitForWrites();  // the writer is not held up by the stuck fsync
    EXPECT_EQ(savefile::completedFlushes(), before);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    savefile::waitForDurability();

    EXPECT_EQ(savefile::completedFlushes(), before + 2);
    const std::vector<std::string> expected{file(), dir_.string(), file(), dir_.string()};
    EXPECT_EQ(synced, expected);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(SaveLoadSystemTest, AFailedFlushIsReportedOnceByTheNextSave) {
    bool failing = true;
    savefile::setSyncForTesting([&](const std::string& path) {
        if (failing) throw std::system_error(EIO, std::generic_category(), "fsync " + path);
    });
    SaveLoadSystem::Load();
    savefile::waitForDurability();
    failing = false;
    EXPECT_TRUE(eng::Debug::lines().empty()) << "the flusher itself never touches the log";

    SaveLoadSystem::Save();
    savefile::waitForDurability();
    SaveLoadSystem::Save();
    // The last save's flush reads `failing` too: it must be done before the test's locals go.
    savefile::waitForDurability();
    ASSERT_EQ(eng::Debug::lines().size(), 1u);
    EXPECT_NE(eng::Debug::lines()[0].find("may not survive a power cut: fsync " + file()), std::string::npos)
        << eng::Debug::lines()[0];
}

struct Damage {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
};

std::vector<Damage> damagedFiles() {
    savetest::Bytes other;
    other.header(1)
        .library(2, "L")
        .append(savetest::classWithTypes(1, "Inventory", {savetest::intMem("TotalMoney", 1)}, 2))
        .end();
    return {
        {"empty file", {}, "at byte 0: the stream is empty"},
        {"cut short", std::vector<std::uint8_t>(kFresh.begin(), kFresh.begin() + 700),
         "at byte 655: array length 12 of Int32 needs at least 48 bytes, only 40 left"},
        {"not a stream at all", {'h', 'e', 'l', 'l', 'o'}, "at byte 0: the stream starts with"},
        {"another class", other.v, "the root object is of class 'Inventory'"},
    };
}

TEST_F(SaveLoadSystemTest, ADamagedFileAtFirstLoadIsKeptAsideAndARecordStartsAfresh) {
    for (const Damage& d : damagedFiles()) {
        SCOPED_TRACE(d.name);
        savefile::waitForDurability();
        SaveLoadSystem::instance.reset();
        eng::Debug::clear();
        for (const auto& f : files()) fs::remove(dir_ / f);
        write(d.bytes);

        ASSERT_NO_THROW(SaveLoadSystem::Load());
        SaveLoadSystem::waitForWrites();

        ASSERT_TRUE(SaveLoadSystem::instance);
        EXPECT_TRUE(*SaveLoadSystem::instance == SaveLoadSystem());
        EXPECT_EQ(files(), (std::vector<std::string>{"save.dat", "save.dat.damaged-1"}));
        EXPECT_EQ(bytes("save.dat.damaged-1"), d.bytes);
        EXPECT_EQ(bytes(), kFresh);
        ASSERT_EQ(eng::Debug::lines().size(), 1u);
        const std::string& line = eng::Debug::lines()[0];
        EXPECT_NE(line.find(file("save.dat.damaged-1")), std::string::npos) << line;
        EXPECT_NE(line.find(d.reason), std::string::npos) << line;
    }
}

TEST_F(SaveLoadSystemTest, KeptFilesAreNeverOverwritten) {
    write({'o', 'n', 'e'}, "save.dat.damaged-1");
    write({'t', 'w', 'o'}, "save.dat.damaged-2");
    write({'x'});
    SaveLoadSystem::Load();
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(files(), (std::vector<std::string>{"save.dat", "save.dat.damaged-1", "save.dat.damaged-2",
                                                 "save.dat.damaged-3"}));
    EXPECT_EQ(bytes("save.dat.damaged-1"), (std::vector<std::uint8_t>{'o', 'n', 'e'}));
    EXPECT_EQ(bytes("save.dat.damaged-2"), (std::vector<std::uint8_t>{'t', 'w', 'o'}));
    EXPECT_EQ(bytes("save.dat.damaged-3"), std::vector<std::uint8_t>{'x'});
}

// Another program damaged the file during play: Load keeps the record this process last read or saved,
// never raises into the hook that called it, and the player hears of it once. The next Save keeps the
// damaged file aside before writing the record, so nothing anyone wrote is lost.
TEST_F(SaveLoadSystemTest, AFileDamagedDuringPlayKeepsTheRecordSaysSoOnceAndIsKeptAsideBySave) {
    for (const Damage& d : damagedFiles()) {
        SCOPED_TRACE(d.name);
        savefile::waitForDurability();
        for (const auto& f : files()) fs::remove(dir_ / f);
        SaveLoadSystem::instance.reset();
        eng::SaveStatus::reset();
        eng::Notices::reset();
        SaveLoadSystem::Load();
        SaveLoadSystem::instance->TotalMoney = 7;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        SaveLoadSystem::instance->TotalMoney = 8;  // not saved: reverts, as with a file that reads
        write(d.bytes);
        eng::Debug::clear();

        for (int i = 0; i < 3; ++i) {
            ASSERT_NO_THROW(SaveLoadSystem::Load());
            ASSERT_TRUE(SaveLoadSystem::instance);
            EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 7);
        }
        EXPECT_EQ(files(), std::vector<std::string>{"save.dat"}) << "a Load moves nothing";
        EXPECT_EQ(bytes(), d.bytes);
        EXPECT_EQ(eng::Notices::posted(), 1u);
        EXPECT_EQ(eng::Notices::latest(), "Save file damaged on disk: your progress is kept");
        EXPECT_FALSE(eng::SaveStatus::failing());
        ASSERT_EQ(eng::Debug::lines().size(), 1u);
        EXPECT_NE(eng::Debug::lines()[0].find(d.reason), std::string::npos) << eng::Debug::lines()[0];

        SaveLoadSystem::instance->TotalMoney = 9;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        EXPECT_EQ(files(), (std::vector<std::string>{"save.dat", "save.dat.damaged-1"}));
        EXPECT_EQ(bytes("save.dat.damaged-1"), d.bytes);
        EXPECT_EQ(SaveLoadSystem::decode(bytes())->TotalMoney, 9);
        EXPECT_FALSE(eng::SaveStatus::failing());
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        EXPECT_EQ(files(), (std::vector<std::string>{"save.dat", "save.dat.damaged-1"})) << "kept once";
        EXPECT_EQ(eng::Notices::posted(), 1u);
    }
}

// A record is never near the limit, so a longer file is damage (or not ours): refused before it is
// opened, whatever it holds. A valid stream with a long tail would otherwise load.
TEST_F(SaveLoadSystemTest, AFileLargerThanAnyRecordIsKeptAsideUnread) {
    auto padded = [](std::size_t size) {
        auto b = kFresh;
        b.resize(size, 0x5A);
        return b;
    };
    ASSERT_LT(kFresh.size() * 40, SaveLoadSystem::kMaxFileBytes + 1);

    write(padded(SaveLoadSystem::kMaxFileBytes));
    ASSERT_NO_THROW(SaveLoadSystem::Load());
    EXPECT_EQ(files(), std::vector<std::string>{"save.dat"}) << "at the limit it still loads";

    const auto big = padded(SaveLoadSystem::kMaxFileBytes + 1);
    for (bool haveRecord : {true, false}) {
        SCOPED_TRACE(haveRecord ? "with a record" : "at the start");
        savefile::waitForDurability();
        for (const auto& f : files()) fs::remove(dir_ / f);
        SaveLoadSystem::instance.reset();
        if (haveRecord) {
            SaveLoadSystem::Load();
            SaveLoadSystem::waitForWrites();
            SaveLoadSystem::instance->TotalMoney = 8;
        }
        write(big);
        eng::Debug::clear();
        const auto reads = savefile::readsForTesting();
        if (haveRecord) {
            EXPECT_NO_THROW(SaveLoadSystem::Load());
            EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 0) << "the record last saved";
            EXPECT_EQ(bytes(), big);
        } else {
            ASSERT_NO_THROW(SaveLoadSystem::Load());
            SaveLoadSystem::waitForWrites();
            EXPECT_TRUE(*SaveLoadSystem::instance == SaveLoadSystem());
            EXPECT_EQ(files(), (std::vector<std::string>{"save.dat", "save.dat.damaged-1"}));
            EXPECT_EQ(bytes("save.dat.damaged-1"), big);
            ASSERT_EQ(eng::Debug::lines().size(), 1u);
            EXPECT_NE(eng::Debug::lines()[0].find("65537 bytes, more than any save record"),
                      std::string::npos)
                << eng::Debug::lines()[0];
        }
        EXPECT_EQ(savefile::readsForTesting(), reads) << "the file was opened";
    }
}

// Load restores the record from memory while the file is the one it read or wrote, and reads again
// only when another writer replaced it.
TEST_F(SaveLoadSystemTest, LoadReadsTheFileOnlyWhenItChanged) {
    SaveLoadSystem r;
    r.TotalMoney = 5;
    write(r.encode());
    const auto reads = savefile::readsForTesting();
    for (int i = 0; i < 4; ++i) SaveLoadSystem::Load();
    EXPECT_EQ(savefile::readsForTesting() - reads, 1u);
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 5);

    SaveLoadSystem::instance->TotalMoney = 9;
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 5) << "unsaved changes still revert";
    SaveLoadSystem::instance->TotalMoney = 10;
    SaveLoadSystem::Save();
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 10);
    EXPECT_EQ(savefile::readsForTesting() - reads, 1u);

    SaveLoadSystem::waitForWrites();
    r.TotalMoney = 6;
    savefile::replaceAtomically(file(), r.encode(), savefile::Durability::Now);
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 6);
    EXPECT_EQ(savefile::readsForTesting() - reads, 2u);

    // A record of a new length written in place, keeping the inode.
    r.TableUnlock.assign(70, 1);
    write(r.encode());
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TableUnlock.size(), 70u);
}

// The two ways to the record: current() reads the file first, as Load does; held() keeps what this
// process holds and reads the file only when there is no record yet.
TEST_F(SaveLoadSystemTest, CurrentReadsTheFileFirstAndHeldOnlyWhenThereIsNoRecord) {
    SaveLoadSystem r;
    r.TotalMoney = 5;
    write(r.encode());
    SaveLoadSystem& first = SaveLoadSystem::held();
    ASSERT_TRUE(SaveLoadSystem::instance);
    EXPECT_EQ(&first, SaveLoadSystem::instance.get());
    EXPECT_EQ(first.TotalMoney, 5);

    SaveLoadSystem::instance->TotalMoney = 9;
    const auto reads = savefile::readsForTesting();
    EXPECT_EQ(SaveLoadSystem::held().TotalMoney, 9) << "the record held, unsaved change and all";
    r.TotalMoney = 6;
    savefile::replaceAtomically(file(), r.encode(), savefile::Durability::Now);
    EXPECT_EQ(SaveLoadSystem::held().TotalMoney, 9) << "another writer's file is not looked at";
    EXPECT_EQ(savefile::readsForTesting(), reads);

    SaveLoadSystem& now = SaveLoadSystem::current();
    EXPECT_EQ(&now, SaveLoadSystem::instance.get());
    EXPECT_EQ(now.TotalMoney, 6);
    EXPECT_EQ(savefile::readsForTesting() - reads, 1u);
    now.TotalMoney = 7;
    EXPECT_EQ(SaveLoadSystem::current().TotalMoney, 6) << "unsaved changes revert, as with Load";

    SaveLoadSystem::instance.reset();
    EXPECT_EQ(SaveLoadSystem::current().TotalMoney, 6) << "with no record, current() loads one";
}

// The file vanishing during play does not take the player's progress with it.
TEST_F(SaveLoadSystemTest, AFileRemovedDuringPlayIsWrittenAgainFromMemory) {
    SaveLoadSystem::Load();
    SaveLoadSystem::instance->TotalMoney = 12;
    SaveLoadSystem::Save();
    SaveLoadSystem::waitForWrites();
    fs::remove(file());
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 12);
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(SaveLoadSystem::decode(bytes())->TotalMoney, 12);
}

// The record saved last is the truth while the writer has not put it in the file: Load gives it back
// and does not read the older file, not even one another writer replaced meanwhile.
TEST_F(SaveLoadSystemTest, LoadRightAfterSaveGivesTheSavedRecordBeforeTheFileHasIt) {
    SaveLoadSystem::Load();
    SaveLoadSystem::waitForWrites();
    savefile::pauseWritesForTesting(true);
    const auto writes = savefile::writesForTesting();
    SaveLoadSystem::instance->TotalMoney = 40;
    SaveLoadSystem::instance->upgrades2[3] = 2;
    SaveLoadSystem::Save();
    EXPECT_EQ(savefile::writesForTesting(), writes) << "Save wrote the file itself";
    EXPECT_EQ(bytes(), kFresh);

    SaveLoadSystem other;
    other.TotalMoney = 77;
    savefile::replaceAtomically(file(), other.encode(), savefile::Durability::Now);
    const auto reads = savefile::readsForTesting();
    SaveLoadSystem::instance->TotalMoney = 41;  // not saved: reverts, as with a written file
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 40);
    EXPECT_EQ(SaveLoadSystem::instance->upgrades2[3], 2);
    EXPECT_EQ(savefile::readsForTesting(), reads);

    savefile::pauseWritesForTesting(false);
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(SaveLoadSystem::decode(bytes())->TotalMoney, 40) << "the unsaved 41 reached the file";
    EXPECT_EQ(SaveLoadSystem::decode(bytes())->upgrades2[3], 2);

    // Nothing of ours on the way: a file someone else writes now is read.
    savefile::replaceAtomically(file(), other.encode(), savefile::Durability::Now);
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 77);
}

// Saves made while a write is under way wait as one: the newest replaces the rest, and every save
// still counts as landed once it is in.
TEST_F(SaveLoadSystemTest, ABurstOfSavesEndsWithTheNewestOnDisk) {
    SaveLoadSystem::Load();
    SaveLoadSystem::waitForWrites();

    savefile::pauseWritesForTesting(true);
    auto writes = savefile::writesForTesting();
    auto saves = eng::Application::filesWritten();
    for (int i = 1; i <= 20; ++i) {
        SaveLoadSystem::instance->TotalMoney = i;
        SaveLoadSystem::Save();
    }
    savefile::pauseWritesForTesting(false);
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(savefile::writesForTesting() - writes, 1u);
    EXPECT_EQ(eng::Application::filesWritten() - saves, 20u);
    EXPECT_EQ(SaveLoadSystem::decode(bytes())->TotalMoney, 20);

    // Unheld, as fast as the game thread can go.
    writes = savefile::writesForTesting();
    saves = eng::Application::filesWritten();
    for (int i = 1; i <= 500; ++i) {
        SaveLoadSystem::instance->TotalMoney = 1000 + i;
        SaveLoadSystem::instance->TableUnlock.assign(i % 2 ? 61 : 90, i);
        SaveLoadSystem::Save();
    }
    SaveLoadSystem::waitForWrites();
    EXPECT_LE(savefile::writesForTesting() - writes, 500u);
    EXPECT_EQ(eng::Application::filesWritten() - saves, 500u);
    EXPECT_EQ(bytes(), SaveLoadSystem::instance->encode());
    EXPECT_EQ(files(), std::vector<std::string>{"save.dat"});
    SaveLoadSystem::instance.reset();
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 1500);
}

// The child of a death test is a new run of the test binary with a folder of its own; it is pointed
// at the parent's instead.
class SaveLoadSystemDeathTest : public SaveLoadSystemTest {
protected:
    void SetUp() override {
        SaveLoadSystemTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, with a writer thread of its own
        if (const char* parent = std::getenv(kFolder)) {
            fs::remove_all(dir_);
            dir_ = parent;
            eng::Application::setPersistentDataPath(dir_.string());
        } else {
            ::setenv(kFolder, dir_.c_str(), 1);
        }
    }
    void TearDown() override {
        ::unsetenv(kFolder);
        SaveLoadSystemTest::TearDown();
    }
    static constexpr const char* kFolder = "MC_SAVE_DEATH_TEST_FOLDER";
};

// The writer may be anywhere in a write when the process dies: the file is still one whole record.
TEST_F(SaveLoadSystemDeathTest, AKillDuringWritesLeavesAWholeRecord) {
    for (int saves : {1, 7, 60, 400}) {
        SCOPED_TRACE(saves);
        EXPECT_EXIT(
            {
                SaveLoadSystem::Load();
                SaveLoadSystem::waitForWrites();
                for (int i = 1; i <= saves; ++i) {
                    SaveLoadSystem::instance->TotalMoney = i;
                    SaveLoadSystem::instance->TableUnlockRemainMoney.assign(i % 2 ? 61 : 300, i);
                    SaveLoadSystem::Save();
                }
                std::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        ASSERT_TRUE(fs::exists(file()));
        SaveLoadSystem::instance.reset();
        ASSERT_NO_THROW(SaveLoadSystem::Load());
        const SaveLoadSystem& r = *SaveLoadSystem::instance;
        EXPECT_GE(r.TotalMoney, 0);
        EXPECT_LE(r.TotalMoney, saves);
        if (r.TotalMoney > 0)
            EXPECT_EQ(r.TableUnlockRemainMoney,
                      std::vector<std::int32_t>(r.TotalMoney % 2 ? 61 : 300, r.TotalMoney));
        EXPECT_TRUE(eng::Debug::lines().empty()) << "the file was kept aside as damaged";
    }
}

// A normal exit writes the record still waiting, even with no one waiting for the writer.
TEST_F(SaveLoadSystemDeathTest, ExitWritesTheLastSave) {
    EXPECT_EXIT(
        {
            SaveLoadSystem::Load();
            for (int i = 1; i <= 50; ++i) {
                SaveLoadSystem::instance->TotalMoney = i;
                SaveLoadSystem::Save();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(SaveLoadSystem::decode(bytes())->TotalMoney, 50);
}

}  // namespace
}  // namespace mc
