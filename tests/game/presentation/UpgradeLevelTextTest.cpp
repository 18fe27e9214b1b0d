/*
 * Checks that each upgrade line on a canvas shows the level held in its own slot of the save
 * record, and follows that record frame by frame. One table drives everything: levelScene turns
 * each entry into a text object, and the test looks the objects up again by the same index.
 * setRecord supplies the levels behind the expected strings, so a new table entry needs its slot
 * and a decoy set there too. A frame has to run after each change of the record before the text
 * can be compared.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/presentation/UpgradeLevelText.h"
#include "game/save/SaveLoadSystem.h"
#include "game/support/GameFixture.h"

using namespace gametest;

namespace {

struct Row {
    const char* what;
    bool staff;
    int row;
    const char* expected;
};

// Scene 1, so a row read from the wrong block (or a shared row read from the scene's block) shows.
const Row kRows[] = {
    {"carry capacity: shared slot 0, not 10", false, 0, "Lv 3"},
    {"collecting speed: shared slot 1, not 11", false, 1, "Lv 2"},
    {"VIP tips: the scene's slot 13", false, 3, "Lv 5"},
    {"walk speed: slot 19 at level 0", false, 9, "Lv 1"},
    {"hire: staff slot 10, as bots hired", true, 0, "3/4 hired"},
    {"staff capacity: staff slot 11", true, 1, "Lv 2"},
    {"staff speed: staff slot 12, not restaurant slot 12", true, 2, "Lv 1"},
};

json levelScene() {
    json objects = json::parse(R"([
      {"name": "Registry", "components": [
        {"type": "SceneData", "tableEatTimePerUpgrade": [10], "customerMoveSpeedPerUpgrade": [2],
         "VIPEatMoneyDropPerLevel": [10]},
        {"type": "SceneReferences", "moneyMoveCanvas": "Canvas"}, {"type": "CommonFunctions"}, {"type": "GameData"}]},
      {"name": "Station", "components": [{"type": "UpgradeController2", "SceneIndex": 1}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}]}
    ])");
    for (size_t i = 0; i < std::size(kRows); ++i) {
        std::string name = "Row" + std::to_string(i);
        // The label is component 2, which the assignments below rely on; the text starts as a
        // dash, so a line that was never written can be told from one showing a level.
        json row = json::parse(R"({"components": [{"type": "UIRect"}, {"type": "Text", "text": "-"},
                                                  {"type": "UpgradeLevelText"}]})");
        row["name"] = name;
        row["components"][2]["label"] = "Canvas/" + name;
        row["components"][2]["staff"] = kRows[i].staff;
        row["components"][2]["row"] = kRows[i].row;
        // Object 2 is the canvas, hence the "Canvas/Row0" style of path in both the label and the
        // test's lookups.
        objects[2]["children"].push_back(row);
    }
    return json{{"objects", objects}};
}

void setRecord() {
    auto& r = *mc::SaveLoadSystem::instance;
    // Zeroing first matters to the rows with no assignment below: restaurant slot 19 and staff
    // slot 12 stay 0 and must read "Lv 1".
    std::fill(r.upgrades.begin(), r.upgrades.end(), 0);
    std::fill(r.upgrades2.begin(), r.upgrades2.end(), 0);
    // Decoys in the slots a wrong reading would take.
    r.upgrades2[0] = 2, r.upgrades2[10] = 7;
    // The shown level is the stored one plus one: 1 here gives "Lv 2", while the decoy 7 would
    // give "Lv 8".
    r.upgrades2[1] = 1, r.upgrades2[11] = 7;
    r.upgrades2[13] = 4, r.upgrades2[3] = 7;
    r.upgrades2[9] = 7;
    // The hire row shows the stored number itself, so 3 gives "3/4 hired" with nothing added.
    r.upgrades[10] = 3, r.upgrades[0] = 1;
    r.upgrades[11] = 1, r.upgrades[1] = 7;
    r.upgrades2[12] = 7, r.upgrades[2] = 7;
}

TEST(UpgradeLevelText, ShowsTheLevelOfItsOwnSlotAndFollowsItInMemory) {
    GameFixture g(levelScene(), 1.0f / 60);
    auto text = [&](size_t i) { return g.get<eng::Text>("Canvas/Row" + std::to_string(i))->text; };

    // Without a record there is nothing to read: the lines stay as they are.
    g.step();
    mc::SaveLoadSystem::waitForWrites();
    auto kept = std::move(mc::SaveLoadSystem::instance);
    // The frame above ran with a record present and may have filled the lines, so they are put
    // back to the dash before the frame without one.
    for (size_t i = 0; i < std::size(kRows); ++i)
        g.get<eng::Text>("Canvas/Row" + std::to_string(i))->text = "-";
    g.step();
    for (size_t i = 0; i < std::size(kRows); ++i) EXPECT_EQ(text(i), "-") << kRows[i].what;
    mc::SaveLoadSystem::instance = std::move(kept);
    mc::SaveLoadSystem::Load();

    setRecord();
    g.step();
    for (size_t i = 0; i < std::size(kRows); ++i) EXPECT_EQ(text(i), kRows[i].expected) << kRows[i].what;

    // A purchase raises the record in memory; the line follows the next frame, without a reload.
    mc::SaveLoadSystem::instance->upgrades2[13] = 5;
    mc::SaveLoadSystem::instance->upgrades[10] = 4;
    g.step();
    EXPECT_EQ(text(2), "Lv 6");
    EXPECT_EQ(text(4), "4/4 hired");
    EXPECT_EQ(text(0), "Lv 3");
}

}  // namespace
