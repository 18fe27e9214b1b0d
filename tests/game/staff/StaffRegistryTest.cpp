/*
 * Checks that the staff registry passes announcements on to its listed bots, with bots that log
 * each call instead of acting on it. The scene lists the bots by name, the registry calls them,
 * and their notes gather in one log that the tests compare or count. That log outlives a scene, so
 * each case clears it before building its own.
 */
#include <gtest/gtest.h>

#include "game/player/CharacterStackManager.h"
#include "game/staff/PlayerAIdatabase.h"
#include "game/support/KitchenScene.h"
#include "game/support/StaffScene.h"

using namespace gametest;

namespace {

// The bots are created from a type name in the scene, so the test cannot hand them a log; they
// share this one.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// A bot that writes down what reaches it.
class RecordingBot : public mc::PlayerAIMove {
    ENG_COMPONENT(RecordingBot)
public:
    // None of these overrides calls the base class or touches the customer pointer, which is why
    // the test can announce a null customer.
    void CheckIfOrderStillNeed() override { note("check"); }
    void AddMeToDictionary(mc::AItableEat* e, int table, int bot) override {
        note("add " + std::to_string(table) + " " + std::to_string(bot));
    }
    void DeleteMeFromDictionary(mc::AItableEat* e, int bot) override {
        note("delete " + std::to_string(bot));
    }
    void note(const std::string& what) { calls().push_back(gameObject()->name + " " + what); }
};
ENG_REGISTER_COMPONENT(RecordingBot);

// With 0 bots the registry still gets a list, an empty one.
json withBots(int bots) {
    json s = kitchenScene();
    json list = json::array();
    for (int i = 0; i < bots; ++i) {
        std::string name = "Bot" + std::to_string(i);
        addBot(s, name, 0, {.hold = {20, 0, 5.0f * i}}, "RecordingBot");
        list.push_back(name);
    }
    component(s, "Registry", "PlayerAIdatabase")["AllPlayerAIlist"] = list;
    return s;
}

TEST(StaffRegistry, ForwardsEveryAnnouncementToEveryBotInListOrder) {
    struct Case {
        int bots;
        std::vector<std::string> expect;
    } cases[] = {
        {0, {}},
        {2, {"Bot0 add 3 1", "Bot1 add 3 1", "Bot0 delete 1", "Bot1 delete 1"}},
    };
    for (const auto& c : cases) {
        calls().clear();
        GameFixture g(withBots(c.bots), 0.125f, kitchenTemplates());
        g.step();
        ASSERT_EQ(mc::PlayerAIdatabase::instance, g.get<mc::PlayerAIdatabase>("Registry"));
        // The announcement names bot 1, yet Bot0 is expected to hear it too: the registry does not
        // filter by bot number.
        mc::PlayerAIdatabase::instance->AddMeToDictionary(nullptr, 3, 1);
        mc::PlayerAIdatabase::instance->DeleteMeFromDictionary(nullptr, 1);
        EXPECT_EQ(calls(), c.expect) << c.bots << " bots";
    }
}

TEST(StaffRegistry, ThePlayersServingAttemptsAskEveryBot) {
    struct Case {
        bool realPlayer;
        int checks;
    } cases[] = {{true, 2 * 2}, {false, 0}};  // two serving attempts, two bots
    for (auto c : cases) {
        calls().clear();
        json s = withBots(2);
        holdItems(s, {"hotdog", "hotdog"});
        component(s, "Player", "CharacterStackManager")["RealPlayer"] = c.realPlayer;
        GameFixture g(s, 1.0f / 64, kitchenTemplates());
        g.step();
        g.find("Player")->setPosition(g.find("Counter")->position());
        // 16 frames of 1/64 s are a quarter of a second, in which both hot dogs must leave the
        // stack. It empties in either case, so only the checks tell the player from a bot.
        g.step(16);
        EXPECT_EQ(g.get<mc::CharacterStackManager>("Player")->currentStack, 0);
        EXPECT_EQ(int(calls().size()), c.checks) << (c.realPlayer ? "player" : "bot");
        if (c.realPlayer) EXPECT_EQ(calls()[0], "Bot0 check");
        if (c.realPlayer) EXPECT_EQ(calls()[1], "Bot1 check");
    }
}

}  // namespace
