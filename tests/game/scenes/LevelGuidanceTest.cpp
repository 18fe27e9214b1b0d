// What the two levels tell a player at the moments that matter: the shops' rows, the goal line, the card
// at the exit, the hint for a pick-up nothing takes, the hand-full notice and the VIP button's first tip.
// The game's own content, started on a record set up for each case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/core/CommonFunctions.h"
#include "game/core/SceneReferences.h"
#include "game/money/PlayerMoneyData.h"
#include "game/money/TableUnlock.h"
#include "game/player/CharacterStackManager.h"
#include "game/player/HandFullImageMove.h"
#include "game/player/MoveAbleMeal.h"
#include "game/presentation/CarryHint.h"
#include "game/presentation/LevelGoal.h"
#include "game/presentation/SceneLoad.h"
#include "game/presentation/ShopRowLook.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveLoadSystem.h"
#include "game/upgrades/CallVIPJoker.h"
#include "game/upgrades/PlayerUpgradeController.h"
#include "game/upgrades/UpgradeController.h"
#include "game/upgrades/UpgradeController2.h"
#include "game/upgrades/UpgradeRows.h"
#include "support/SceneFixture.h"

namespace fs = std::filesystem;
using Look = mc::ShopRowLook::Look;

// Named, as the test sources build in batches beside other level tests.
namespace levelguidance {

constexpr float kDt = 1.0f / 60;

struct Setup {
    std::vector<int> paid;  // tables bought, by their number in the record
    int hired = 0;          // bots of the first level
    int money = 0;
    int tutorialStage = mc::SaveLoadSystem::kTutorialStages;
};

struct Level : mctest::SceneFixture {
    Level(const std::string& scene, const Setup& s)
        : SceneFixture(scene, kDt, [&](const fs::path&) {
              mctest::saveRecord([&](mc::SaveLoadSystem& r) {
                  for (int t : s.paid) r.TableUnlock[size_t(t)] = 1;
                  r.upgrades[0] = s.hired;
                  r.upgrades2[0] = 1;  // the free carry level, so every row takes presses
                  r.TotalMoney = s.money;
                  r.CurrentTutorialStage = s.tutorialStage;
              });
          }) {
        step(1);
    }
    bool shown(const std::string& path) { return mctest::shownAt(world(), path); }
    std::string text(const std::string& path) { return mctest::textAt(world(), path); }
    mc::PlayerMoneyData& wallet() { return *get<mc::PlayerMoneyData>("SceneRegistry"); }
    // The player stands on `path`'s volume (a spot, a pad, a station) and stays until `done` or the time is
    // up.
    template <class F>
    bool standOn(const std::string& path, F done, float seconds = 20) {
        eng::Object* player = world().find("Player");
        eng::Object* at = world().find(path);
        if (!player || !at) return false;
        eng::Vec3 p = at->position();
        if (auto* box = at->GetComponent<eng::BoxCollider>()) p += box->center * eng::Vec3(1, 0, 1);
        player->setPosition(eng::Vec3(p.x, 0, p.z));
        for (int i = 0; i < int(seconds / kDt); ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }
    int childrenNamed(const std::string& parent, const std::string& name) {
        int n = 0;
        if (eng::Object* p = world().find(parent))
            for (int i = 0; i < p->childCount(); ++i) n += p->child(i)->name == name ? 1 : 0;
        return n;
    }
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

const std::string kStaff = "StaffUpgradeCanvas/Panel/";
const std::string kShop = "RestaurantUpgradeCanvas/Panel/";

TEST(LevelShops, EachRowShowsWhetherTheWalletCanPayWhatItWaitsForAndWhenItIsDone) {
    // One bot hired and table 5 not bought: the next hire waits for it. The line row is bought out.
    Level l("level-1", {{1, 2, 3, 4}, 1, 300});
    mc::SaveLoadSystem::instance->upgrades2[2] = 4;
    l.world().find("RestaurantUpgradeCanvas")->SetActive(true);
    l.world().find("StaffUpgradeCanvas")->SetActive(true);
    l.get<mc::UpgradeController2>("RestaurantUpgrade")->CheckMaxOrNot();
    l.get<mc::UpgradeController>("StaffUpgrade")->UpdateText();
    l.step(2);

    auto* shop = l.get<mc::UpgradeController2>("RestaurantUpgrade");
    auto* staff = l.get<mc::UpgradeController>("StaffUpgrade");
    struct Row {
        std::string row;
        std::string price;
        Look look;
        const char* line;
    };
    const Row rows[] = {
        {kStaff + "R0", "LOCKED", Look::Blocked, "Open table 6"},
        {kStaff + "R1", mc::upgraderows::priceLabel(staff->MaxCapacityCost[0]), Look::CannotPay, "Lv 1"},
        {kShop + "R1", mc::upgraderows::priceLabel(shop->CollectChargeSpeedIncreaseMoney[0]), Look::Buy,
         "Lv 1"},
        {kShop + "R2", "MAX", Look::Max, "Lv 5"},
        {kShop + "R3", mc::upgraderows::priceLabel(shop->VIPtipsMoney[0]), Look::CannotPay, "Lv 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(l.text(r.row + "/Buy/Price"), r.price);
        EXPECT_EQ(l.get<mc::ShopRowLook>(r.row + "/Buy")->look(), r.look);
        EXPECT_EQ(l.text(r.row + "/Level"), r.line);
    }
    // The looks differ from one another, so each reads apart.
    const eng::Vec4 dim = l.get<eng::Image>(kStaff + "R1/Buy")->color;
    EXPECT_NE(dim, l.get<eng::Image>(kShop + "R1/Buy")->color);
    EXPECT_NE(dim, l.get<eng::Image>(kStaff + "R0/Buy")->color);
    EXPECT_NE(l.get<eng::Text>(kShop + "R2/Buy/Price")->color,
              l.get<eng::Text>(kShop + "R1/Buy/Price")->color);

    // A dimmed row still takes the tap, to say why nothing happens.
    auto* dimmed = l.get<eng::Button>(kStaff + "R1/Buy");
    ASSERT_TRUE(dimmed->interactable);
    dimmed->press();
    l.step();
    EXPECT_EQ(l.childrenNamed("StaffUpgradeCanvas", "NotEnoughMoney"), 1);
    EXPECT_EQ(l.wallet().TotalMoney(), 300);
    EXPECT_EQ(mc::SaveLoadSystem::instance->upgrades[1], 0);

    // Money coming in while the panel is open lights the row up.
    l.wallet().addMoney(400);
    l.step();
    EXPECT_EQ(l.get<mc::ShopRowLook>(kStaff + "R1/Buy")->look(), Look::Buy);
    EXPECT_EQ(l.get<eng::Image>(kStaff + "R1/Buy")->color, l.get<eng::Image>(kShop + "R1/Buy")->color);

    // Table 5 bought: the hire row names its price again.
    mc::SaveLoadSystem::instance->TableUnlock[5] = 1;
    l.get<mc::UpgradeController>("StaffUpgrade")->UpdateText();
    l.step();
    EXPECT_EQ(l.text(kStaff + "R0/Level"), "1/4 hired");
    EXPECT_EQ(l.get<mc::ShopRowLook>(kStaff + "R0/Buy")->look(), Look::CannotPay);
}

TEST(LevelShops, ARowsNameIsTheWordingOfTheNoticeItsPurchaseShows) {
    Level l("level-1", {{}, 0, 0});
    int checked = 0;
    for (int k = 0; k < mc::UpgradeController2::kRows; ++k) {
        auto* buy = l.get<eng::Button>(kShop + "R" + std::to_string(k) + "/Buy");
        if (!buy) continue;  // rows that sell nothing have no card
        std::string notice;
        for (const auto& call : buy->onClick) {
            if (call.method == "InstantiatePrefabsOnPlayer")
                notice = mc::PlayerUpgradeController::noticeText(call.args.empty() ? 0 : int(call.args[0]));
            if (call.method == "InstantiatePrefabsOnLine") notice = "Hot Dog Line Capacity +1";
        }
        std::string name = l.text(kShop + "R" + std::to_string(k) + "/Name");
        SCOPED_TRACE(name);
        ASSERT_FALSE(notice.empty()) << "every card on sale shows a notice";
        EXPECT_NE(lower(notice).find(lower(name)), std::string::npos) << notice;
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST(LevelShops, TheBotsRowsSayNoWaiterYetUntilTheFirstHireAndStillSell) {
    Level l("level-1", {{}, 0, 5000});
    l.world().find("StaffUpgradeCanvas")->SetActive(true);
    l.step();
    EXPECT_EQ(l.text(kStaff + "R1/Level"), "No waiter yet");
    EXPECT_EQ(l.text(kStaff + "R2/Level"), "No waiter yet");
    EXPECT_EQ(l.text(kStaff + "R0/Level"), "0/4 hired");
    l.get<eng::Button>(kStaff + "R1/Buy")->press();
    l.step();
    EXPECT_EQ(mc::SaveLoadSystem::instance->upgrades[1], 1) << "bought before any hire, as ever";
    EXPECT_EQ(l.wallet().TotalMoney(),
              5000 - l.get<mc::UpgradeController>("StaffUpgrade")->MaxCapacityCost[0]);
    EXPECT_EQ(l.text(kStaff + "R1/Level"), "No waiter yet");
    l.get<eng::Button>(kStaff + "R0/Buy")->press();
    l.step();
    EXPECT_EQ(l.text(kStaff + "R1/Level"), "Lv 2");
    EXPECT_EQ(l.text(kStaff + "R2/Level"), "Lv 1");
}

TEST(LevelGoal, MoneyReadsWithItsThousandsApart) {
    EXPECT_EQ(mc::LevelGoal::money(0), "$0");
    EXPECT_EQ(mc::LevelGoal::money(999), "$999");
    EXPECT_EQ(mc::LevelGoal::money(1200), "$1,200");
    EXPECT_EQ(mc::LevelGoal::money(99999), "$99,999");
    EXPECT_EQ(mc::LevelGoal::money(2147483647), "$2,147,483,647");
    EXPECT_EQ(mc::LevelGoal::clock(65.4f), "1:05");
    EXPECT_EQ(mc::LevelGoal::clock(3723), "1:02:03");
}

TEST(LevelGoal, NamesTheNextTableWithWhatIsLeftToPayAndMovesOnWhenItIsBought) {
    Level l("level-1", {{1, 2, 3, 4, 5}, 0, 50000});
    const std::string goal = "GoalCanvas/Goal";
    ASSERT_TRUE(l.shown(goal));
    auto* spot = l.get<mc::TableUnlock>("Open5/Unlock6");
    EXPECT_EQ(l.text(goal + "/Text"), "Next: table 7 — " + mc::LevelGoal::money(spot->moneyToUnlock));
    EXPECT_EQ(l.text(goal + "/Count"), "6/20");
    EXPECT_FLOAT_EQ(l.get<eng::Image>(goal + "/BarBack/Fill")->fillAmount, 6.0f / 20);

    ASSERT_TRUE(
        l.standOn("Open5/Unlock6", [&] { return mc::SaveLoadSystem::instance->TableUnlock[6] == 1; }));
    l.step();
    auto* next = l.get<mc::TableUnlock>("Open6/Unlock7");
    EXPECT_EQ(l.text(goal + "/Text"), "Next: table 8 — " + mc::LevelGoal::money(next->moneyToUnlock));
    EXPECT_EQ(l.text(goal + "/Count"), "7/20");
}

TEST(LevelGoal, NamesTheExitOnceEveryTableIsOpenAndStaysAwayDuringTheTutorial) {
    std::vector<int> all;
    for (int t = 1; t < 20; ++t) all.push_back(t);
    {
        Level l("level-1", {all, 0, 0, 7});
        EXPECT_EQ(l.text("GoalCanvas/Goal/Text"),
                  "Next: exit — " +
                      mc::LevelGoal::money(l.get<mc::TableUnlock>("Open19/ExitUnlock")->moneyToUnlock));
        EXPECT_EQ(l.text("GoalCanvas/Goal/Count"), "20/20");
    }
    {
        Level l("level-1", {{}, 0, 0, 3});
        l.run(1);
        EXPECT_FALSE(l.shown("GoalCanvas/Goal")) << "the tutorial's arrows lead";
    }
    {
        // The second level has no tutorial: the line shows from the start, numbered in the level.
        Level l("level-2", {{}, 0, 0, 0});
        EXPECT_EQ(
            l.text("GoalCanvas/Goal/Text"),
            "Next: table 2 — " + mc::LevelGoal::money(l.get<mc::TableUnlock>("Unlock21")->moneyToUnlock));
        EXPECT_EQ(l.text("GoalCanvas/Goal/Count"), "1/20");
    }
}

TEST(LevelGoal, BuyingTheExitShowsTheCardAndTheLoadingWaitsForItToGo) {
    std::vector<int> all;
    for (int t = 1; t < 20; ++t) all.push_back(t);
    Level l("level-1", {all, 0, 12000, 7});
    l.run(2);
    l.wallet().addMoney(1500);  // money earned here
    EXPECT_FALSE(l.shown("GoalCanvas/Card"));
    ASSERT_TRUE(l.standOn("Open19/ExitUnlock", [&] { return l.shown("GoalCanvas/Card"); }));
    EXPECT_EQ(l.text("GoalCanvas/Card/Tables"), "Tables 20/20");
    EXPECT_EQ(l.text("GoalCanvas/Card/Earned"), "Earned $1,500");
    // Two seconds before the spot, and ten steps of $100 a second on it.
    EXPECT_EQ(l.text("GoalCanvas/Card/Time").rfind("Time 0:1", 0), 0u) << l.text("GoalCanvas/Card/Time");
    EXPECT_FALSE(l.shown("GoalCanvas/Goal")) << "nothing left to aim at";

    // Straight into the gate: the change is taken, but the overlay waits for the card.
    ASSERT_TRUE(l.standOn(
        "Exit", [&] { return l.get<mc::SceneLoad>("Player")->started(); }, 2));
    l.run(1);
    EXPECT_TRUE(l.shown("GoalCanvas/Card"));
    EXPECT_FALSE(l.shown("LoadingCanvas"));
    EXPECT_EQ(l.scenes().activeSceneBuildIndex(), 0);
    l.run(4);
    EXPECT_EQ(l.scenes().activeSceneBuildIndex(), 1) << "the next level took over";
}

TEST(CarryHint, APickUpNoShownTableOrLineTakesSaysSoOnceAndAWantedOneSaysNothing) {
    // The first burger table bought brings the burger station and its truck; with the table and the truck
    // hidden again, the station cooks for no one.
    Level l("level-1", {{1, 2, 3, 4, 5}, 0, 0});
    l.world().find("Open5/Table5")->SetActive(false);
    l.world().find("Open5/BurgerTruck")->SetActive(false);
    l.step();
    auto* hint = l.get<mc::CarryHint>("Player");
    // Hot dogs: table 0 orders them. Nothing is said.
    ASSERT_TRUE(l.standOn("HotDogStation",
                          [&] { return l.get<mc::CharacterStackManager>("Player")->currentStack >= 1; }));
    l.step();
    EXPECT_EQ(hint->hintsShown(), 0);
    EXPECT_EQ(l.childrenNamed("MoneyCanvas", "CarryHint"), 0);

    // Burgers: no burger table or line is shown.
    mc::CharacterStackManager* stack = l.get<mc::CharacterStackManager>("Player");
    ASSERT_TRUE(l.standOn("Open5/BurgerStation", [&] {
        for (auto& m : stack->stackMeals)
            if (m && m->_mealType == mc::MoveAbleMeal::MealType::Hamburger) return true;
        return false;
    }));
    l.step();
    EXPECT_EQ(hint->hintsShown(), 1);
    ASSERT_EQ(l.childrenNamed("MoneyCanvas", "CarryHint"), 1);
    eng::Object* shown = nullptr;
    for (int i = 0; i < l.world().find("MoneyCanvas")->childCount(); ++i)
        if (l.world().find("MoneyCanvas")->child(i)->name == "CarryHint")
            shown = l.world().find("MoneyCanvas")->child(i);
    EXPECT_EQ(shown->GetComponentInChildren<eng::Text>()->text, "No one is ordering burgers yet");
    // More of the same, held on: said once.
    l.run(2);
    EXPECT_EQ(hint->hintsShown(), 1);

    // Supply boxes: wanted only while a shown station cooks from them (pizza comes with table 10).
    EXPECT_FALSE(mc::CarryHint::wanted(l.world(), int(mc::MoveAbleMeal::MealType::SupplyBox)));
    EXPECT_EQ(hint->lineFor(int(mc::MoveAbleMeal::MealType::SupplyBox)), "No station needs boxes yet");
    // A truck line wants its meal.
    l.world().find("Open5/BurgerTruck")->SetActive(true);
    EXPECT_TRUE(mc::CarryHint::wanted(l.world(), int(mc::MoveAbleMeal::MealType::Hamburger)));
}

TEST(HandFull, TheNoticeReadsOverTheCookForAtLeastOneAndAHalfSeconds) {
    Level l("level-1", {{}, 0, 0, 0});
    auto* refs = l.get<mc::SceneReferences>("SceneRegistry");
    auto* place = l.get<mc::CommonFunctions>("SceneRegistry");
    eng::Object* player = l.world().find("Player");
    place->CreateAnyUI(refs->HandFullImage, player, refs->moneyMoveCanvas.get());
    eng::Object* notice = nullptr;
    eng::Object* canvas = refs->moneyMoveCanvas.get();
    for (int i = 0; i < canvas->childCount(); ++i)
        if (canvas->child(i)->GetComponent<mc::HandFullImageMove>()) notice = canvas->child(i);
    ASSERT_NE(notice, nullptr);
    eng::Ref<eng::Text> label(notice->GetComponentInChildren<eng::Text>());
    const float feet = l.world().mainCamera()->WorldToScreenPoint(player->position()).y;
    float readable = 0;
    while (eng::Text* t = label.get()) {
        l.step();
        if (!label.get()) break;
        if (t->color.w >= 0.5f) readable += kDt;
        // Over the cook, not on top of them: the whole text sits above the feet.
        auto* r = t->gameObject()->GetComponent<eng::UIRect>();
        EXPECT_GT(r->screenMin().y, feet) << "at " << readable << " s";
        if (readable > 10) break;
    }
    EXPECT_GE(readable, 1.5f);
    EXPECT_LT(readable, 4.0f) << "and gone soon after";
}

TEST(VipCall, TheFirstShowingSaysWhatTheButtonDoesForTheScenesOwnDuration) {
    Level l("level-1", {{}, 0, 0});
    auto* joker = l.get<mc::CallVIPJoker>("VIPCanvas");
    const std::string tip = "VIPCanvas/Tip";
    EXPECT_EQ(l.text(tip), "VIP guests pay more for " + std::to_string(int(joker->ActivateTimer)) + " s");
    EXPECT_EQ(joker->ActivateTimer, 15);
    joker->timerForActivate = 0;
    l.step(2);
    ASSERT_TRUE(l.shown("VIPCanvas/Button"));
    EXPECT_TRUE(l.shown(tip));
    joker->EnableBuff();
    l.step();
    EXPECT_FALSE(l.shown(tip)) << "pressed: the player knows";
    l.run(16);
    EXPECT_FALSE(l.shown("VIPCanvas/Button"));
    joker->timerForActivate = 0;
    l.step(2);
    ASSERT_TRUE(l.shown("VIPCanvas/Button"));
    EXPECT_FALSE(l.shown(tip)) << "said once";
}

}  // namespace levelguidance
