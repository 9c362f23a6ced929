// Enemy waves: timing, placement, pause and the clear-out at the end.
#include <cmath>

#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

BattleSetup Waves() {
    BattleSetup s;
    Kind dummy;  // reaches everything from where it spawns, so it stands there, and never hits
    dummy.number = 3;
    dummy.row = {7, 10000, 100, 0, 0, 0, 0, 0, 0, 0};
    s.kinds = {dummy};
    s.stageTable = {{3, 1}};
    s.startSpawner = true;
    return s;
}

// The comparison with 20 is exact, so a point passes only if one coordinate is precisely 20 or -20
// and the other lies within that range. A corner such as (20, -20) satisfies both halves.
bool OnTheEdge(Vec2 p) {
    return (std::fabs(p.x) == 20 && std::fabs(p.y) <= 20) ||
           (std::fabs(p.y) == 20 && std::fabs(p.x) <= 20);
}

TEST(EnemyWaves, FourOnTheEdgesAtShrinkingIntervalsAboutNinetySevenInABattle) {
    BattleWorld w(Waves());
    InGameController& b = w.battle();
    std::vector<float> waveClock;
    size_t seen = 0;
    int frames = 0;
    // The first frame is let through whatever gameState says. After that the loop ends with the
    // battle, and the cap of 700 seconds' worth of frames stops a battle that never ends.
    while (frames < 60 * 700 && (frames == 0 || b.gameState)) {
        w.Step(1, 1.0f / 60);
        ++frames;
        // The end of the battle empties the list, so the size check below must not run once
        // gameState is false.
        if (!b.gameState || b.enemyList.size() == seen) continue;
        ASSERT_EQ(b.enemyList.size(), seen + 4) << "a wave is four";
        for (size_t i = seen; i < b.enemyList.size(); ++i) {
            GameObject* e = b.enemyList[i].get();
            EXPECT_TRUE(OnTheEdge(e->position())) << e->position().x << "," << e->position().y;
            EXPECT_EQ(e->parent(), w.spawnerObject());
            Stat* s = e->GetComponent<Stat>();
            EXPECT_EQ(s->no, 3);
            EXPECT_EQ(s->tier, 1);
        }
        seen = b.enemyList.size();
        waveClock.push_back(b.time);
    }
    ASSERT_GE(waveClock.size(), 4u);
    // The gaps are about 11, 10.8 and 10.7 seconds, each a little shorter than the one before.
    const float expected[] = {3.0f, 14.0f, 24.8f, 35.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(waveClock[i], expected[i], 0.06f) << "wave " << i;
    EXPECT_NEAR(int(waveClock.size()), 97, 1);
    EXPECT_FALSE(b.gameState);
    EXPECT_EQ(b.time, 600);
    // The clear-out at the end counts no kills and pays nothing.
    EXPECT_TRUE(b.enemyList.empty());
    EXPECT_EQ(b.killedEnemiesCount, 0);
    EXPECT_EQ(b.ingameGold, 50);
}

TEST(EnemyWaves, WaitFollowsTheClockAtTheLastWave) {
    struct Case {
        float clock, wait;
    };
    const Case cases[] = {{3, 10.96f}, {75, 10}, {150, 9}, {300, 7}, {450, 5}, {599, 3.0133f}};
    for (const Case& c : cases) {
        BattleWorld w(Waves());
        w.Step();
        EnemyController& spawner = *w.spawnerObject()->GetComponent<EnemyController>();
        // The clock is set before the wave is forced, because the wave takes its progress from it:
        // at 75 progress is 1, and (8 - 1) + 3 gives a wait of 10.
        w.battle().time = c.clock;
        spawner.time = 100;  // due now
        // The step is tiny so that the clock barely moves from the case's value and 599 stays
        // short of the end at 600.
        w.Step(1, 0.001f);
        ASSERT_EQ(spawner.time, 0) << "a wave came";
        EXPECT_NEAR((8 - spawner.progress) + 3, c.wait, 1e-3f) << "clock " << c.clock;
    }
}

TEST(EnemyWaves, NoWaveAndNoWaitWhilePaused) {
    BattleWorld w(Waves());
    w.Step();
    EnemyController& spawner = *w.spawnerObject()->GetComponent<EnemyController>();
    w.Step(100);  // 2 s of the 3 s wait
    // The argument is reversed from what the name suggests: false halts the battle and true lets
    // it go on.
    w.battle().SetPause(false);
    float waited = spawner.time;
    w.Step(500);
    EXPECT_EQ(spawner.time, waited);
    EXPECT_TRUE(w.battle().enemyList.empty());
    w.battle().SetPause(true);
    // These 60 steps are 1.2 seconds, enough only if the 2 seconds waited before the pause still
    // count, and too few for a second wave.
    w.Step(60);
    EXPECT_EQ(w.battle().enemyList.size(), 4u);
}

TEST(EnemyWaves, SpawnPointsCoverAllFourEdges) {
    BattleWorld w(Waves());
    w.Step();
    EnemyController& spawner = *w.spawnerObject()->GetComponent<EnemyController>();
    int top = 0, bottom = 0, left = 0, right = 0;
    // An even spread gives about 100 points to an edge, so the bound of 60 leaves room for chance.
    for (int i = 0; i < 400; ++i) {
        Vec2 p = spawner.SpawnLocation();
        ASSERT_TRUE(OnTheEdge(p));
        top += p.y == 20, bottom += p.y == -20, right += p.x == 20, left += p.x == -20;
    }
    for (int n : {top, bottom, left, right})
        EXPECT_GT(n, 60);
}

}  // namespace
}  // namespace pk::game::testing
