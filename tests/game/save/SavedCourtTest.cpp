// The court's side file (court.json) as the save carries it: written with the record it goes with, read
// back as a new process reads it, whole through a kill at any step of the writer, and never trusted
// further than its values are checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "engine/Hash.h"
#include "engine/SaveStatus.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "support/FreshStart.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

class SavedCourtTest : public ::testing::Test, protected mctest::FreshStart {
protected:
    SavedCourtTest() : FreshStart("court") {}
    void SetUp() override { restart(); }
    void TearDown() override {
        savefile::setWriterStepForTesting({});
        SaveLoadSystem::waitForWrites();
        SaveLoadSystem::instance.reset();
        SavedCourt::forget();
        SavedPiles::forget();
        eng::SaveStatus::reset();
    }

    // What was handed over lands, and the game starts again on the folder as a new process would.
    static void restart() {
        SaveLoadSystem::waitForWrites();
        SaveLoadSystem::instance.reset();
        SavedCourt::forget();
        SavedPiles::forget();
        SaveLoadSystem::Load();
    }
    static SaveLoadSystem& record() { return *SaveLoadSystem::instance; }
    std::string file(const std::string& name) const { return dataDir() + "/" + name; }
    static std::uint64_t hashOnDisk() {
        SaveLoadSystem::waitForWrites();
        return savefile::recordHash(savefile::readAll(SaveLoadSystem::path()));
    }
    static int moneyOnDisk() {
        SaveLoadSystem::waitForWrites();
        return SaveLoadSystem::decode(savefile::readAll(SaveLoadSystem::path()))->TotalMoney;
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    static std::string textOf(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
};

Court someCourt() {
    Court c;
    c.renovations = 2;
    c.scene = "level-2";
    c.rate = 1.25;
    c.leftAt = 1798876800.5;
    c.owed = 1234;
    c.owedSeconds = 3600;
    return c;
}

// A change reaches the disk with the next save and only then; an update is written at once; both come back
// to a new process exactly, and a later save of the record keeps the court with it.
TEST_F(SavedCourtTest, TheCourtGoesWithTheRecordThroughSavesAndRestarts) {
    EXPECT_EQ(SavedCourt::get(), Court{});
    EXPECT_EQ(SavedCourt::multiplier(), 1.0);
    EXPECT_FALSE(fs::exists(file("court.json"))) << "a court with nothing to keep makes no file";

    const Court c = someCourt();
    SavedCourt::change([&](Court& k) { k = c; });
    record().TotalMoney = 500;
    restart();
    EXPECT_EQ(SavedCourt::get(), Court{}) << "a change without a save is not on disk";

    SavedCourt::change([&](Court& k) { k = c; });
    record().TotalMoney = 500;
    SaveLoadSystem::Save();
    restart();
    EXPECT_EQ(SavedCourt::get(), c);
    EXPECT_EQ(SavedCourt::multiplier(), 2.0);
    EXPECT_EQ(record().TotalMoney, 500);

    // Saves of the record alone carry the court along.
    for (int i = 1; i <= 3; ++i) {
        record().TotalMoney = 500 + i;
        SaveLoadSystem::Save();
    }
    restart();
    EXPECT_EQ(SavedCourt::get(), c);
    EXPECT_EQ(record().TotalMoney, 503);

    // The heartbeat, before any save of this process: written alone, naming the record on disk.
    SavedCourt::update([](Court& k) { k.leftAt = 1798880000.25; });
    restart();
    EXPECT_EQ(SavedCourt::get().leftAt, 1798880000.25);
    EXPECT_EQ(SavedCourt::get().owed, 1234);

    // And after one: it names the record handed over last.
    record().TotalMoney = 600;
    SaveLoadSystem::Save();
    SavedCourt::update([](Court& k) { k.owed = 0; });
    restart();
    EXPECT_EQ(SavedCourt::get().owed, 0);
    EXPECT_EQ(record().TotalMoney, 600);
    EXPECT_EQ(SavedCourt::get().renovations, 2);
}

// The text a bundle carries parses back to the same court, for that record only.
TEST_F(SavedCourtTest, ItsTextParsesBackForItsRecordOnly) {
    const Court c = someCourt();
    const auto text = SavedCourt::text(c, 0x1234);
    Court back;
    std::string why;
    ASSERT_TRUE(SavedCourt::parse(text, 0x1234, back, &why)) << why;
    EXPECT_EQ(back, c);
    EXPECT_FALSE(SavedCourt::parse(text, 0x1235, back, &why));
    EXPECT_EQ(why, "it goes with another save");
}

// Whatever stands at court.json, a court that cannot be trusted is no court: multiplier 1, nothing owed.
// The record loses nothing, what was there is kept aside (never written over), and saves go on landing
// with the court written again.
TEST_F(SavedCourtTest, AHostileFileMeansNoCourtAndTheRecordLosesNothing) {
    auto courtText = [](const std::string& fields) {
        return "{\"now\": {\"record\": \"" + eng::hashHex(hashOnDisk()) + "\", \"court\": {" + fields + "}}}";
    };
    const std::string pad(SavedCourt::kMaxBytes, ' ');
    const struct Case {
        const char* what;
        std::function<void(const std::string& file)> spoil;
        fs::file_type kept;
    } cases[] = {
        {"not JSON", [&](const std::string&) { writeText("court.json", "{\"now\": {\"record\": 12"); },
         fs::file_type::regular},
        {"not an object", [&](const std::string&) { writeText("court.json", "[1, 2, 3]"); },
         fs::file_type::regular},
        {"a renovation count as text",
         [&](const std::string&) { writeText("court.json", courtText("\"renovations\": \"3\"")); },
         fs::file_type::regular},
        {"a court that is a list",
         [&](const std::string&) {
             writeText("court.json",
                       "{\"now\": {\"record\": \"" + eng::hashHex(hashOnDisk()) + "\", \"court\": [1]}}");
         },
         fs::file_type::regular},
        {"renovations of 10^30",
         [&](const std::string&) { writeText("court.json", courtText("\"renovations\": 1e30")); },
         fs::file_type::regular},
        {"owed beyond 64 bits",
         [&](const std::string&) { writeText("court.json", courtText("\"owed\": 99999999999999999999999")); },
         fs::file_type::regular},
        {"a rate of 10^300",
         [&](const std::string&) { writeText("court.json", courtText("\"rate\": 1e300")); },
         fs::file_type::regular},
        {"a rate no court earns",
         [&](const std::string&) { writeText("court.json", courtText("\"rate\": 50000")); },
         fs::file_type::regular},
        {"a rate past any double",
         [&](const std::string&) { writeText("court.json", courtText("\"rate\": 1e999")); },
         fs::file_type::regular},
        {"a rate of \"NaN\"",
         [&](const std::string&) { writeText("court.json", courtText("\"rate\": \"NaN\"")); },
         fs::file_type::regular},
        {"a rate of NaN", [&](const std::string&) { writeText("court.json", courtText("\"rate\": NaN")); },
         fs::file_type::regular},
        {"a negative time away",
         [&](const std::string&) { writeText("court.json", courtText("\"leftAt\": -5")); },
         fs::file_type::regular},
        {"negative owed seconds",
         [&](const std::string&) { writeText("court.json", courtText("\"owedSeconds\": -1")); },
         fs::file_type::regular},
        {"negative owed", [&](const std::string&) { writeText("court.json", courtText("\"owed\": -100")); },
         fs::file_type::regular},
        {"an over-long scene name",
         [&](const std::string&) {
             writeText("court.json", courtText("\"scene\": \"" + std::string(300, 'a') + "\""));
         },
         fs::file_type::regular},
        {"another record's file",
         [&](const std::string&) {
             Court c = someCourt();
             writeText("court.json", textOf(SavedCourt::text(c, hashOnDisk() ^ 1)));
         },
         fs::file_type::regular},
        {"a file past the limit",
         [&](const std::string&) {
             writeText("court.json", textOf(SavedCourt::text(someCourt(), hashOnDisk())) + pad);
         },
         fs::file_type::regular},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, fs::file_type::directory},
        {"a link to a good court",
         [&](const std::string& f) {
             const std::string elsewhere = folder().string() + "/elsewhere.json";
             std::ofstream(elsewhere) << textOf(SavedCourt::text(someCourt(), hashOnDisk()));
             fs::create_symlink(elsewhere, f);
         },
         fs::file_type::symlink},
        {"a pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        record().TotalMoney = 321;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        fs::remove_all(file("court.json"));
        fs::remove_all(file("court.json.ignored-1"));
        c.spoil(file("court.json"));

        restart();
        EXPECT_EQ(SavedCourt::get(), Court{});
        EXPECT_EQ(SavedCourt::multiplier(), 1.0);
        EXPECT_EQ(record().TotalMoney, 321) << "the record loses nothing";
        EXPECT_EQ(fs::symlink_status(file("court.json.ignored-1")).type(), c.kept) << "kept aside";

        // Saves land, and the court is kept again from here on.
        SavedCourt::change([](Court& k) { k.renovations = 1; });
        record().TotalMoney = 400;
        SaveLoadSystem::Save();
        restart();
        EXPECT_EQ(record().TotalMoney, 400);
        EXPECT_EQ(moneyOnDisk(), 400);
        EXPECT_EQ(SavedCourt::get().renovations, 1);
        EXPECT_FALSE(eng::SaveStatus::failing());
    }
}

// A thing that is not a file where piles.json goes neither holds back the record's saves nor is written
// over: it is kept aside and the piles are kept again.
TEST_F(SavedCourtTest, AFolderOrPipeInPlaceOfThePilesFileIsKeptAsideAndSavesLand) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        fs::file_type kept;
    } cases[] = {
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, fs::file_type::directory},
        {"a folder with a file in it",
         [](const std::string& f) {
             fs::create_directory(f);
             std::ofstream(f + "/x") << "x";
         },
         fs::file_type::directory},
        {"a pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        record().TotalMoney = 50;
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        fs::remove_all(file("piles.json"));
        fs::remove_all(file("piles.json.ignored-1"));
        c.make(file("piles.json"));

        restart();
        EXPECT_EQ(SavedPiles::total(), 0);
        SavedPiles::add("test", "Pile", 3);
        record().TotalMoney = 70;
        SaveLoadSystem::Save();
        restart();
        EXPECT_EQ(moneyOnDisk(), 70) << "the record's save landed";
        EXPECT_FALSE(eng::SaveStatus::failing());
        EXPECT_EQ(SavedPiles::total(), 3);
        EXPECT_EQ(fs::symlink_status(file("piles.json.ignored-1")).type(), c.kept);
    }
}

// A pipe put where a saved file was, before the flusher made that file durable, is not waited on: the
// flush would hold every later one, and the exit, until something wrote into the pipe.
TEST_F(SavedCourtTest, APipeInASavedFilesPlaceDoesNotHoldTheFlusher) {
    savefile::waitForDurability();
    // The flusher held on a first file until the second is written and replaced by a pipe.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls = 0;
    savefile::setSyncForTesting([&, released](const std::string&) {
        if (calls++ == 0) released.wait();
    });
    const std::vector<std::uint8_t> bytes = {'{', '}'};
    savefile::replaceAtomically(file("first.json"), bytes);
    while (calls.load() == 0) std::this_thread::yield();
    savefile::replaceAtomically(file("piles.json"), bytes);
    fs::remove(file("piles.json"));
    ASSERT_EQ(::mkfifo(file("piles.json").c_str(), 0644), 0);
    // The second flush is the real one.
    savefile::setSyncForTesting({});
    release.set_value();
    auto done = std::async(std::launch::async, [] { savefile::waitForDurability(); });
    const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished) {
        // Let the stuck open go, so that the test can end.
        const int fd = ::open(file("piles.json").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        done.wait();
    }
    EXPECT_TRUE(finished) << "the flusher waited on the pipe";
    EXPECT_EQ(savefile::takeFlushError(), std::nullopt);
}

// The child of the death test is a new run of the test binary, on the parent's folder.
class SavedCourtDeathTest : public SavedCourtTest {
protected:
    static constexpr const char* kFolder = "MC_COURT_DEATH_TEST_FOLDER";
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SavedCourtTest::SetUp();
    }
};

constexpr int kBill = 20;
constexpr int kRounds = 6;

// What the three files hold between them, read as a new process reads them: the wallet, the bills on the
// pile and what the court owes add up to the same whatever step a kill stopped at.
std::int64_t heldInAll() {
    return std::int64_t(SaveLoadSystem::instance->TotalMoney) + SavedPiles::total() * kBill +
           SavedCourt::get().owed;
}

// Each round collects what the court owes and one bill off the pile into the wallet, in one save; a kill at
// any step of the writer (before the court, between the court and the piles, between the piles and the
// record, after the record) leaves court, piles and record agreeing.
TEST_F(SavedCourtDeathTest, AKillAtAnyWriterStepLeavesCourtPilesAndRecordAgreeing) {
    if (const char* parent = std::getenv(kFolder)) {
        eng::Application::setPersistentDataPath(parent);
        restart();
        static int steps = 0;
        const int killAt = std::atoi(std::getenv("MC_COURT_KILL_AT"));
        savefile::setWriterStepForTesting([killAt](int) {
            if (++steps == killAt) std::raise(SIGKILL);
        });
        for (int i = 0; i < kRounds; ++i) {
            const std::int64_t owed = SavedCourt::get().owed;
            SavedCourt::change([](Court& k) { k.owed = k.owed > 100 ? k.owed - 100 : 0; });
            SavedPiles::collected("test", "Pile");
            record().TotalMoney += int(owed - SavedCourt::get().owed) + kBill;
            SaveLoadSystem::Save();
            SaveLoadSystem::waitForWrites();
        }
        std::raise(SIGKILL);
    }
    const std::string dir = dataDir();
    ::setenv(kFolder, dir.c_str(), 1);
    std::set<std::int64_t> wallets;
    // Each job writes court, piles, record: steps 0, 1, 1, 2; the kills cover every one of every round.
    for (int k = 1; k <= 4 * kRounds + 1; ++k) {
        SCOPED_TRACE("killed at the writer's step " + std::to_string(k));
        restart();
        SavedCourt::change([](Court& c) {
            c = someCourt();
            c.owed = 250;
        });
        record().TotalMoney = 1000;
        SavedPiles::clear();
        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        SavedPiles::add("test", "Pile", 10);
        SaveLoadSystem::waitForWrites();
        restart();
        const std::int64_t before = heldInAll();
        ASSERT_EQ(before, 1000 + 10 * kBill + 250);

        ::setenv("MC_COURT_KILL_AT", std::to_string(k).c_str(), 1);
        EXPECT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
        restart();
        EXPECT_EQ(heldInAll(), before);
        EXPECT_EQ(SavedCourt::get().renovations, 2) << "the court is the one written, not a fresh one";
        wallets.insert(record().TotalMoney);
    }
    // The kills fell all along the rounds, not only before or after them.
    EXPECT_GE(wallets.size(), std::size_t(kRounds));
    ::unsetenv(kFolder);
    ::unsetenv("MC_COURT_KILL_AT");
}

}  // namespace
}  // namespace mc
