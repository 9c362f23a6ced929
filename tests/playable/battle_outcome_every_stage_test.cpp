// Long: 20 seeds of every stage, whole battles, in the simulator, without the light's flicker
// and drawn every 600th frame (drawing at every frame is the shorter test's; this keeps the run
// within the CI's time).
#include <gtest/gtest.h>

#include "tests/playable/battle_outcome.h"

namespace pk::game::testing {
namespace {

TEST(BattleOutcomeEveryStage, TwentySeedsEachTheSameEveryWay) {
    int stages = StageCount();
    ASSERT_GT(stages, 0);
    for (int stage = 0; stage < stages; ++stage)
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(::testing::Message() << "stage " << stage << " seed " << seed);
            BattleOutcome simulated = PlayBattle(stage, seed, BattleRun::Simulator);
            ASSERT_TRUE(simulated.started);
            EXPECT_EQ(PlayBattle(stage, seed, BattleRun::NoFlicker), simulated);
            EXPECT_EQ(PlayBattle(stage, seed, BattleRun::Drawn, 602, 600), simulated) << "drawn";
        }
}

}  // namespace
}  // namespace pk::game::testing
