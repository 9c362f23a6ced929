// A battle's outcome is a function of its seed, stage, formation and inputs: neither its
// effects nor its drawing change it.
#include <gtest/gtest.h>

#include "tests/playable/battle_outcome.h"

namespace pk::game::testing {
namespace {

TEST(BattleOutcome, TheLightsFlickerNeverChangesABattle) {
    for (int stage : {0, 3})
        for (uint64_t seed : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << "stage " << stage << " seed " << seed);
            BattleOutcome simulated = PlayBattle(stage, seed, BattleRun::Simulator);
            ASSERT_TRUE(simulated.started);
            EXPECT_GT(simulated.kills, 0);
            EXPECT_EQ(PlayBattle(stage, seed, BattleRun::NoFlicker), simulated);
        }
}

TEST(BattleOutcome, DrawingEveryFrameHeadlessOrInAWindowChangesNothing) {
    // Thirty seconds of battle, drawn at every frame, against the simulator's run.
    for (int stage : {0, 3}) {
        SCOPED_TRACE(::testing::Message() << "stage " << stage);
        BattleOutcome simulated = PlayBattle(stage, 5, BattleRun::Simulator, 30);
        ASSERT_GT(simulated.deployed, 0);
        EXPECT_EQ(PlayBattle(stage, 5, BattleRun::Drawn, 30), simulated);
        EXPECT_EQ(PlayBattle(stage, 5, BattleRun::Windowed, 30), simulated) << "windowed";
    }
}

}  // namespace
}  // namespace pk::game::testing
