// The save writer as the builds without threads run it (the page, the runner under node): the game thread
// writes, and right after a write it holds the next one, which waits as one job as it would behind the
// writer thread. Natively the same path runs through savefile::writeOnCallersThreadForTesting, on a clock
// of the test's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/SaveStatus.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedPiles.h"
#include "support/FreshStart.h"

namespace mc {
namespace {

class SaveWithoutThreadsTest : public ::testing::Test, protected mctest::FreshStart {
protected:
    SaveWithoutThreadsTest() : FreshStart("save-nothreads") {}
    void SetUp() override {
        SaveLoadSystem::instance.reset();
        SaveLoadSystem::Load();
        SaveLoadSystem::waitForWrites();
        savefile::setWriterClockForTesting([this] { return now_; });
        savefile::writeOnCallersThreadForTesting(true);
        // Each write takes half a millisecond of the test's clock (a real disk under node): the next one is
        // held for 50 ms.
        savefile::setWriterStepForTesting([this](int file) {
            if (file == 0) now_ += 0.0005;
        });
    }
    void TearDown() override {
        savefile::setWriterStepForTesting({});
        savefile::writeOnCallersThreadForTesting(false);
        savefile::setWriterClockForTesting({});
        savefile::waitForDurability();
        SaveLoadSystem::instance.reset();
        SavedPiles::forget();
        eng::SaveStatus::reset();
    }

    std::vector<std::uint8_t> fileBytes(const std::string& name = "save.dat") const {
        std::ifstream in(dataDir() + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void saveMoney(int money) {
        SaveLoadSystem::current().TotalMoney = money;
        SaveLoadSystem::Save();
    }
    std::int32_t moneyOnDisk() const { return SaveLoadSystem::decode(fileBytes())->TotalMoney; }

    double now_ = 100;
};

// A save long after the last write is written inside Save; those within the hold wait as one, the newest,
// which the first save, Load or poll past the hold writes; every save still counts once it lands.
TEST_F(SaveWithoutThreadsTest, SavesWithinTheHoldWaitAsOneAndLandAfterIt) {
    const auto writes = savefile::writesForTesting();
    const auto saves = eng::Application::filesWritten();
    saveMoney(1);
    EXPECT_GT(savefile::writesForTesting(), writes) << "a save after a quiet spell waits";
    EXPECT_EQ(moneyOnDisk(), 1);
    EXPECT_EQ(eng::Application::filesWritten() - saves, 1u);

    const auto afterFirst = savefile::writesForTesting();
    for (int i = 2; i <= 40; ++i) {
        now_ += 0.0005;  // 20 ms of saves, inside the hold
        saveMoney(i);
    }
    EXPECT_EQ(savefile::writesForTesting(), afterFirst) << "a save within the hold was written";
    EXPECT_EQ(moneyOnDisk(), 1);
    // The record saved last is the truth meanwhile, without reading the older file.
    const auto reads = savefile::readsForTesting();
    SaveLoadSystem::current().TotalMoney = 99;  // not saved: reverts
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 40);
    EXPECT_EQ(savefile::readsForTesting(), reads);

    // Past the hold, the next poll writes what waits, once.
    now_ += 0.04;
    SaveLoadSystem::poll();
    EXPECT_EQ(moneyOnDisk(), 40);
    EXPECT_EQ(eng::Application::filesWritten() - saves, 40u);
    const auto afterHeld = savefile::writesForTesting();
    EXPECT_GT(afterHeld, afterFirst);
    SaveLoadSystem::poll();
    EXPECT_EQ(savefile::writesForTesting(), afterHeld) << "nothing waiting, yet poll wrote";
}

// waitForWrites and Load are where the file itself is looked at: a held record is written whatever the
// hold, and a burst as fast as the game thread goes writes about one record per hold.
TEST_F(SaveWithoutThreadsTest, WaitForWritesWritesTheHeldRecordAndABurstWritesLittle) {
    saveMoney(1);
    const auto writes = savefile::writesForTesting();
    // 5 s of saves, 10 a second: each comes past the hold of the one before.
    for (int i = 0; i < 50; ++i) {
        now_ += 1.0 / 10;
        saveMoney(100 + i);
        EXPECT_EQ(moneyOnDisk(), 100 + i);
    }
    const auto paced = savefile::writesForTesting() - writes;
    for (int i = 0; i < 300; ++i) {
        now_ += 0.0001;  // the runner's pace: thousands of saves a second
        saveMoney(1000 + i);
    }
    const auto burst = savefile::writesForTesting() - writes - paced;
    // The files of two saves at most: the first past the last paced save's hold, and one more.
    EXPECT_LE(burst, paced / 50 * 2) << "a burst of 300 saves in 30 ms wrote " << burst << " files";
    EXPECT_LT(moneyOnDisk(), 1299);
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(moneyOnDisk(), 1299);
    SaveLoadSystem::instance.reset();
    SaveLoadSystem::Load();
    EXPECT_EQ(SaveLoadSystem::instance->TotalMoney, 1299);
}

// The piles' file, written alone on each bill sent to a pile, waits with the record: after the wait the
// file on disk goes with the record on disk.
TEST_F(SaveWithoutThreadsTest, TheHeldPilesGoWithTheHeldRecord) {
    saveMoney(5);
    for (int i = 0; i < 10; ++i) {
        now_ += 0.0005;
        SavedPiles::add("level-1", "Court/PileL0", 1);
        saveMoney(10 + i);
    }
    EXPECT_TRUE(savefile::companionUnwritten(SavedPiles::path()));
    SaveLoadSystem::waitForWrites();
    EXPECT_FALSE(savefile::companionUnwritten(SavedPiles::path()));
    EXPECT_EQ(moneyOnDisk(), 19);
    SavedPiles::Scenes piles;
    ASSERT_TRUE(
        SavedPiles::parse(fileBytes(SavedPiles::kFileName), savefile::recordHash(fileBytes()), piles));
    EXPECT_EQ(piles["level-1"]["Court/PileL0"], 10);
}

}  // namespace
}  // namespace mc
