#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/battle/game_over_panel.h"
#include "game/data/gold_limit.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

struct Panel {
    PlayField field;
    GameOverPanel* panel = nullptr;

    Panel() {
        Engine& e = field.engine();
        GameObject* root = CreateUIObject(e, "Result", field.canvasObject());
        panel = root->AddComponent<GameOverPanel>();
        panel->titleText = field.MakeLabel("Title", root);
        panel->timeText = field.MakeLabel("Time", root);
        panel->progressText = field.MakeLabel("Progress", root);
        panel->highTimeText = field.MakeLabel("Best", root);
        panel->killedEnemiesText = field.MakeLabel("Kills", root);
        panel->goldReward = CreateUIObject(e, "Gold Reward", root);
        panel->goldText = field.MakeLabel("Gold", panel->goldReward.get());
        panel->crystalReward = CreateUIObject(e, "Crystal Reward", root);
        panel->crystalText = field.MakeLabel("Crystal", panel->crystalReward.get());
        panel->unitReward = CreateUIObject(e, "Unit Reward", root);
        panel->progressBar = CreateUIObject(e, "Bar", root)->AddComponent<Slider>();
        // Any value but zero will do: the bar test can then see that the end of the battle sets
        // the bar back to empty.
        panel->progressBar->SetValue(0.5f);
        field.game().gameOverPanel = root;
        field.game().gameOver = panel;
        // Hidden as during a battle, so that the first test can tell that GameOver is what shows
        // it.
        root->SetActive(false);
        field.Frames(1);
    }

    // Ends the battle with this clock: a failure below 600 seconds, a clear at 600.
    void EndAt(float clock, int kills, const std::string& progressStage,
               const std::string& progressTime) {
        field.data().StageProgress = {progressStage, progressTime};
        InGameController& game = field.game();
        game.killedEnemiesCount = kills;
        game.time = clock;
        game.GameOver();
    }
};

// The stored stage \"0\" with a best time of 0 is beaten by 600 seconds, hence the best of 10 :
// 00. The crystals here and in the failures fit one for each full minute: 600 / 60 = 10.
TEST(ResultPanel, Clear) {
    Panel p;
    p.EndAt(600, 10, "0", "0");
    EXPECT_TRUE(p.panel->gameObject()->activeSelf());
    EXPECT_EQ(p.panel->titleText->text, "성공");
    EXPECT_EQ(p.panel->progressText->text, "100%");
    EXPECT_EQ(p.panel->timeText->text, "10 : 00");
    EXPECT_EQ(p.panel->highTimeText->text, "BEST - 10 : 00");
    EXPECT_EQ(p.panel->killedEnemiesText->text, "10");
    EXPECT_TRUE(p.panel->unitReward->activeSelf());
    EXPECT_TRUE(p.panel->goldReward->activeSelf());
    int gold = std::stoi(p.panel->goldText->text);
    // The gold varies from run to run, so only its range is fixed; the field and the label must
    // still agree on the one amount drawn.
    EXPECT_GE(gold, 135);
    EXPECT_LE(gold, 145);
    EXPECT_EQ(p.panel->gold, gold);
    EXPECT_EQ(p.panel->stage, 0);
    EXPECT_TRUE(p.panel->crystalReward->activeSelf());
    EXPECT_EQ(p.panel->crystalText->text, "10");
    EXPECT_FALSE(p.panel->isClicked);
}

TEST(ResultPanel, APayoutNeverCarriesGoldPastItsLimit) {
    const int cases[] = {0, 5, 200};  // gold short of the limit
    for (int room : cases) {
        SCOPED_TRACE(room);
        Panel p;
        p.field.data().gold = kMaxGold - room;
        p.EndAt(45, 3, "0", "0");
        ASSERT_GT(p.panel->gold, 5);
        int expected = room > p.panel->gold ? kMaxGold - room + p.panel->gold : kMaxGold;
        p.panel->GoLobbySceneButton();
        EXPECT_EQ(p.field.data().gold, expected);
    }
}

TEST(ResultPanel, Failures) {
    // Times are cut to whole seconds but the percentage is rounded: 59.9 s shows 0 : 59, while
    // 59.9 / 600 = 9.98 % shows 10%. Likewise 125.7 s gives 2 : 05, 20.95 % gives 21%, and two
    // full minutes give 2 crystals. The stored time counts only if the stored stage equals the one
    // played, 0 here; otherwise the best is the full 10 minutes.
    struct Case {
        float clock;
        std::string progressStage, progressTime;
        const char* time;
        const char* percent;
        const char* best;
        bool crystals;
        const char* crystalText;
    } cases[] = {
        // Under a minute: no crystals.
        {59.9f, "0", "0", "0 : 59", "10%", "BEST - 0 : 59", false, ""},
        // Beyond the stored best on the stage being worked on: the present time is the best.
        {125.7f, "0", "100", "2 : 05", "21%", "BEST - 2 : 05", true, "2"},
        // Short of the stored best: the stored one, truncated.
        {125.7f, "0", "301.9", "2 : 05", "21%", "BEST - 5 : 01", true, "2"},
        // A stage already cleared counts as fully survived.
        {125.7f, "3", "100", "2 : 05", "21%", "BEST - 10 : 00", true, "2"},
        // Unreadable stored progress is no match rather than a crash.
        {125.7f, "x", "y", "2 : 05", "21%", "BEST - 10 : 00", true, "2"},
    };
    for (const Case& c : cases) {
        Panel p;
        p.EndAt(c.clock, 3, c.progressStage, c.progressTime);
        SCOPED_TRACE(::testing::Message()
                     << c.clock << " s, progress " << c.progressStage << "/" << c.progressTime);
        EXPECT_EQ(p.panel->titleText->text, "실패");
        EXPECT_FALSE(p.panel->unitReward->activeSelf());
        EXPECT_EQ(p.panel->timeText->text, c.time);
        EXPECT_EQ(p.panel->progressText->text, c.percent);
        EXPECT_EQ(p.panel->highTimeText->text, c.best);
        EXPECT_EQ(p.panel->killedEnemiesText->text, "3");
        EXPECT_EQ(p.panel->crystalReward->activeSelf(), c.crystals);
        // The label is compared only when its block is shown; under a minute the block is hidden
        // and its text does not matter.
        if (c.crystals) {
            EXPECT_EQ(p.panel->crystalText->text, c.crystalText);
        }
        EXPECT_TRUE(p.panel->goldReward->activeSelf());
    }
}

TEST(ResultPanel, NoGoldNoGoldBlock) {
    Panel p;
    p.field.data().StageProgress = {"0", "0"};
    p.field.game().time = 30;
    // Called directly rather than through EndAt, since a battle ended by GameOver pays some gold
    // even when it fails within a minute.
    p.panel->OnGameOverPanel(false, 0, 0);
    EXPECT_FALSE(p.panel->goldReward->activeSelf());
}

// The target is 300 / 600 = 0.5. At 60 frames a second the filling runs from frame 60 to frame
// 120, so after 90 frames the bar stands at half of the target, 0.25.
TEST(ResultPanel, ProgressBarWaitsOneSecondThenFillsLinearlyInOne) {
    Panel p;
    p.EndAt(300, 0, "0", "0");
    Slider& bar = *p.panel->progressBar;
    EXPECT_EQ(bar.value(), 0);
    p.field.Frames(54);  // 0.9 s
    EXPECT_EQ(bar.value(), 0);
    p.field.Frames(36);  // 1.5 s: half way
    // One frame adds 0.5 / 60, about 0.008, so the tolerance allows the start to be some two
    // frames off.
    EXPECT_NEAR(bar.value(), 0.25f, 0.02f);
    p.field.Frames(36);  // 2.1 s
    // Past the end of the filling the value must stop at the target, with no overshoot from the
    // last frame.
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);
}

}  // namespace
}  // namespace pk::game::testing
