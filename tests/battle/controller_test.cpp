// The battle controller: start, clock, end decision, reward, unit cap and pause.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"

#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

// These cases drive the battle controller through its public fields: they set the clock, gold or
// cap directly, call a method or step frames, and read the outcome back. The reward formula is
// static and needs no world; the other cases each build a fresh BattleWorld. A battle starts on
// the first stepped frame and not on construction, so a case that wants a running battle steps
// once before it touches anything. Whether a battle has ended is read from gameState, the clock
// and the result panel together.
TEST(BattleController, StartsWithFiftyGoldCapFourAndOnlyTheBase) {
    BattleWorld w;
    w.Step();
    InGameController& b = w.battle();
    EXPECT_TRUE(b.gameState);
    EXPECT_EQ(b.ingameGold, 50);
    EXPECT_EQ(b.maxUnitCount, 4);
    EXPECT_EQ(b.killedEnemiesCount, 0);
    ASSERT_EQ(b.friendlyList.size(), 1u);
    EXPECT_EQ(b.friendlyList[0].get(), w.base()->gameObject());
    EXPECT_TRUE(b.enemyList.empty());
    EXPECT_EQ(b.enemyUnitInfo, w.data().StageInfo[0]);
    EXPECT_EQ(b.mapSize, 20);
}

TEST(BattleController, UnknownStageShowsErrorAndNeverStarts) {
    BattleSetup setup;
    setup.stage = 0;
    BattleWorld w(setup);
    // The world holds one stage table; ask for the second.
    InGameController& b = w.battle();
    // Cleared by hand, so that finding it false after GameStart means the start was refused,
    // whatever construction left here.
    b.gameState = false;
    w.data().stage = 1;
    std::vector<std::string> lines;
    // SetCapture hands back the previous sink. It is restored before the checks because the lambda
    // refers to the local lines, which must not be used after the test returns.
    auto previous =
        log::SetCapture([&](log::Level, std::string_view line) { lines.emplace_back(line); });
    b.GameStart();
    log::SetCapture(previous);
    EXPECT_FALSE(b.gameState);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error"), lines.end());
    float before = b.time;
    // Ten frames would add 0.2 seconds to a running clock, so an unchanged value shows it never
    // ran.
    w.Step(10);
    EXPECT_EQ(b.time, before);
}

TEST(BattleController, ClockOvershootsForOneFrameThenClearsAtSixHundred) {
    BattleWorld w;
    w.Step();
    InGameController& b = w.battle();
    // One frame of 0.02 carries this to 600.01. That frame still counts as battle; the next one
    // finds the clock past the limit, sets it to exactly 600 and ends the battle.
    b.time = 599.99f;
    w.Step(1, 0.02f);
    EXPECT_FLOAT_EQ(b.time, 599.99f + 0.02f);
    EXPECT_GT(b.time, 600.0f);
    EXPECT_TRUE(b.gameState);
    EXPECT_FALSE(w.resultPanel()->activeSelf());
    w.Step(1, 0.02f);
    EXPECT_EQ(b.time, 600.0f);
    EXPECT_FALSE(b.gameState);
    EXPECT_TRUE(w.resultPanel()->activeSelf());
    w.Step(5);
    EXPECT_EQ(b.time, 600.0f);
}

TEST(BattleController, GameOverTwiceChangesNothingTheSecondTime) {
    BattleWorld w;
    w.Step();
    InGameController& b = w.battle();
    // Far from 600, so the end comes from the call and not from the clock.
    b.time = 100;
    b.GameOver();
    EXPECT_FALSE(b.gameState);
    EXPECT_TRUE(w.resultPanel()->activeSelf());
    // A second call must not show the panel again nor touch the clock.
    w.resultPanel()->SetActive(false);
    b.GameOver();
    EXPECT_FALSE(w.resultPanel()->activeSelf());
    EXPECT_EQ(b.time, 100.0f);
}

// No frame is stepped, so the battle has not started, and an end called this early has to leave
// the panel hidden.
TEST(BattleController, GameOverBeforeTheStartDoesNothing) {
    BattleWorld w;
    InGameController& b = w.battle();
    ASSERT_FALSE(b.gameState);
    b.GameOver();
    EXPECT_FALSE(w.resultPanel()->activeSelf());
}

// The expected gold follows (r × kills + 100) × 1.035^stage, rounded to a whole number: 3.5 × 10 +
// 100 gives 135. Without kills r drops out, so the first two rows both pay 100.
TEST(BattleController, RewardFormula) {
    struct Case {
        float r;
        int kills;
        int stage;
        int gold;
    };
    const Case cases[] = {
        {3.5f, 0, 0, 100},
        {2.0f, 0, 0, 100},
        {3.5f, 10, 0, 135},
        {4.5f, 10, 0, 145},
        {2.0f, 10, 0, 120},
        {3.0f, 10, 0, 130},
        // 100 × 1.035^10 = 141.06
        {2.5f, 0, 10, 141},
        // 4 × 10 + 100 = 140, × 1.035 = 144.9
        {4.0f, 10, 1, 145},
        // ties go to the even neighbour: 2.5 × 1 + 100 = 102.5
        {2.5f, 1, 0, 102},
        {3.5f, 1, 0, 104},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InGameController::GoldReward(c.r, c.kills, c.stage), c.gold)
            << "r " << c.r << " kills " << c.kills << " stage " << c.stage;
    // Each stage pays 1.035 times the one before it.
    for (int stage = 0; stage < 9; ++stage) {
        // A thousand kills make the base amount 4100, so rounding to whole gold moves the ratio by
        // well under 0.001. At 100 gold it would not: 103.5 rounds to 104, a ratio of 1.04.
        float ratio = float(InGameController::GoldReward(4, 1000, stage + 1)) /
                      float(InGameController::GoldReward(4, 1000, stage));
        EXPECT_NEAR(ratio, 1.035f, 0.001f) << "stage " << stage;
    }
}

TEST(BattleController, LevelUpPrices) {
    struct Case {
        int gold, cap, goldAfter, capAfter;
    };
    // The prices fit 25 × cap: 100 at cap 4, 125 at 5, and 225 at 9, which leaves 775 of 1000. The
    // exact price is enough; one gold less changes neither value.
    const Case cases[] = {{99, 4, 99, 4}, {100, 4, 0, 5},     {124, 5, 124, 5},
                          {125, 5, 0, 6}, {1000, 9, 775, 10}, {0, 4, 0, 4}};
    BattleWorld w;
    w.Step();
    InGameController& b = w.battle();
    for (const Case& c : cases) {
        b.ingameGold = c.gold;
        b.maxUnitCount = c.cap;
        b.LevelUp();
        EXPECT_EQ(b.ingameGold, c.goldAfter) << c.gold << " gold, cap " << c.cap;
        EXPECT_EQ(b.maxUnitCount, c.capAfter) << c.gold << " gold, cap " << c.cap;
    }
}

TEST(BattleController, PauseFreezesClockAndMovementAndResumes) {
    BattleWorld w;
    w.Step();
    InGameController& b = w.battle();
    Unit* enemy = w.SpawnEnemy(1, 0, {10, 0});
    w.Step(100);  // it has found the base and walks
    ASSERT_EQ(enemy->state, UnitState::run);
    // The argument says whether the battle runs: false freezes it, true lets it go on.
    b.SetPause(false);
    float clock = b.time;
    Vec2 at = enemy->gameObject()->position();
    w.Step(50);
    EXPECT_EQ(b.time, clock);
    EXPECT_EQ(enemy->gameObject()->position(), at);
    b.SetPause(true);
    w.Step(10);
    // Ten frames of 0.02 add 0.2 seconds, so the clock goes on from where it stopped and does not
    // catch up on the 50 paused frames.
    EXPECT_NEAR(b.time, clock + 0.2f, 1e-4f);
    EXPECT_NE(enemy->gameObject()->position(), at);
}

TEST(BattleController, ABlowLandingAfterTheEndKillsNoMoreAndPaysNoBounty) {
    BattleSetup setup;
    setup.startSpawner = true;
    BattleWorld w(setup);
    w.Step();
    InGameController& b = w.battle();
    Unit* u = w.Deploy(1, {0, 5});
    Unit* e = w.SpawnEnemy(1, 0, {0.5f, 5});
    // With one hit point left, any blow that still counted would kill, and would show in both the
    // kill count and the gold.
    e->stat->currentHP = 1;
    ASSERT_TRUE(w.StepUntil([&] { return u->state == UnitState::attack; }, 3));
    int gold = b.ingameGold;
    b.GameOver();
    // The swing's timed hit, due in the same frame as the end.
    u->MeeleAttack();
    // This is 1.2 seconds, longer than the one-second attack interval of the default kind, so a
    // blow already scheduled has had its time.
    w.Step(60);
    EXPECT_EQ(b.killedEnemiesCount, 0);
    EXPECT_EQ(b.ingameGold, gold);
}

}  // namespace
}  // namespace pk::game::testing
