/*
 * Tests of carrying progress in and out of the game through exportSave and importSave, run against
 * a playing scene. Records and bundles are built here as bytes, handed to importSave, and the
 * outcome is checked in the message, the world that plays on and the files in the data folder. A
 * refusal must leave world and files as they were; an accepted import must show in both. Reads of
 * the record file wait for pending writes, and the tests that look for what a new process would
 * load call forget() on the court and piles first.
 */
#ifdef MC_HAVE_RENDER_CORE
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/money/PlayerMoneyData.h"
#include "game/save/CurrentLevel.h"
#include "game/save/SaveBundle.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "game/save/SavedPiles.h"
#include "ui/SaveTransfer.h"
#include "support/SceneFixture.h"

using mc::SaveLoadSystem;

namespace {

// Without the wait this could read the file as it stood before the latest save, and a comparison
// would pass or fail by timing.
std::vector<std::uint8_t> fileBytes() {
    SaveLoadSystem::waitForWrites();
    return mc::savefile::readAll(SaveLoadSystem::path());
}

// Gives -1 when the world has no PlayerMoneyData, so a scene without a wallet fails a comparison
// and does not crash. Pass g.world() afresh after an import, which puts a new world in place.
int wallet(eng::World& w) {
    w.makeCurrent();
    auto* m = w.findObjectOfType<mc::PlayerMoneyData>();
    return m ? m->TotalMoney() : -1;
}

// A record of another player's: 4321 in the wallet.
std::vector<std::uint8_t> someonesSave() {
    // The other members keep what a new SaveLoadSystem gives them, so 4321 is what tells this
    // record from the device's own.
    SaveLoadSystem r;
    r.TotalMoney = 4321;
    return r.encode();
}

}  // namespace

TEST(SaveTransfer, ExportGivesTheFileAsOnDiskAndImportPlaysFromTheRecord) {
    mctest::SceneFixture g("level-1");
    g.run(1);
    const auto exported = mc::platform::exportSave();
    ASSERT_FALSE(exported.empty());
    mc::SaveBundle bundle;
    std::string part, why;
    ASSERT_TRUE(mc::SaveBundle::decode(exported, bundle, part, why)) << part << ": " << why;
    EXPECT_EQ(bundle.record, fileBytes()) << "the record in the bundle is the file as on disk";

    std::string message;
    ASSERT_TRUE(mc::platform::importSave(g.scenes(), someonesSave(), &message)) << message;
    EXPECT_EQ(message, "Save imported");
    // A plain record names no level, so play goes on in the one the fixture started.
    EXPECT_EQ(g.world().sceneName, "level-1");
    // Set after the import, as the flag belongs to a world and the import brings in a new one.
    g.world().rethrowExceptions = true;
    g.run(0.5f);
    EXPECT_EQ(wallet(g.world()), 4321) << "the new scene plays from the imported record";
    SaveLoadSystem::waitForWrites();
    EXPECT_EQ(SaveLoadSystem::decode(fileBytes())->TotalMoney, 4321) << "and the file holds it";
}

// Whatever is offered, a file that is not a save leaves the game and the file exactly as they were.
TEST(SaveTransfer, AnInvalidFileChangesNothing) {
    mctest::SceneFixture g("level-1");
    g.run(1);
    // The address of the world is kept beside the file and the wallet, because a scene loaded anew
    // from the same file could show the same money.
    const auto before = fileBytes();
    const int money = wallet(g.world());
    const eng::World* world = &g.world();
    auto truncated = someonesSave();
    truncated.resize(truncated.size() / 2);
    auto flipped = someonesSave();
    // XOR with 0xff turns over all eight bits, so the byte differs whatever it was: 0x01 becomes
    // 0xfe.
    flipped[0] ^= 0xff;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated record", truncated},
        {"damaged header", flipped},
        {"too large", std::vector<std::uint8_t>(SaveLoadSystem::kMaxFileBytes + 1, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_FALSE(mc::platform::importSave(g.scenes(), c.bytes, &message));
        // rfind from position 0 can match just at the start, so this tests the prefix; the reason
        // in the parentheses differs between cases and is left open.
        EXPECT_EQ(message.rfind("Not a Mealcourt save (", 0), 0u) << message;
        EXPECT_NE(message.find("nothing was changed"), std::string::npos) << message;
        EXPECT_EQ(&g.world(), world) << "the scene goes on";
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(wallet(g.world()), money);
    }
}
// An import is held to the bounds a load brings a record within. The player chose the file, so a value
// the game cannot use is refused, naming it, and nothing changes; arrays shorter than their lengths are
// completed, as a load completes them.
TEST(SaveTransfer, AnImportOutsideTheRecordsBoundsIsRefusedNamingTheMember) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // craft edits a record that is otherwise as new. The text in names is what the refusal holds
    // between its parentheses: upgrades2[1] set to -5 gives "upgrades2[1] is -5". The last two
    // cases have an empty text and must be taken in.
    const struct {
        const char* name;
        std::function<void(SaveLoadSystem&)> craft;
        const char* names;  // in the refusal; empty: taken in
    } cases[] = {
        {"a wallet of -2^31", [](SaveLoadSystem& r) { r.TotalMoney = kMin; }, "TotalMoney is -2147483648"},
        {"a level of -5", [](SaveLoadSystem& r) { r.upgrades2[1] = -5; }, "upgrades2[1] is -5"},
        {"a level of 2^31-1", [](SaveLoadSystem& r) { r.upgrades[10] = kMax; }, "upgrades[10] is 2147483647"},
        {"a stage of 2^31-1", [](SaveLoadSystem& r) { r.CurrentTutorialStage = kMax; },
         "CurrentTutorialStage is 2147483647"},
        {"a paid flag of 0", [](SaveLoadSystem& r) { r.TableUnlock[5] = 0; }, "TableUnlock[5] is 0"},
        {"a paid total above any price", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[3] = kMax; },
         "TableUnlockRemainMoney[3] is 2147483647"},
        {"a paid total below nothing", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[3] = -7; },
         "TableUnlockRemainMoney[3] is -7"},
        {"many values", [](SaveLoadSystem& r) { r.upgrades.assign(22, -1); }, "upgrades[0] is -1"},
        {"short arrays",
         [](SaveLoadSystem& r) {
             // Two flags where 61 are expected afterwards, and one level where 22 are: too short
             // is not out of bounds, so the import has to fill in the rest.
             r.TableUnlock = {1, 1};
             r.TableUnlockRemainMoney = {};
             r.upgrades2 = {1};
         },
         ""},
        {"paid in full at the price, not flagged",
         [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[1] = 150; }, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, because an accepted import replaces the world and the file,
        // which would then be the start of the next case.
        mctest::SceneFixture g("level-1");
        g.run(0.5f);
        const auto before = fileBytes();
        const int money = wallet(g.world());
        const eng::World* world = &g.world();
        SaveLoadSystem record;
        record.TotalMoney = 777;
        c.craft(record);
        std::string message;
        // Emptied so that the count of log lines below covers this import alone.
        eng::Debug::clear();
        const bool taken = mc::platform::importSave(g.scenes(), record.encode(), &message);
        if (*c.names) {
            EXPECT_FALSE(taken);
            EXPECT_EQ(message, std::string("Save not imported (") + c.names + "): nothing was changed");
            // The log has every value with its rule.
            if (std::string(c.name) == "many values")
                EXPECT_EQ(
                    mctest::countLog("Import save: upgrades[21] is -1: an upgrade level runs from 0 to 1000"),
                    1);
            EXPECT_EQ(&g.world(), world) << "the scene goes on";
            EXPECT_EQ(fileBytes(), before);
            EXPECT_EQ(wallet(g.world()), money);
            continue;
        }
        ASSERT_TRUE(taken) << message;
        g.world().rethrowExceptions = true;
        g.run(0.5f);
        EXPECT_EQ(wallet(g.world()), 777);
        // Read back from disk and not from the world, as the completed arrays must be what the
        // next load finds.
        const auto disk = SaveLoadSystem::decode(fileBytes());
        EXPECT_EQ(disk->TableUnlock.size(), 61u);
        EXPECT_EQ(disk->upgrades2.size(), 22u);
        // Holds for both accepted cases: the short arrays bring this flag with them, the other
        // case gets it from a paid total of 150, the price.
        EXPECT_EQ(disk->TableUnlock[1], 1);
        EXPECT_TRUE(disk->outOfBounds().empty());
    }
}

namespace {

using Json = nlohmann::ordered_json;

constexpr double kNow = 1800000000;  // the wall clock of these tests

// The wall clock stands at kNow while it lives.
struct FixedClock {
    // Declare it ahead of the SceneFixture, as the tests here do: locals are destroyed in reverse
    // order, so the scene is gone before the clock is given back.
    FixedClock() {
        eng::Application::setWallClock([] { return kNow; });
    }
    // An empty function takes the fixed clock out again, so that later tests do not run at kNow.
    ~FixedClock() { eng::Application::setWallClock({}); }
};

// leftAt lies a day back, 1800000000 - 86400 = 1799913600, so a test can tell an import that keeps
// the bundle's time from one that sets it to kNow.
mc::Court someCourt() {
    mc::Court c;
    c.renovations = 1;
    c.scene = "level-2";
    c.rate = 2.5;
    c.leftAt = kNow - 86400;
    c.owed = 900;
    c.owedSeconds = 1800;
    return c;
}

// A bundle another device exported: someone's record (4321 in the wallet) on level 2, a renovated court
// owing 900, and bills on a pile.
Json someonesBundle() {
    // Encoded and then parsed, so that tests can take out or spoil single members of what
    // SaveBundle writes. The ordered JSON type keeps the members in their order when dumped again.
    mc::SaveBundle b;
    b.record = someonesSave();
    b.court = someCourt();
    b.piles = mc::SavedPiles::Scenes{{"level-2", {{"Court/PileL0", 7}}}};
    b.level = "level-2";
    const auto bytes = b.encode();
    return Json::parse(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> bytesOf(const Json& j) {
    const std::string s = j.dump(1);
    return {s.begin(), s.end()};
}

std::string textOfFile(const std::string& path) {
    try {
        const auto b = mc::savefile::readAll(path);
        return {b.begin(), b.end()};
    } catch (const std::exception&) {
        // A fixed text for a file that cannot be read: two snapshots without the file are equal,
        // while one that gains it, even empty, differs.
        return "<none>";
    }
}

// The state an import may change, as a new process would find it.
struct Snapshot {
    // Whole files are compared byte for byte, so a rewrite with the same meaning in another layout
    // counts as a change too.
    std::vector<std::uint8_t> record;
    std::string court, piles, level;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
    SaveLoadSystem::waitForWrites();
    return {fileBytes(), textOfFile(mc::SavedCourt::path()), textOfFile(mc::SavedPiles::path()),
            textOfFile(mc::CurrentLevel::path())};
}

// This device's own court and piles, kept before any import.
void keepOwnCourtAndPiles() {
    // The values differ from someonesBundle(), so a result shows whose it is: 3 renovations here
    // against 1, 2 bills against 7, level-1 against level-2. Starting from an empty Court clears
    // anything still owed.
    mc::SavedCourt::change([](mc::Court& c) {
        c = mc::Court{};
        c.renovations = 3;
        c.leftAt = kNow - 60;
    });
    mc::SavedPiles::replace({{"level-1", {{"Court/PileL1", 2}}}});
    mc::SaveLoadSystem::Save();
    mc::CurrentLevel::write("level-1");
    SaveLoadSystem::waitForWrites();
}

}  // namespace

// Exported on one device, imported on another: the record, the court, the piles and the level arrive
// together; the court's absence is counted from the import (the bundle's time on its way is not the
// court's), what it owes stays owed.
TEST(SaveTransfer, ABundleCarriesTheCourtPilesAndLevelWithTheRecord) {
    FixedClock clock;
    mctest::SceneFixture g("level-1");
    g.run(0.5f);
    // The exporting device's data folder, as its export finds it.
    mc::SavedCourt::change([](mc::Court& c) { c = someCourt(); });
    mc::SavedPiles::replace({{"level-1", {{"Court/PileL0", 5}}}});
    mc::SaveLoadSystem::Save();
    mc::CurrentLevel::write("level-1");
    const auto exported = mc::platform::exportSave();
    const std::string text(exported.begin(), exported.end());
    // The head is compared as text and not as JSON, so order and layout count: the mealcourt
    // member comes first, on a line indented by one space.
    EXPECT_EQ(text.rfind("{\n \"mealcourt\": \"save bundle\"", 0), 0u) << text;
    mc::SaveBundle out;
    std::string part, why;
    ASSERT_TRUE(mc::SaveBundle::decode(exported, out, part, why)) << part << ": " << why;
    EXPECT_EQ(out.record, fileBytes());
    EXPECT_EQ(out.court, someCourt());
    EXPECT_EQ(out.piles, (mc::SavedPiles::Scenes{{"level-1", {{"Court/PileL0", 5}}}}));
    EXPECT_EQ(out.level, "level-1");

    // Another device's bundle, taken in over this one's progress.
    keepOwnCourtAndPiles();
    std::string message;
    ASSERT_TRUE(mc::platform::importSave(g.scenes(), bytesOf(someonesBundle()), &message)) << message;
    EXPECT_EQ(message, "Save imported");
    EXPECT_EQ(g.world().sceneName, "level-2") << "the bundle's level";
    g.world().rethrowExceptions = true;
    g.run(0.5f);
    EXPECT_EQ(wallet(g.world()), 4321);
    EXPECT_EQ(textOfFile(mc::CurrentLevel::path()), "{\"scene\":\"level-2\"}\n");

    // As a new process finds it.
    SaveLoadSystem::waitForWrites();
    // Without this the checks could pass on what is held in memory though the files were wrong.
    mc::SavedCourt::forget();
    mc::SavedPiles::forget();
    mc::Court expected = someCourt();
    expected.leftAt = kNow;
    EXPECT_EQ(mc::SavedCourt::get().renovations, 1);
    EXPECT_EQ(mc::SavedCourt::get().owed, 900) << "what the court owes stays owed";
    EXPECT_EQ(mc::SavedCourt::get().owedSeconds, 1800);
    // The bundle said 1799913600, a day earlier; had that been kept, the court would count a day's
    // absence that the file spent on its way.
    EXPECT_EQ(mc::SavedCourt::get().leftAt, kNow) << "no absence for the bundle's time";
    // The court measures on from the bundle's rate.
    EXPECT_NEAR(mc::SavedCourt::get().rate, 2.5, 0.01);
    // 2 would mean that the old piles stayed, 9 that the two sets were added together.
    EXPECT_EQ(mc::SavedPiles::total(), 7) << "the bundle's piles, not this device's";
    EXPECT_EQ(SaveLoadSystem::decode(fileBytes())->TotalMoney, 4321);
}

// What a bundle leaves out is what its device did not have; a plain save file is taken in as it always
// was: the court stays this device's, its piles go.
TEST(SaveTransfer, GoodBundlesAndAPlainSaveEachTakeInWhatTheyCarry) {
    FixedClock clock;
    // The columns after file are what must be found once the import has played on: renovations,
    // amount owed, bills on the piles and the scene. This device starts with 3 renovations and 2
    // bills, so the record alone, expecting 0 of both, shows that a part missing from a bundle
    // clears the device's own.
    const struct {
        const char* name;
        std::function<std::vector<std::uint8_t>()> file;
        int renovations;
        std::int64_t owed;
        std::int64_t bills;
        const char* scene;
    } cases[] = {
        {"a whole bundle", [] { return bytesOf(someonesBundle()); }, 1, 900, 7, "level-2"},
        {"the record alone",
         [] {
             Json j = someonesBundle();
             j.erase("court.json");
             j.erase("piles.json");
             j.erase("level.json");
             return bytesOf(j);
         },
         0, 0, 0, "level-1"},
        {"a court in its before part",
         [] {
             // The copy comes before the edit: "before" then names the bundle's record while "now"
             // names a strange one, so the import has to fall back on "before". In the other order
             // both would name the strange record.
             Json j = someonesBundle();
             j["court.json"]["before"] = j["court.json"]["now"];
             j["court.json"]["now"]["record"] = "0123456789abcdef";
             return bytesOf(j);
         },
         1, 900, 7, "level-2"},
        {"compact, on one line",
         [] {
             // dump() with no indent writes no line breaks, so a bundle must be recognised without
             // the exact layout an export gives it.
             const std::string s = someonesBundle().dump();
             return std::vector<std::uint8_t>(s.begin(), s.end());
         },
         1, 900, 7, "level-2"},
        {"a plain save file", [] { return someonesSave(); }, 3, 0, 0, "level-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mctest::SceneFixture g("level-1");
        g.run(0.5f);
        // Set up again for each case, as the import of the case before has written its own files.
        keepOwnCourtAndPiles();
        std::string message;
        ASSERT_TRUE(mc::platform::importSave(g.scenes(), c.file(), &message)) << message;
        g.world().rethrowExceptions = true;
        g.run(0.5f);
        EXPECT_EQ(wallet(g.world()), 4321);
        EXPECT_EQ(g.world().sceneName, c.scene);
        SaveLoadSystem::waitForWrites();
        mc::SavedCourt::forget();
        mc::SavedPiles::forget();
        EXPECT_EQ(mc::SavedCourt::get().renovations, c.renovations);
        EXPECT_EQ(mc::SavedCourt::get().owed, c.owed);
        EXPECT_EQ(mc::SavedPiles::total(), c.bills);
        // A bundle sets the time to now even when it has no court part; a plain save leaves the
        // court alone, so it is exempt.
        if (std::string(c.name) != "a plain save file") EXPECT_EQ(mc::SavedCourt::get().leftAt, kNow);
    }
}

// A bundle with any part bad is refused whole, the message naming the part; nothing changes: not the
// record, the court, the piles, the level, nor the scene playing.
TEST(SaveTransfer, ABundleWithABadPartIsRefusedWholeNamingIt) {
    FixedClock clock;
    // Starts from a new good bundle at each call, so a case holds just the fault its edit puts in.
    auto with = [](const std::function<void(Json&)>& edit) {
        Json j = someonesBundle();
        edit(j);
        return bytesOf(j);
    };
    auto recordOf = [](const std::function<void(SaveLoadSystem&)>& craft) {
        SaveLoadSystem r;
        r.TotalMoney = 4321;
        craft(r);
        return r.encode();
    };
    // The bundle of `record` (its side files naming it, as an export's do).
    auto bundleOf = [](std::vector<std::uint8_t> record) {
        // Putting other bytes into the save.dat of a finished bundle would leave the court naming
        // the old record. Encoding here makes the names agree, so the record itself is the one
        // thing to refuse.
        mc::SaveBundle b;
        b.record = std::move(record);
        b.court = someCourt();
        return b.encode();
    };
    // key and value are captured by copy, since the returned function runs after this call has
    // ended; the keys are string literals, so the pointer stays good.
    auto courtWith = [](const char* key, Json value) {
        return [key, value](Json& j) { j["court.json"]["now"]["court"][key] = value; };
    };
    // message is the refusal without its common ending. A fault of the file as a whole (kind,
    // version, size, an unknown part) gets the "Not a Mealcourt save" form, a bad part the "Save
    // not imported" form with the part's name first. Some faults are chosen by count: 41
    // characters are ten groups of four and one over, which is not whole base64, and a note of
    // kMaxBytes letters passes the limit because the rest of the bundle adds to it.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* message;
    } cases[] = {
        {"not JSON", {'{', '"', 'm', 'e'}, "Not a Mealcourt save (the file is damaged or of another kind)"},
        {"JSON of another kind", bytesOf(Json{{"scene", "level-1"}}),
         "Not a Mealcourt save (the file is damaged or of another kind)"},
        {"a later version", with([](Json& j) { j["version"] = 2; }),
         "Not a Mealcourt save (it is of a version this game does not know)"},
        {"a part this game does not know", with([](Json& j) { j["settings.json"] = Json::object(); }),
         "Not a Mealcourt save (it holds \"settings.json\", which this game does not know)"},
        {"too large",
         with([](Json& j) { j["level.json"]["note"] = std::string(mc::SaveBundle::kMaxBytes, 'x'); }),
         "Not a Mealcourt save (the file is too large)"},
        {"no record", with([](Json& j) { j.erase("save.dat"); }),
         "Save not imported (save.dat: it is missing)"},
        {"a record that is not base64", with([](Json& j) { j["save.dat"] = "AAEAAAD/////*AAA"; }),
         "Save not imported (save.dat: it is not base64 text)"},
        {"a record cut short",
         with([](Json& j) { j["save.dat"] = j["save.dat"].get<std::string>().substr(0, 41); }),
         "Save not imported (save.dat: it is not base64 text)"},
        {"a record that is a number", with([](Json& j) { j["save.dat"] = 12; }),
         "Save not imported (save.dat: it is not base64 text)"},
        {"a record that is no record", bundleOf({'h', 'e', 'l', 'l', 'o'}),
         "Save not imported (save.dat: the record is damaged or of another kind)"},
        {"a record out of bounds", bundleOf(recordOf([](SaveLoadSystem& r) { r.upgrades2[1] = -5; })),
         "Save not imported (save.dat: upgrades2[1] is -5)"},
        {"a court of another record",
         with([](Json& j) { j["court.json"]["now"]["record"] = "0123456789abcdef"; }),
         "Save not imported (court.json: it goes with another save)"},
        {"a court that is text", with([](Json& j) { j["court.json"] = "renovations: 1"; }),
         "Save not imported (court.json: it is not a JSON object)"},
        {"renovations as text", with(courtWith("renovations", "3")),
         "Save not imported (court.json: renovations is not a whole number from 0 to 1000)"},
        {"a huge amount owed", with(courtWith("owed", 1e15)),
         "Save not imported (court.json: owed is not a whole number from 0 to 2000000000)"},
        {"a negative time", with(courtWith("leftAt", -1)),
         "Save not imported (court.json: leftAt is not a number from 0 to 100000000000)"},
        {"a huge rate", with(courtWith("rate", 1e300)),
         "Save not imported (court.json: rate is not a number from 0 to 10000)"},
        {"an over-long scene", with(courtWith("scene", std::string(300, 'a'))),
         "Save not imported (court.json: scene is not a scene name)"},
        {"piles of another record",
         with([](Json& j) { j["piles.json"]["now"]["record"] = "0123456789abcdef"; }),
         "Save not imported (piles.json: it goes with another save)"},
        {"negative bills",
         with([](Json& j) { j["piles.json"]["now"]["scenes"]["level-2"]["Court/PileL0"] = -3; }),
         "Save not imported (piles.json: pile \"Court/PileL0\" does not hold from 0 to 1000000000 bills)"},
        {"bills as text",
         with([](Json& j) { j["piles.json"]["now"]["scenes"]["level-2"]["Court/PileL0"] = "7"; }),
         "Save not imported (piles.json: pile \"Court/PileL0\" does not hold from 0 to 1000000000 bills)"},
        {"a scene of piles that is a list",
         with([](Json& j) { j["piles.json"]["now"]["scenes"]["level-2"] = {1}; }),
         "Save not imported (piles.json: scene \"level-2\" is not a list of piles)"},
        {"a level of another game", with([](Json& j) { j["level.json"]["scene"] = "level-9"; }),
         "Save not imported (level.json: \"level-9\" is not a level of this game)"},
        {"a level that is a number", with([](Json& j) { j["level.json"]["scene"] = 2; }),
         "Save not imported (level.json: it names no scene)"},
    };
    mctest::SceneFixture g("level-1");
    g.run(0.5f);
    keepOwnCourtAndPiles();
    // Taken after keepOwnCourtAndPiles(), which rewrites the very files compared here.
    const Snapshot before = snapshot();
    const int money = wallet(g.world());
    const eng::World* world = &g.world();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_FALSE(mc::platform::importSave(g.scenes(), c.file, &message));
        EXPECT_EQ(message, std::string(c.message) + ": nothing was changed");
        EXPECT_EQ(&g.world(), world) << "the scene goes on";
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(wallet(g.world()), money);
        // No forget() first: these ask the running game, beside the files in the snapshot. The
        // bundle would have brought 1 and 7.
        EXPECT_EQ(mc::SavedCourt::get().renovations, 3);
        EXPECT_EQ(mc::SavedPiles::total(), 2);
    }
}
#endif
