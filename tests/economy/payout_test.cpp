// The result panel's return button pays once: gold saved, crystals granted by the backend, the
// stage progress saved, and on a clear the unit reward revealed. Also a crystal grant that the
// backend refuses as too soon after the previous one.
#include "engine/scene/camera.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/data/random_box_ui.h"
#include "tests/economy/economy_fixture.h"

namespace pk::game::testing {
namespace {

class PayoutOnBackend : public ::testing::TestWithParam<const char*> {
  protected:
    TestBackend backend_{GetParam()};
    void SetUp() override { ASSERT_TRUE(backend_.ok()) << "no " << GetParam() << " backend"; }

    // Ends the battle at this clock on the stage being worked on, with this stored best.
    static GameOverPanel& End(EconomyRun& run, float clock, const std::string& best) {
        run.data().StageProgress = {"0", best};
        InGameController& game = *InGameController::Instance;
        game.killedEnemiesCount = 12;
        game.time = clock;
        game.GameOver();
        return *game.gameOver;
    }
};

TEST_P(PayoutOnBackend, AClearPaysOnceAndRevealsTheUnitReward) {
    EconomyRun run(backend_);
    DataController& data = run.data();
    data.crystal = 40;
    int units = int(data.HeroDictionary.size());
    int spares = 0;
    for (const auto& entry : data.HeroDictionary)
        spares += entry.second[2];
    GameOverPanel& panel = End(run, 600, "0");
    int reward = panel.gold;
    ASSERT_GT(reward, 0);

    panel.GoLobbySceneButton();
    panel.GoLobbySceneButton();  // a second press pays nothing more
    EXPECT_EQ(data.gold, reward);
    EXPECT_EQ(data.StageProgress, (KeyValuePair{"1", "0"}));
    EXPECT_EQ(run.engine().prefs.GetInt("stage", -1), 1);
    Camera& camera = *panel.cam;
    EXPECT_EQ(camera.gameObject()->position(), (Vec2{0, 0}));
    EXPECT_EQ(camera.orthographicSize, 5);
    EXPECT_EQ(camera.depth, -10);
    EXPECT_FALSE(panel.player->activeSelf());
    EXPECT_FALSE(panel.bullet->activeSelf());
    RandomBoxUI* reveal = run.engine().FindObjectOfType<RandomBoxUI>();
    ASSERT_NE(reveal, nullptr) << "the unit reward shows";
    std::string drawn = std::to_string(reveal->unitNum);
    int spareAfter = 0;
    for (const auto& entry : data.HeroDictionary)
        spareAfter += entry.second[2];
    EXPECT_EQ(int(data.HeroDictionary.size()) + spareAfter, units + spares + 1);

    // On the backend: gold, ten crystals for ten minutes, the progress, then the new unit.
    EXPECT_TRUE(run.StepUntil([&] { return data.crystal == 50; }));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 10);
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == reward; }));
    EXPECT_TRUE(run.StepUntil([&] {
        backend::Json progress = run.StoredObject("StageProgress");
        return progress.dump().find("\"1\"") != std::string::npos;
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

TEST_P(PayoutOnBackend, AFailurePaysOnceAndLeavesAtOnce) {
    EconomyRun run(backend_);
    DataController& data = run.data();
    GameOverPanel& panel = End(run, 125.7f, "100");
    int reward = panel.gold;

    panel.GoLobbySceneButton();
    panel.GoLobbySceneButton();
    EXPECT_EQ(data.gold, reward);
    EXPECT_EQ(data.StageProgress, (KeyValuePair{"0", "125.7"}));
    EXPECT_EQ(run.engine().FindObjectOfType<RandomBoxUI>(), nullptr);
    EXPECT_TRUE(run.StepUntil([&] { return data.crystal == 2; }));
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == reward; }));
    EXPECT_TRUE(run.StepUntil([&] {
        return run.StoredObject("StageProgress").dump().find("125.7") != std::string::npos;
    }));
    EXPECT_TRUE(
        run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 2);
    EXPECT_EQ(data.gold, reward);
}

TEST_P(PayoutOnBackend, UnderAMinuteGrantsNoCrystals) {
    EconomyRun run(backend_);
    GameOverPanel& panel = End(run, 59.9f, "0");
    panel.GoLobbySceneButton();
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == panel.gold; }));
    EXPECT_FALSE(run.log().Contains("crystalreward"));
    EXPECT_EQ(run.Crystals(), kStartingCrystals);
}

TEST_P(PayoutOnBackend, ACrystalGrantTooSoonIsRefusedAndTheRestIsStillPaid) {
    std::string account =
        "paced-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    int first = 0;
    {
        EconomyRun run(backend_, account);
        GameOverPanel& panel = End(run, 125.7f, "0");
        first = panel.gold;
        panel.GoLobbySceneButton();
        ASSERT_TRUE(run.StepUntil([&] { return run.data().crystal == 2; }));
        ASSERT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == first; }));
    }
    // A second battle of two minutes right away: the backend refuses that grant.
    EconomyRun run(backend_, account);
    run.data().gold = first;  // as the lobby entry would have read it
    GameOverPanel& panel = End(run, 125.7f, "125.7");
    int second = panel.gold;
    panel.GoLobbySceneButton();
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("RewardTooSoon"); }));
    EXPECT_TRUE(run.log().Contains("a battle reward cannot come this soon"))
        << "the player is told in the backend's words";
    EXPECT_EQ(run.data().crystal, 0);
    EXPECT_TRUE(run.StepUntil([&] { return run.GoldStatistic() == first + second; }));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 2);
    EXPECT_TRUE(
        run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));
}

PK_ECONOMY_SUITE(PayoutOnBackend);

}  // namespace
}  // namespace pk::game::testing
