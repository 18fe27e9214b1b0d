// The bounds of the save record's values, shared by every load and by an import: a load brings a record
// within them (a player's own file is never refused), an import names what lies outside.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "support/FreshStart.h"

namespace mc {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Case {
    const char* name;
    std::function<void(SaveLoadSystem&)> craft;
    // What outOfBounds says (empty: nothing), and the record once brought within bounds.
    const char* problem;
    std::function<void(SaveLoadSystem&)> within;
};

std::vector<Case> cases() {
    return {
        {"a fresh record", [](SaveLoadSystem&) {}, "", [](SaveLoadSystem&) {}},
        {"the largest values the game can write",
         [](SaveLoadSystem& r) {
             r.TotalMoney = kMax;
             r.CurrentTutorialStage = SaveLoadSystem::kTutorialStages;
             r.TableUnlock.assign(61, 1);
             r.TableUnlockRemainMoney.assign(61, SaveLoadSystem::kMaxPaid);
             r.upgrades.assign(22, SaveLoadSystem::kMaxUpgradeLevel);
             r.upgrades2.assign(22, SaveLoadSystem::kMaxUpgradeLevel);
         },
         "", [](SaveLoadSystem&) {}},
        // Members nothing reads keep whatever they hold.
        {"members nothing reads",
         [](SaveLoadSystem& r) {
             r.UpgradeIndex.assign(12, kMin);
             r.setTableSeatAmount(kMin);
             r.HireStaffCapacity = kMin;
             r.CharacterCarryCapacity = kMax;
         },
         "", [](SaveLoadSystem&) {}},
        {"a wallet of -2^31", [](SaveLoadSystem& r) { r.TotalMoney = kMin; },
         "TotalMoney is -2147483648: the wallet never holds less than 0",
         [](SaveLoadSystem& r) { r.TotalMoney = 0; }},
        {"a stage below the first", [](SaveLoadSystem& r) { r.CurrentTutorialStage = -5; },
         "CurrentTutorialStage is -5: the tutorial's stages run from 0 to 7 (done)",
         [](SaveLoadSystem& r) { r.CurrentTutorialStage = 0; }},
        {"a stage of 2^31-1", [](SaveLoadSystem& r) { r.CurrentTutorialStage = kMax; },
         "CurrentTutorialStage is 2147483647", [](SaveLoadSystem& r) { r.CurrentTutorialStage = 7; }},
        {"a level of -5", [](SaveLoadSystem& r) { r.upgrades2[3] = -5; },
         "upgrades2[3] is -5: an upgrade level runs from 0 to 1000",
         [](SaveLoadSystem& r) { r.upgrades2[3] = 0; }},
        {"a level of 2^31-1", [](SaveLoadSystem& r) { r.upgrades[0] = kMax; }, "upgrades[0] is 2147483647",
         [](SaveLoadSystem& r) { r.upgrades[0] = SaveLoadSystem::kMaxUpgradeLevel; }},
        // Any flag but -1 opened a hire gate whose table was never shown.
        {"a paid flag of 0", [](SaveLoadSystem& r) { r.TableUnlock[5] = 0; },
         "TableUnlock[5] is 0: a spot is 1 (paid) or -1 (locked)",
         [](SaveLoadSystem& r) { r.TableUnlock[5] = -1; }},
        {"a paid flag of 2^31-1", [](SaveLoadSystem& r) { r.TableUnlock[60] = kMax; },
         "TableUnlock[60] is 2147483647", [](SaveLoadSystem& r) { r.TableUnlock[60] = -1; }},
        {"a paid total below nothing", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[2] = kMin; },
         "TableUnlockRemainMoney[2] is -2147483648: what was paid into a spot runs from -1 (nothing) to "
         "1000000000",
         [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[2] = -1; }},
        // Above every price is still paid in full.
        {"a paid total above any price", [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[2] = kMax; },
         "TableUnlockRemainMoney[2] is 2147483647",
         [](SaveLoadSystem& r) { r.TableUnlockRemainMoney[2] = SaveLoadSystem::kMaxPaid; }},
        // Read as a 1-based bot number: one less than -2^31 overflowed.
        {"a bot number of -2^31", [](SaveLoadSystem& r) { r.HireStaffUpgrades = kMin; },
         "HireStaffUpgrades is -2147483648", [](SaveLoadSystem& r) { r.HireStaffUpgrades = 0; }},
        // Completed with nothing lost: not a value out of bounds.
        {"short arrays",
         [](SaveLoadSystem& r) {
             r.TableUnlock = {1};
             r.TableUnlockRemainMoney = {};
             r.UpgradeIndex = {5};
             r.upgrades = {2, 1};
             r.upgrades2 = {};
         },
         "",
         [](SaveLoadSystem& r) {
             r = SaveLoadSystem();
             r.TableUnlock[0] = 1;
             r.UpgradeIndex[0] = 5;
             r.upgrades[0] = 2;
             r.upgrades[1] = 1;
         }},
        // The format allows longer arrays; their extra entries stay, held to the same bounds.
        {"long arrays",
         [](SaveLoadSystem& r) {
             r.TableUnlock.assign(70, 1);
             r.TableUnlock[65] = 3;
             r.upgrades2.assign(30, 2);
         },
         "TableUnlock[65] is 3",
         [](SaveLoadSystem& r) {
             r.TableUnlock.assign(70, 1);
             r.TableUnlock[65] = -1;
             r.upgrades2.assign(30, 2);
         }},
    };
}

TEST(SaveRecordBounds, EachValueOutsideIsNamedAndClampedToTheNearestBound) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        SaveLoadSystem r;
        c.craft(r);
        const std::vector<std::string> problems = r.outOfBounds();
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << problems.front();
        }

        SaveLoadSystem expected;
        c.craft(expected);
        c.within(expected);
        SaveLoadSystem clamped = r;
        const std::vector<std::string> changes = clamped.clampToBounds();
        EXPECT_TRUE(clamped == expected);
        EXPECT_EQ(changes.empty(), clamped == r);
        EXPECT_TRUE(clamped.outOfBounds().empty());
        EXPECT_TRUE(clamped.clampToBounds().empty()) << "clamping twice changes nothing more";
    }
}

class SaveRecordBoundsLoad : public ::testing::Test, protected mctest::FreshStart {
protected:
    SaveRecordBoundsLoad() : FreshStart("bounds") {}
    void SetUp() override { SaveLoadSystem::instance.reset(); }
    void TearDown() override {
        savefile::waitForDurability();
        SaveLoadSystem::instance.reset();
    }
};

// Every case through the file: Load gives the record within bounds, says what it changed in one debug
// line, and the next save writes the arrays at their full lengths.
TEST_F(SaveRecordBoundsLoad, LoadBringsTheFilesRecordWithinBoundsAndTheNextSaveWritesIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        savefile::waitForDurability();
        SaveLoadSystem::instance.reset();
        SaveLoadSystem crafted;
        c.craft(crafted);
        savefile::replaceAtomically(SaveLoadSystem::path(), crafted.encode(), savefile::Durability::Now);
        eng::Debug::clear();

        SaveLoadSystem::Load();
        SaveLoadSystem expected;
        c.craft(expected);
        c.within(expected);
        EXPECT_TRUE(*SaveLoadSystem::instance == expected);
        const bool changed = !(expected == crafted);
        ASSERT_EQ(eng::Debug::lines().size(), changed ? 1u : 0u);
        if (changed && *c.problem)
            EXPECT_NE(eng::Debug::lines()[0].find(c.problem), std::string::npos) << eng::Debug::lines()[0];

        SaveLoadSystem::Save();
        SaveLoadSystem::waitForWrites();
        EXPECT_TRUE(*SaveLoadSystem::decode(savefile::readAll(SaveLoadSystem::path())) == expected);
    }
}

}  // namespace
}  // namespace mc
