// Pause and fast-forward in the real battle scene: the HUD's pause and speed buttons, the pause
// menu that Escape opens, a finished battle that pausing cannot revive, and the same battle
// at 1× and 3× ending the same way.
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/battle/battle_time_controls.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_ui_manager.h"
#include "game/battle/projectile.h"
#include "game/battle/stat.h"
#include "game/data/data_controller.h"
#include "game/shell/scene_loader.h"
#include "tests/playable/battle_screen.h"

namespace pk::game::testing {
namespace {

GameObject* Named(Engine& e, const std::string& name, GameObject* under = nullptr) {
    for (RectTransform* rt : e.FindObjectsOfType<RectTransform>(true)) {
        GameObject* g = rt->gameObject();
        if (g->name != name) continue;
        if (!under) return g;
        for (GameObject* p = g->parent(); p; p = p->parent())
            if (p == under) return g;
    }
    return nullptr;
}

void Click(Battle& b, GameObject* button) {
    ASSERT_NE(button, nullptr);
    b.Press(0, Battle::Centre(button));
    b.Release(0);
}

// Where everything that moves stands: units, projectiles in flight, the wave spawner's wait.
std::vector<float> Snapshot(Engine& e, InGameController& game) {
    std::vector<float> s{game.time, float(game.killedEnemiesCount)};
    for (const auto* list : {&game.friendlyList, &game.enemyList})
        for (const Ref<GameObject>& u : *list)
            if (u) {
                s.push_back(u->position().x);
                s.push_back(u->position().y);
                if (auto* stat = u->GetComponent<Stat>()) s.push_back(stat->currentHP);
            }
    for (Projectile* p : e.FindObjectsOfType<Projectile>()) {
        s.push_back(p->gameObject()->position().x);
        s.push_back(p->gameObject()->position().y);
    }
    if (game.enemyController) s.push_back(game.enemyController->time);
    return s;
}

TEST(BattleTime, PauseStopsTheBattleWhileHudAndCameraWork) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    InGameController& game = b.game();
    DragUI* card = b.Card(0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(b.WaitForGold(card->cost));
    b.Drag(Battle::Centre(card->gameObject()), Battle::Centre(card->gameObject()) + Vec2{0, 320});
    b.FastFrames(60 * 25);  // waves out, fights going, shots in the air
    b.Frames(2);
    ASSERT_TRUE(game.gameState);
    ASSERT_FALSE(game.enemyList.empty());

    Engine& e = b.engine();
    auto* controls = e.FindObjectOfType<BattleTimeControls>();
    ASSERT_NE(controls, nullptr);
    Click(b, Named(e, "Pause Button"));
    EXPECT_TRUE(game.isPaused);
    EXPECT_FALSE(game.gameState);
    EXPECT_EQ(e.time.timeScale, 0);
    EXPECT_TRUE(controls->pausedBanner->activeInHierarchy());
    EXPECT_FALSE(controls->pauseIcon->activeSelf());
    EXPECT_TRUE(controls->resumeIcon->activeSelf());
    b.Frames(2);
    b.Shot("paused.png");

    std::vector<float> before = Snapshot(e, game);
    double gameClock = e.time.time;
    b.FastFrames(60 * 5);
    b.Frames(2);
    EXPECT_EQ(Snapshot(e, game), before) << "nothing moves, no timed hit lands";
    EXPECT_EQ(e.time.time, gameClock);

    // The HUD still answers: a cap raise, and the labels show it.
    game.ingameGold = 160;
    int cap = game.maxUnitCount;
    Click(b, Named(e, "Level Up Button"));
    EXPECT_EQ(game.maxUnitCount, cap + 1);
    b.Frames(1);
    auto* hud = e.FindObjectOfType<InGameUIManager>();
    EXPECT_EQ(hud->inGameGoldText->text, std::to_string(game.ingameGold));
    EXPECT_EQ(hud->TimerText->text, InGameUIManager::ClockText(game.time));

    // The camera still pans.
    Vec2 cameraBefore = b.camera().gameObject()->position();
    b.Press(0, {270, 560});
    for (int i = 1; i <= 6; ++i)
        b.Move(0, {270 - 10.0f * i, 560 - 14.0f * i});
    b.Release(0);
    EXPECT_GT(Distance(b.camera().gameObject()->position(), cameraBefore), 1);

    // Pressed again, the battle goes on from the same clock.
    float stood = game.time;
    Click(b, Named(e, "Pause Button"));
    EXPECT_TRUE(game.gameState);
    EXPECT_FALSE(game.isPaused);
    EXPECT_EQ(e.time.timeScale, 1);
    float resumed = game.time;
    EXPECT_LT(resumed - stood, 0.1f);
    b.FastFrames(60);
    EXPECT_NEAR(game.time - resumed, 1.0f, 0.02f);
    EXPECT_FALSE(controls->pausedBanner->activeInHierarchy());
    b.Frames(1);
    b.Shot("running.png");
}

TEST(BattleTime, SpeedButtonCyclesOneTwoThreeTimes) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    InGameController& game = b.game();
    auto* controls = b.engine().FindObjectOfType<BattleTimeControls>();
    GameObject* button = Named(b.engine(), "Speed Button");
    for (int expected : {2, 3, 1, 2}) {
        Click(b, button);
        b.Frames(1);
        EXPECT_EQ(game.gameSpeed, expected);
        EXPECT_EQ(b.engine().time.timeScale, float(expected));
        EXPECT_EQ(controls->speedText->text, std::to_string(expected) + "×");
        float t0 = game.time;
        b.FastFrames(60);
        EXPECT_NEAR(game.time - t0, float(expected), 0.02f) << "one wall second at " << expected;
    }
    // Paused at 2×, the speed waits for the resume.
    b.game().SetPause(false);
    EXPECT_EQ(b.engine().time.timeScale, 0);
    Click(b, button);
    EXPECT_EQ(game.gameSpeed, 3);
    EXPECT_EQ(b.engine().time.timeScale, 0);
    game.SetPause(true);
    EXPECT_EQ(b.engine().time.timeScale, 3);
    b.Frames(1);
    b.Shot("fast.png");
}

TEST(BattleTime, TheChosenSpeedIsKeptForTheNextBattle) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    EXPECT_EQ(b.game().gameSpeed, 1);  // nothing chosen yet
    GameObject* button = Named(b.engine(), "Speed Button");
    Click(b, button);
    Click(b, button);
    ASSERT_EQ(b.game().gameSpeed, 3);

    for (int battle = 0; battle < 2; ++battle) {
        ASSERT_TRUE(b.engine().scenes.LoadScene("InGame"));
        b.Frames(30);
        InGameController& next = b.game();
        ASSERT_TRUE(next.gameState);
        EXPECT_EQ(next.gameSpeed, 3) << "battle " << battle;
        EXPECT_EQ(b.engine().time.timeScale, 3) << "battle " << battle;
    }
    Click(b, Named(b.engine(), "Speed Button"));
    ASSERT_TRUE(b.engine().scenes.LoadScene("InGame"));
    b.Frames(30);
    EXPECT_EQ(b.game().gameSpeed, 1);
}

TEST(BattleTime, EscapeOpensThePauseMenu) {
    Battle b;
    ASSERT_TRUE(b.ready());
    b.Frames(30);
    InGameController& game = b.game();
    Engine& e = b.engine();
    auto* controls = e.FindObjectOfType<BattleTimeControls>();
    ASSERT_NE(controls, nullptr);

    auto escape = [&] {
        e.input.PressKey(kKeyEscape);
        b.Frames(1);
        e.input.ReleaseKey(kKeyEscape);
        b.Frames(1);
    };
    escape();
    EXPECT_TRUE(controls->menuOpen());
    EXPECT_TRUE(game.isPaused);
    EXPECT_FALSE(controls->pausedBanner->activeInHierarchy()) << "the menu says it already";
    b.Shot("pause-menu.png");
    escape();
    EXPECT_FALSE(controls->menuOpen());
    EXPECT_TRUE(game.gameState);

    // At 3×, the menu's resume button brings the same speed back.
    game.SetGameSpeed(3);
    escape();
    EXPECT_EQ(e.time.timeScale, 0);
    Click(b, Named(e, "Resume Button", controls->pauseMenu.get()));
    EXPECT_FALSE(controls->menuOpen());
    EXPECT_TRUE(game.gameState);
    EXPECT_EQ(e.time.timeScale, 3);

    // The menu's way out goes to the lobby through the loading screen, which keeps its pace
    // while the battle behind it stands still.
    escape();
    Click(b, Named(e, "Lobby Button", controls->pauseMenu.get()));
    SceneLoader* loader = SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->changing());
    b.Frames(60 * 4);
    EXPECT_FALSE(loader->changing());
    EXPECT_EQ(e.scenes.activeSceneName(), "Lobby");
    EXPECT_EQ(e.time.timeScale, 1) << "a battle left paused leaves the lobby at 1×";
}

// After the end, or before a start, neither the controls nor SetPause change anything.
struct EndCase {
    const char* name;
    int stage;        // out of range: the battle never starts
    bool clear;       // how a started battle ends
    bool resumeCall;  // SetPause(true) or SetPause(false)
};

class FinishedBattle : public ::testing::TestWithParam<EndCase> {};

TEST_P(FinishedBattle, StaysAsItIs) {
    const EndCase c = GetParam();
    Battle b(c.stage);
    ASSERT_TRUE(b.ready());
    b.Frames(10);
    InGameController& game = b.game();
    bool started = game.gameState;
    ASSERT_EQ(started, c.stage == 0);
    if (started) {
        if (c.clear) game.time = InGameController::kClearTime;
        game.GameOver();  // the end a lethal hit on the keep or the clock brings
    }
    b.Frames(2);
    GameOverPanel* panel = game.gameOver.get();
    std::string title = panel->titleText->text;
    int gold = panel->gold;
    float clock = game.time;

    game.SetPause(c.resumeCall);
    b.engine().input.PressKey(kKeyEscape);
    b.Frames(1);
    Click(b, Named(b.engine(), "Pause Button"));
    b.FastFrames(60 * 620);  // long enough for a revived clock to reach the clear
    b.Frames(1);
    EXPECT_FALSE(game.gameState);
    EXPECT_FALSE(game.isPaused);
    EXPECT_EQ(game.time, clock);
    EXPECT_EQ(b.engine().time.timeScale, 1);
    EXPECT_FALSE(b.engine().FindObjectOfType<BattleTimeControls>()->menuOpen());
    EXPECT_EQ(panel->titleText->text, title) << "a failure stays a failure";
    EXPECT_EQ(panel->gold, gold) << "no second reward";
    EXPECT_EQ(panel->gameObject()->activeSelf(), started);
}

INSTANTIATE_TEST_SUITE_P(Ends, FinishedBattle,
                         ::testing::Values(EndCase{"FailThenResume", 0, false, true},
                                           EndCase{"FailThenPause", 0, false, false},
                                           EndCase{"ClearThenResume", 0, true, true},
                                           EndCase{"NeverStarted", 99, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One battle played by a fixed rule, looking at the field every third frame of 1/60 s of
// battle time: at 1× that is every third drawn frame, at 3× every drawn frame.
struct Played {
    std::vector<std::tuple<float, int, int, int, int>> trace;  // clock, kills, gold, sides
    bool clear = false;
    int reward = 0;
    float clock = 0;
    std::vector<float> finalField;
};

Played Play(int stage, uint64_t seed, int speed) {
    Played out;
    Battle b(stage, seed);
    EXPECT_TRUE(b.ready());
    InGameController* game = InGameController::Instance.get();
    auto* panel = b.engine().FindObjectOfType<HeroPanelUI>();
    DataController* data = DataController::Instance.get();
    if (!game || !panel || !data) return out;
    std::vector<int> units;
    for (const FormationRow& row : data->selectedUnit)
        if (row[0] != 0) units.push_back(row[0]);
    int next = 0;
    long ticks = 0;  // frames of 1/60 s of battle time
    for (int frame = 0; frame < 60 * 700 && (frame < 5 || game->gameState); ++frame) {
        if (frame == 2) game->SetGameSpeed(speed);  // the button press, before any look
        ticks += Time::TicksFor(b.engine().time.timeScale);
        b.FastFrames(1);
        if (ticks < 5 || ticks % 3 != 2 || !game->gameState) continue;
        out.trace.emplace_back(game->time, game->killedEnemiesCount, game->ingameGold,
                               int(game->friendlyList.size()), int(game->enemyList.size()));
        int unit = units[next % units.size()];
        int cost = int(std::lround(data->UnitStat[std::to_string(unit)][0]));
        if (int(game->friendlyList.size()) - 1 < game->maxUnitCount && game->ingameGold >= cost) {
            float angle = float(next) * 2.4f;
            panel->CreateHero({3 * std::cos(angle), 3 * std::sin(angle)}, unit);
            game->ingameGold -= cost;
            ++next;
        } else if (game->ingameGold >= game->maxUnitCount * InGameController::kUnitPriceStep) {
            game->LevelUp();
        }
    }
    out.clear = game->Cleared();
    out.clock = game->time;
    out.reward = game->gameOver ? game->gameOver->gold : -1;
    out.finalField = Snapshot(b.engine(), *game);
    return out;
}

TEST(BattleTime, ThreeTimesSpeedEndsAsOneTimesSpeed) {
    // Stage 0 is held to the clear; a late stage falls.
    for (int stage : {0, 9}) {
        Played slow = Play(stage, 21, 1);
        Played fast = Play(stage, 21, 3);
        ASSERT_GT(slow.trace.size(), 100u);
        EXPECT_EQ(fast.trace, slow.trace) << "stage " << stage;
        EXPECT_EQ(fast.clear, slow.clear);
        EXPECT_EQ(fast.clock, slow.clock);
        EXPECT_EQ(fast.reward, slow.reward);
        EXPECT_EQ(fast.finalField, slow.finalField);
        std::printf("stage %d: %s at %.2f s, reward %d\n", stage, slow.clear ? "clear" : "fail",
                    slow.clock, slow.reward);
    }
}

}  // namespace
}  // namespace pk::game::testing
