// The built-in player on the real levels, and the checks it runs under: a short soak of the first level
// from a fresh save, the whole way from the tutorial into the second level, and each check catching the
// fault it is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>

#include "autoplay/Report.h"
#include "autoplay/Session.h"
#include "engine/Application.h"
#include "engine/Content.h"
#include "engine/Debug.h"
#include "engine/SaveStatus.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "game/food/SupplyBoxContainer.h"
#include "game/money/MoneyDrop.h"
#include "game/money/MoneyStackable.h"
#include "game/money/PlayerMoneyData.h"
#include "game/player/CharacterStackManager.h"
#include "game/player/MoveAbleMeal.h"
#include "game/presentation/Tutorial.h"
#include "game/save/SaveLoadSystem.h"
#include "game/save/SavedCourt.h"
#include "runner/InputScript.h"
#include "runner/Sim.h"
#include "support/FreshStart.h"
#include "support/TempDir.h"

namespace {

using mc::autoplay::InvariantBroken;
using mc::autoplay::Milestone;
using mc::autoplay::Session;

// Runs the built-in player from a fresh save; `meddle` runs before each frame after the player, to break
// something on purpose. Returns the broken check's message, empty when every check held.
struct AutoRun {
    testsupport::TempDir tmp{"autoplay"};
    // Gone after the scene, whose quit hooks save, and before the folder: the writer lands in it first.
    struct Drain {
        ~Drain() { mc::SaveLoadSystem::waitForWrites(); }
    } drain;
    eng::SceneManager scenes{eng::Content::shared()};
    Session session{eng::Content::shared().buildScenes()};
    bool drive = true;
    std::map<std::string, int> cues;  // the moments the game marked for sound and sight, by name
    std::string data = (tmp.path / "data").string();

    std::string run(const std::string& scene, double seconds, double dt = 1.0 / 60,
                    std::function<void(eng::World&, double)> meddle = {},
                    std::vector<mc::Absence> away = {}) {
        mc::RunOptions o;
        o.scene = scene;
        o.seconds = seconds;
        o.dt = dt;
        o.dataDir = data;
        o.away = std::move(away);
        mc::RunHooks hooks;
        hooks.afterAbsence = [&](eng::World& w, double t, const mc::Absence& a) {
            session.away(w, t, a.seconds);
        };
        hooks.beforeFrame = [&](eng::World& w, double t) {
            if (drive) session.beforeFrame(w, t, dt);
            if (meddle) meddle(w, t);
        };
        hooks.afterFrame = [&](eng::World& w, double t) {
            session.afterFrame(w, t);
            for (const eng::World::Cue& c : w.cues()) ++cues[c.name];
        };
        eng::SaveStatus::reset();
        eng::Debug::clear();
        try {
            mc::runSim(o, scenes, {}, nullptr, &hooks);
            session.finish();
        } catch (const InvariantBroken& e) {
            return e.what();
        }
        return {};
    }
    int count(Milestone::Kind kind, const std::string& scene) const {
        int n = 0;
        for (auto& m : session.timeline().milestones) n += m.kind == kind && m.scene == scene;
        return n;
    }
};

// The record the run starts from, as a returning player left it: `edit` changes a fresh one, which is
// then saved into the run's folder.
void startFrom(AutoRun& r, const std::function<void(mc::SaveLoadSystem&)>& edit) {
    eng::Application::setPersistentDataPath(r.data);
    mctest::saveRecord(edit);
}

// Tables [from, to] of the record bought.
void open(mc::SaveLoadSystem& rec, int from, int to) {
    if (rec.TableUnlock.size() < size_t(to) + 1) rec.TableUnlock.resize(size_t(to) + 1, -1);
    for (int t = from; t <= to; ++t) rec.TableUnlock[size_t(t)] = 1;
}

TEST(Autoplay, ShortSoakOfTheFirstLevelHoldsEveryCheck) {
    AutoRun r;
    ASSERT_EQ(r.run("level-1", 240), "");
    eng::World& w = r.scenes.world();
    // The tutorial played through, tables bought, customers served; the money went somewhere.
    ASSERT_NE(w.findObjectOfType<mc::Tutorial>(), nullptr);
    EXPECT_EQ(w.findObjectOfType<mc::Tutorial>()->stage(), mc::Tutorial::kStages);
    EXPECT_GE(r.count(Milestone::Kind::Unlock, "level-1"), 4);
    EXPECT_GE(r.count(Milestone::Kind::Upgrade, "level-1"), 2);
    EXPECT_GE(r.session.served(), 40);
    EXPECT_GE(r.session.timeline().samples.size(), 240u);
    EXPECT_LT(r.session.player().unstuckCount(), 40) << "walks into things too often";
    // Each moment a player would hear was marked: a sound for every table, pickup, serve and bill.
    for (const char* name : {"pickup", "serve", "bill", "money", "pay", "unlock", "upgrade", "step"})
        EXPECT_GT(r.cues[name], 0) << name;
    EXPECT_EQ(r.cues["unlock"], r.count(Milestone::Kind::Unlock, "level-1"));
    EXPECT_GE(r.cues["money"], 40) << "a tick for each bill collected";
    // A new player's first minutes: a table within 40 s, and never two minutes without something bought.
    auto paces = mc::autoplay::levelPaces(r.session.timeline());
    ASSERT_EQ(paces.size(), 1u);
    EXPECT_LE(paces[0].firstUnlock().value_or(1e9), 40);
    ASSERT_TRUE(paces[0].longestGap);
    EXPECT_FALSE(paces[0].longestGap->tooLong()) << paces[0].longestGap->length() << " s";
}

// Every demo scene, each a small piece of the game, holds the checks under the built-in player too: a check
// that raises false alarms on one of them (a coin landing on the idle player) is as broken as a fault.
TEST(Autoplay, EveryDemoSceneHoldsEveryCheck) {
    std::vector<std::string> demos;
    for (const auto& e : std::filesystem::directory_iterator(eng::Content::shared().dir() + "/scenes")) {
        const std::string name = e.path().stem().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "-demo") == 0) demos.push_back(name);
    }
    std::sort(demos.begin(), demos.end());
    ASSERT_GE(demos.size(), 6u);
    for (const std::string& demo : demos) {
        SCOPED_TRACE(demo);
        AutoRun r;
        EXPECT_EQ(r.run(demo, 180, 1.0 / 30), "");
    }
}

// Three quarters of an hour of play (scripts/soak.sh plays for hours).
TEST(Autoplay, AFreshSaveGoesFromTheTutorialIntoTheSecondLevel) {
    AutoRun r;
    // At 1/30 s a frame: the same play in half the frames (the report's figures are at 1/60).
    ASSERT_EQ(r.run("level-1", 47 * 60, 1.0 / 30), "");
    EXPECT_EQ(r.scenes.world().sceneName, "level-2");
    EXPECT_EQ(r.count(Milestone::Kind::Unlock, "level-1"), 19);
    EXPECT_GE(r.count(Milestone::Kind::Hire, "level-1"), 1);
    EXPECT_GE(r.count(Milestone::Kind::Unlock, "level-2"), 1);
    // The level's pace, as scripts/balance.sh judges it at 1/60 s (which also plays on through level 2):
    // the first table within 40 s, the exit bought in 30 to 40 minutes, never two minutes without a purchase.
    auto paces = mc::autoplay::levelPaces(r.session.timeline());
    ASSERT_GE(paces.size(), 2u);
    const mc::autoplay::LevelPace& one = paces[0];
    EXPECT_LE(one.firstUnlock().value_or(1e9), 40);
    EXPECT_EQ(one.tables.size(), 19u);
    ASSERT_TRUE(one.opened);
    EXPECT_GE(*one.opened, 30 * 60);
    EXPECT_LE(*one.opened, 40 * 60);
    ASSERT_TRUE(one.longestGap);
    EXPECT_FALSE(one.longestGap->tooLong()) << one.longestGap->length() << " s from "
                                            << one.longestGap->fromWhat << " to " << one.longestGap->toWhat;
}

// The money demo's thrower throws coins that land about the idle player: money a thrower made, like a
// customer's bills, not money from nowhere.
TEST(AutoplayChecks, CoinsAThrowerThrowsAreIncomeLikeBills) {
    AutoRun r;
    std::unordered_set<eng::ObjectId> coins;
    ASSERT_EQ(r.run("money-demo", 60, 1.0 / 60,
                    [&](eng::World& w, double) {
                        w.each<mc::MoneyDrop>([&](mc::MoneyDrop& c) { coins.insert(c.gameObject()->id()); });
                    }),
              "");
    EXPECT_GE(coins.size(), 3u) << "coins were thrown";
    EXPECT_GT(mc::SaveLoadSystem::instance->TotalMoney, 0) << "and collected";
    EXPECT_EQ(r.session.turnedAwayByAFullWallet(), 0);
}

// A wallet at the top of its range keeps what it holds and turns the rest away (it saturates rather than
// wrap): the built-in player's sums (the wallet and the piles, while the tutorial holds its purchases
// back) do not overflow, and the check counts what was turned away rather than calling it lost.
TEST(AutoplayChecks, AFullWalletTurnsMoneyAwayWithoutBreakingTheRun) {
    AutoRun r;
    startFrom(r, [](mc::SaveLoadSystem& rec) { rec.TotalMoney = std::numeric_limits<std::int32_t>::max(); });
    ASSERT_EQ(r.run("level-1", 60), "");
    EXPECT_GT(r.session.turnedAwayByAFullWallet(), 0);

    // Money lost on its way still breaks the run when the wallet is full: a bill taken off a pile.
    AutoRun lost;
    startFrom(lost,
              [](mc::SaveLoadSystem& rec) { rec.TotalMoney = std::numeric_limits<std::int32_t>::max(); });
    std::string broken = lost.run("level-1", 60, 1.0 / 60, [taken = false](eng::World& w, double t) mutable {
        if (t < 20 || taken) return;
        w.each<mc::MoneyStackable>([&](mc::MoneyStackable& b) {
            if (!taken) w.Destroy(b.gameObject()), taken = true;
        });
    });
    EXPECT_NE(broken.find("money is not conserved"), std::string::npos) << broken;
}

TEST(AutoplayChecks, MoneyFromNowhereBreaksTheRunAtItsFrame) {
    AutoRun r;
    // The development key: a thousand in the wallet that no customer paid.
    std::string broken = r.run("level-1", 30, 1.0 / 60, [pressed = false](eng::World& w, double t) mutable {
        if (t >= 20 && !pressed) w.input().pressKey("C"), pressed = true;
    });
    EXPECT_NE(broken.find("money is not conserved"), std::string::npos) << broken;
    EXPECT_NE(broken.find("(20.0"), std::string::npos) << broken;
    ASSERT_EQ(r.session.timeline().problems.size(), 1u);
    EXPECT_EQ(r.session.timeline().problems[0], broken);
}

TEST(AutoplayChecks, ACustomerLeftWaitingWhileThePlayerStandsIdleBreaksTheRun) {
    AutoRun r;
    r.drive = false;  // the player never moves: the first customer orders and waits
    std::string broken = r.run("level-1", Session::kWaitBound + 90);
    EXPECT_NE(broken.find("has waited"), std::string::npos) << broken;
    EXPECT_NE(broken.find("Table0/Seat"), std::string::npos) << broken;
}

TEST(AutoplayChecks, AReturningPlayersTablesAreNotNewMoney) {
    AutoRun r;
    // A player who has bought every table of the first level: the paid spots come back group after group
    // as the court shows them, over more than the first frame.
    startFrom(r, [](mc::SaveLoadSystem& rec) {
        rec.CurrentTutorialStage = mc::Tutorial::kStages;
        open(rec, 1, 19);
    });
    EXPECT_EQ(r.run("level-1", 10), "");
    EXPECT_EQ(r.count(Milestone::Kind::Unlock, "level-1"), 0) << "a table bought before is not bought again";
}

// The last level's exit finishes it, as the balance counts it: the player buys it once every table is open,
// walks out through it and renovates, and plays on in the first level of the second pass, every payment
// worth half as much again; the checks hold through it (the wallet kept with the money on its way and on
// the piles, nothing stuck). From a save near the end, the cheap way through a renovation.
TEST(Autoplay, BuysTheLastLevelsExitWalksOutAndRenovates) {
    AutoRun r;
    startFrom(r, [](mc::SaveLoadSystem& rec) {
        rec.CurrentTutorialStage = mc::Tutorial::kStages;
        open(rec, 21, 39);
        rec.TotalMoney = 400000;  // the whole level's upgrades and its exit
    });
    ASSERT_EQ(r.run("level-2", 150, 1.0 / 30), "");
    EXPECT_EQ(r.count(Milestone::Kind::Exit, "level-2"), 1) << "the exit bought";
    EXPECT_EQ(r.count(Milestone::Kind::Renovate, "level-2"), 1);
    EXPECT_EQ(r.scenes.world().sceneName, "level-1");
    EXPECT_EQ(mc::SavedCourt::get().renovations, 1);
    EXPECT_EQ(mc::PlayerMoneyData::imageValue(), 30);
    EXPECT_GE(r.count(Milestone::Kind::Unlock, "level-1"), 1) << "the second pass plays on";
    const mc::SaveLoadSystem& rec = *mc::SaveLoadSystem::instance;
    EXPECT_EQ(rec.CurrentTutorialStage, mc::Tutorial::kStages);
    for (int t = 20; t < 40; ++t) EXPECT_EQ(rec.TableUnlock[size_t(t)], -1) << "level 2's table " << t;
    auto paces = mc::autoplay::levelPaces(r.session.timeline());
    ASSERT_EQ(paces.size(), 2u);
    EXPECT_EQ(paces[1].scene, "level-1");
    EXPECT_EQ(paces[1].pass, 2);
    ASSERT_FALSE(r.session.timeline().samples.empty());
    EXPECT_EQ(r.session.timeline().samples.back().multiplier, 1.5);
}

// Time away through the runner, the autoplayer collecting the card: a court with a hired bot and truck
// lines pays for an hour within the cap, in one amount the card shows and the wallet takes (the money
// checks counting it); a clock run backwards pays nothing more; a court with neither pays nothing.
TEST(Autoplay, CollectsWhatTheCourtEarnedAwayAndNothingForAClockRunBackwards) {
    AutoRun r;
    // Every table open and money for the rest: the player hires and buys truck lines in its first minute.
    startFrom(r, [](mc::SaveLoadSystem& rec) {
        rec.CurrentTutorialStage = mc::Tutorial::kStages;
        open(rec, 1, 19);
        rec.TotalMoney = 20000;
    });
    ASSERT_EQ(r.run("level-1", 300, 1.0 / 30, {}, {{3600, 200}, {-3600, 250}}), "");
    const auto& away = r.session.timeline().absences;
    ASSERT_EQ(away.size(), 2u);
    EXPECT_GE(r.count(Milestone::Kind::Hire, "level-1"), 1);
    EXPECT_GT(away[0].shown, 0);
    EXPECT_EQ(away[0].shownSeconds, 3600) << "under the cap, the whole hour";
    EXPECT_EQ(away[0].credited, away[0].shown) << "collected";
    EXPECT_GT(away[0].activePerMinute, 0);
    EXPECT_EQ(away[1].shown, 0);
    EXPECT_EQ(away[1].credited, 0);
    EXPECT_EQ(mc::SavedCourt::get().owed, 0);

    AutoRun alone;
    ASSERT_EQ(alone.run("level-1", 60, 1.0 / 30, {}, {{3600, 40}}), "");
    ASSERT_EQ(alone.session.timeline().absences.size(), 1u);
    EXPECT_EQ(alone.count(Milestone::Kind::Hire, "level-1"), 0);
    EXPECT_EQ(alone.session.timeline().absences[0].shown, 0) << "no bot, no truck: nothing earned away";
}

// A card the player never gets past has stopped the game for it: the welcome back left showing breaks
// the run once it has shown longer than a player takes to read it.
TEST(AutoplayChecks, ACardLeftShowingBreaksTheRun) {
    AutoRun r;
    startFrom(r, [](mc::SaveLoadSystem& rec) { rec.CurrentTutorialStage = mc::Tutorial::kStages; });
    mc::SavedCourt::update([](mc::Court& c) {
        c.owed = 500;  // owed since a session killed before collecting
        c.owedSeconds = 3600;
    });
    mc::SaveLoadSystem::waitForWrites();
    r.drive = false;
    std::string broken = r.run("level-1", Session::kCardBound + 5);
    EXPECT_NE(broken.find("the card AwayCanvas/Card has shown for"), std::string::npos) << broken;

    AutoRun played;  // the same, played: the card is collected, $500 from nowhere that the checks allow
    startFrom(played, [](mc::SaveLoadSystem& rec) { rec.CurrentTutorialStage = mc::Tutorial::kStages; });
    mc::SavedCourt::update([](mc::Court& c) {
        c.owed = 500;
        c.owedSeconds = 3600;
    });
    mc::SaveLoadSystem::waitForWrites();
    EXPECT_EQ(played.run("level-1", Session::kCardBound + 5), "");
    EXPECT_EQ(played.session.timeline().creditedUnasked, 500);
}

// Hands that hold more boxes than the containers take stay full: the player can carry no meal, and with
// no one else to take the station's pizzas the container never empties. It fetches only what fits.
TEST(Autoplay, FetchesNoMoreBoxesThanTheContainersTake) {
    AutoRun r;
    startFrom(r, [](mc::SaveLoadSystem& rec) {
        rec.CurrentTutorialStage = mc::Tutorial::kStages;
        rec.upgrades2[0] = 5;  // the most a player carries
        open(rec, 1, 10);      // the first pizza table: the pizza station, the boxes' station, the container
    });
    int most = 0, capacity = 0, room = 0;
    ASSERT_EQ(r.run("level-1", 40, 1.0 / 30,
                    [&](eng::World& w, double) {
                        w.each<mc::CharacterStackManager>([&](mc::CharacterStackManager& s) {
                            if (!s.RealPlayer) return;
                            capacity = s.capacity();
                            int boxes = 0;
                            for (auto& m : s.stackMeals)
                                if (mc::MoveAbleMeal* meal = m.get())
                                    boxes += meal->_mealType == mc::MoveAbleMeal::MealType::SupplyBox;
                            most = std::max(most, boxes);
                        });
                        if (room == 0)
                            w.each<mc::SupplyBoxContainer>([&](mc::SupplyBoxContainer& c) {
                                room += int(c.boxPlaces.size()) - 1 - c.BoxCount;
                            });
                    }),
              "");
    ASSERT_GT(capacity, room) << "the hands must hold more than the containers take";
    EXPECT_GT(most, 0) << "it stocks the empty container";
    EXPECT_LE(most, room);
}

// The supply-box station fills empty hands that pass over it: going between the stations beside it, the
// player walks round it, and picks boxes up only when it came for them.
TEST(Autoplay, TakesBoxesOnlyWhenItCameForThem) {
    AutoRun r;
    startFrom(r, [](mc::SaveLoadSystem& rec) {
        rec.CurrentTutorialStage = mc::Tutorial::kStages;
        rec.upgrades2[0] = 5;
        // Hot dogs and burgers either side of it, and the first pizza table, which brings the boxes' station.
        open(rec, 1, 10);
    });
    int before = 0, unasked = 0, fetched = 0;
    ASSERT_EQ(r.run("level-1", 180, 1.0 / 30,
                    [&](eng::World& w, double) {
                        w.each<mc::CharacterStackManager>([&](mc::CharacterStackManager& s) {
                            if (!s.RealPlayer) return;
                            int boxes = 0;
                            for (auto& m : s.stackMeals)
                                if (mc::MoveAbleMeal* meal = m.get())
                                    boxes += meal->_mealType == mc::MoveAbleMeal::MealType::SupplyBox;
                            // The station goes on giving once started: what counts is how it started.
                            if (before == 0 && boxes > 0)
                                ++(r.session.player().goal() == mc::autoplay::AutoPlayer::Goal::FetchBoxes
                                       ? fetched
                                       : unasked);
                            before = boxes;
                        });
                    }),
              "");
    EXPECT_EQ(unasked, 0) << "boxes picked up on the way to something else";
    EXPECT_GT(r.session.served(), 20);
}

TEST(AutoplayChecks, ASaveFileThatIsNotTheRecordBreaksTheRun) {
    AutoRun r;
    ASSERT_EQ(r.run("level-1", 5), "");
    // Another record in the file than the one in memory, as a lost write would leave it.
    mc::SaveLoadSystem other = *mc::SaveLoadSystem::instance;
    other.TotalMoney += 1;
    auto bytes = other.encode();
    std::ofstream(mc::SaveLoadSystem::path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_THROW(r.session.finish(), InvariantBroken);
    ASSERT_FALSE(r.session.timeline().problems.empty());
    EXPECT_NE(r.session.timeline().problems.back().find("not the one its file"), std::string::npos);
}

}  // namespace
