// The result panel's return button pays once: gold saved, crystals granted by the backend, the
// stage progress saved, and on a clear the unit reward revealed. Also a crystal grant that the
// backend refuses as too soon after the previous one.
#include "backend/api/operations.h"
#include "engine/scene/camera.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/data/random_box_ui.h"
#include "game/data/refusal_text.h"
#include "tests/economy/economy_fixture.h"
#include "tests/support/answer_dropper.h"

namespace pk::game::testing {
namespace {

class PayoutOnBackend : public EconomyTest {
  protected:
    // Ends the battle of stage 0 at this clock, with this stored progress (the stage worked on
    // and its best time).
    static GameOverPanel& End(EconomyRun& run, float clock, const std::string& best,
                              const std::string& progressStage = "0") {
        run.data().StageProgress = {progressStage, best};
        InGameController& game = *InGameController::Instance;
        game.killedEnemiesCount = 12;
        game.time = clock;
        game.GameOver();
        return *game.gameOver;
    }
};

TEST_P(PayoutOnBackend, AClearPaysOnceAndRevealsTheUnitReward) {
    struct Case {
        const char* progressStage;  // the stage being worked on before the battle of stage 0
        KeyValuePair progressAfter;
        int stagePreference;  // -1: not set
    } cases[] = {
        {"0", {"1", "0"}, 1},
        // A stage already cleared pays the same and leaves the progress alone.
        {"3", {"3", "40"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progressStage);
        EconomyRun run(backend());
        DataController& data = run.data();
        data.crystal = 40;
        int copies = 0;
        for (const auto& entry : data.HeroDictionary)
            copies += 1 + entry.second[2];
        GameOverPanel& panel =
            End(run, 600, c.progressStage == std::string("0") ? "0" : "40", c.progressStage);
        int reward = panel.gold;
        ASSERT_GT(reward, 0);
        Camera& camera = *panel.cam;
        camera.gameObject()->SetPosition({3, -4});
        camera.orthographicSize = 11;

        panel.GoLobbySceneButton();
        EXPECT_EQ(camera.gameObject()->position(), (Vec2{0, 0}));
        EXPECT_EQ(camera.orthographicSize, 5);
        EXPECT_EQ(camera.depth, -10);
        EXPECT_FALSE(panel.player->activeSelf());
        EXPECT_FALSE(panel.bullet->activeSelf());
        RandomBoxUI* reveal = run.engine().FindObjectOfType<RandomBoxUI>();
        ASSERT_NE(reveal, nullptr) << "the unit reward shows";
        EXPECT_EQ(run.engine().scenes.activeSceneName(), "InGame") << "the reveal leaves, later";
        std::string drawn = std::to_string(reveal->unitNum);
        panel.GoLobbySceneButton();  // a second press pays nothing more
        EXPECT_EQ(data.gold, reward);
        EXPECT_EQ(data.StageProgress, c.progressAfter);
        EXPECT_EQ(run.engine().prefs.GetInt("stage", -1), c.stagePreference);
        int copiesAfter = 0;
        for (const auto& entry : data.HeroDictionary)
            copiesAfter += 1 + entry.second[2];
        EXPECT_EQ(copiesAfter, copies + 1);

        // On the backend: gold, ten crystals for ten minutes, the progress, then the new unit.
        EXPECT_TRUE(run.StepUntil([&] { return data.crystal == 50; }));
        EXPECT_EQ(run.Crystals(), kStartingCrystals + 10);
        EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == reward; }));
        std::string progress = "\"" + c.progressAfter.Key + "\"";
        EXPECT_TRUE(run.StepUntil([&] {
            return run.StoredObject("StageProgress").dump().find(progress) != std::string::npos;
        }));
        // The unit reward goes with the deferred save, a little over five seconds later.
        EXPECT_TRUE(run.StepUntil(
            [&] {
                return run.StoredObject("PlayerData").dump().find("\"" + drawn + "\"") !=
                       std::string::npos;
            },
            20));
        EXPECT_EQ(run.Crystals(), kStartingCrystals + 10);
        EXPECT_EQ(run.GoldStatistic(), reward);
    }
}

TEST_P(PayoutOnBackend, AFailurePaysOnceAndLeavesAtOnce) {
    struct Case {
        float clock;
        KeyValuePair progressBefore, progressAfter;
        int crystals;
    } cases[] = {
        // Beyond the stored best of the stage worked on: the clock becomes the best.
        {125.7f, {"0", "100"}, {"0", "125.7"}, 2},
        // Short of it: unchanged. 4 minutes 59 seconds are 4 crystals.
        {299.5f, {"0", "400"}, {"0", "400"}, 4},
        // Another stage is being worked on: unchanged.
        {125.7f, {"2", "30"}, {"2", "30"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        EconomyRun run(backend());
        DataController& data = run.data();
        GameOverPanel& panel = End(run, c.clock, c.progressBefore.Value, c.progressBefore.Key);
        int reward = panel.gold;

        panel.GoLobbySceneButton();
        panel.GoLobbySceneButton();
        EXPECT_EQ(data.gold, reward);
        EXPECT_EQ(data.StageProgress, c.progressAfter);
        EXPECT_EQ(run.engine().FindObjectOfType<RandomBoxUI>(), nullptr);
        EXPECT_TRUE(run.StepUntil([&] { return data.crystal == c.crystals; }));
        EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == reward; }));
        if (c.progressAfter != c.progressBefore) {
            EXPECT_TRUE(run.StepUntil([&] {
                return run.StoredObject("StageProgress").dump().find(c.progressAfter.Value) !=
                       std::string::npos;
            }));
        }
        EXPECT_TRUE(
            run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));
        EXPECT_EQ(run.Crystals(), kStartingCrystals + c.crystals);
        EXPECT_EQ(data.gold, reward);
    }
}

TEST_P(PayoutOnBackend, UnderAMinuteGrantsNoCrystals) {
    EconomyRun run(backend());
    GameOverPanel& panel = End(run, 59.9f, "0");
    panel.GoLobbySceneButton();
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == panel.gold; }));
    run.StepFor(0.5);
    EXPECT_EQ(run.Crystals(), kStartingCrystals);
}

TEST_P(PayoutOnBackend, ACrystalGrantAheadOfThePlayIsRefusedForGoodAndTheRestIsStillPaid) {
    // A brand-new account's reward budget is empty: two minutes at once are more than it holds.
    EconomyRun run(backend(), "", RewardBudget::Empty);
    GameOverPanel& panel = End(run, 125.7f, "0");
    int reward = panel.gold;
    panel.GoLobbySceneButton();
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("RewardTooSoon"); }));
    EXPECT_EQ(run.log().Count(kRewardRefusedText), 1) << "the player is told it is not paid";
    EXPECT_FALSE(run.log().Contains("잠시 후")) << "and not that it will come later";
    EXPECT_TRUE(run.log().Contains("ahead of its play")) << "the backend's words stay in the log";
    EXPECT_FALSE(run.data().HasPendingSaves() && run.data().rewardOnItsWay())
        << "a refusal for good is not sent again";
    EXPECT_EQ(run.data().crystal, 0);
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == reward; }));
    EXPECT_EQ(run.Crystals(), kStartingCrystals);
    EXPECT_TRUE(
        run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));
    EXPECT_EQ(run.log().Count(kRewardRefusedText), 1);
}

TEST_P(PayoutOnBackend, AServerDownAtTheReturnButtonLosesNothingAndPaysWhenItIsBack) {
    if (!backend().isServer()) GTEST_SKIP() << "the server process is what goes down";
    EconomyRun run(backend());
    DataController& data = run.data();
    GameOverPanel& panel = End(run, 185.2f, "100");
    int reward = panel.gold;
    ASSERT_GT(reward, 0);
    backend().StopServer();

    panel.GoLobbySceneButton();
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("AddReward"); }, 20));
    EXPECT_TRUE(run.log().Contains("ConnectionFailed"));
    EXPECT_EQ(run.log().Count(RefusalText(backend::ErrorCode::ConnectionFailed)), 1)
        << "the player is told, once";
    EXPECT_EQ(data.crystal, 0);
    EXPECT_TRUE(data.HasPendingSaves()) << "quitting now would try to pay it first";
    EXPECT_TRUE(
        run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));

    backend().StartServer();
    ASSERT_TRUE(backend().ok());
    EXPECT_TRUE(run.StepUntil([&] { return data.crystal == 3; }, 30)) << "three minutes";
    EXPECT_TRUE(run.StepUntil([&] { return !data.HasPendingSaves(); }, 30));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 3) << "paid once";
    EXPECT_EQ(run.GoldStatistic(), reward);
    EXPECT_NE(run.StoredObject("StageProgress").dump().find("185.2"), std::string::npos);
}

TEST_P(PayoutOnBackend, AGrantWhoseAnswersAreLostIsSentAgainWithItsIdAndPaidOnce) {
    if (!backend().isServer()) GTEST_SKIP() << "only a server has a network to lose an answer in";
    EconomyRun run(backend());
    DataController& data = run.data();
    pk::test::AnswerDropper relay(backend().port());
    ASSERT_TRUE(run.ReachServerThrough(relay.url()));
    const std::string purchase(backend::op::kPurchaseItem);
    relay.DropAnswers(purchase, 4);
    GameOverPanel& panel = End(run, 75, "0");  // one minute

    panel.GoLobbySceneButton();
    // The server restarts while the grant is being retried.
    ASSERT_TRUE(run.StepUntil([&] { return relay.Dropped(purchase) >= 2; }, 40));
    backend().StopServer();
    backend().StartServer();
    ASSERT_TRUE(backend().ok());
    ASSERT_TRUE(run.StepUntil([&] { return data.crystal == 1; }, 60));
    EXPECT_EQ(relay.Dropped(purchase), 4) << "paid by the first try, answered on the fifth";
    EXPECT_FALSE(data.rewardOnItsWay());
    run.StepFor(0.5);
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 1) << "one minute, paid once";
    EXPECT_EQ(backend().QueryInt("SELECT COUNT(*) FROM ledger WHERE account_id = '" + data.userId +
                                 "' AND reason LIKE 'purchase crystalreward.%'"),
              1);
}

TEST_P(PayoutOnBackend, ABalanceReadThatRacesAGrantNeverLeavesTheCrystalsBehind) {
    if (!backend().isServer()) GTEST_SKIP() << "the relay holds answers on the network";
    EconomyRun run(backend());
    DataController& data = run.data();
    pk::test::AnswerDropper relay(backend().port());
    ASSERT_TRUE(run.ReachServerThrough(relay.url(), 4));  // the held read blocks no other call
    data.crystal = int(kStartingCrystals);
    // A reload (as after a store purchase) reads the balance; its answer is slow to come.
    const std::string inventory(backend::op::kGetInventory);
    relay.HoldAnswers(inventory);
    data.LoadGold();
    ASSERT_TRUE(run.StepUntil([&] { return relay.Held() == 1; }));
    // Meanwhile a battle's two minutes are granted and answered.
    GameOverPanel& panel = End(run, 125.7f, "0");
    panel.GoLobbySceneButton();
    ASSERT_TRUE(run.StepUntil([&] { return data.crystal == kStartingCrystals + 2; }));
    ASSERT_TRUE(run.StepUntil([&] { return relay.Passed(inventory) == 1; }))
        << "the settled grant reads the balance again";
    EXPECT_EQ(relay.Held(), 1) << "the old read is still out";
    run.Frames(10);
    // The old read lands after the grant (and after the read that follows it): it must not
    // take the crystals back.
    relay.ReleaseAnswers();
    ASSERT_TRUE(run.StepUntil([&] { return relay.Held() == 0; }));
    ASSERT_TRUE(data.backend->WaitForAnswers(std::chrono::seconds(10)));
    run.Frames(2);
    EXPECT_EQ(data.crystal, kStartingCrystals + 2);
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 2);
}

PK_ECONOMY_SUITE(PayoutOnBackend);

}  // namespace
}  // namespace pk::game::testing
