// A battle's outcome is a function of its seed, stage, formation and inputs: neither its
// effects nor its drawing change it.
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/playable/battle_outcome.h"

namespace pk::game::testing {
namespace {

// Both runs go to the end of the battle. The kill count must be above zero so that two battles in
// which nothing happened cannot pass as equal.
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
        // The thirty seconds must include a deployment, or the comparison would say nothing about
        // the player's actions.
        ASSERT_GT(simulated.deployed, 0);
        EXPECT_EQ(PlayBattle(stage, 5, BattleRun::Drawn, 30), simulated);
        EXPECT_EQ(PlayBattle(stage, 5, BattleRun::Windowed, 30), simulated) << "windowed";
    }
}

// Runs the simulator's binary as a separate process and holds the JSON it prints against a battle
// drawn here with the same stage and seed.
TEST(BattleOutcome, PixelkeepSimReportsWhatTheDrawnGamePlays) {
    for (auto [stage, seed] : {std::pair{0, 3}, std::pair{3, 2}}) {
        SCOPED_TRACE(::testing::Message() << "stage " << stage << " seed " << seed);
        std::string command = std::string(PK_SIM_BINARY) + " --stage " + std::to_string(stage) +
                              " --seed " + std::to_string(seed) + " 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string first;  // the battle's line; the summary follows
        char line[4096];
        // Reads on after the first line, so the child can finish writing and its exit status can
        // be 0.
        while (std::fgets(line, sizeof line, pipe))
            if (first.empty()) first = line;
        ASSERT_EQ(pclose(pipe), 0);
        // With exceptions off, bad JSON gives a discarded value, which fails is_object and shows
        // the text.
        nlohmann::json sim = nlohmann::json::parse(first, nullptr, false);
        ASSERT_TRUE(sim.is_object()) << first;
        // Whole battle, drawn once per 60 frames; the others are plain steps.
        BattleOutcome drawn = PlayBattle(stage, uint64_t(seed), BattleRun::Drawn, 602, 60);
        EXPECT_EQ(sim["outcome"], drawn.clear ? "clear" : "fail");
        // JSON numbers are read as double; narrowing to float allows an exact comparison with the
        // float clock.
        EXPECT_EQ(sim["clock"].get<float>(), drawn.clock);
        EXPECT_EQ(sim["kills"], drawn.kills);
        EXPECT_EQ(sim["goldReward"], drawn.goldReward);
        EXPECT_EQ(sim["deployed"], drawn.deployed);
        EXPECT_EQ(sim["frames"], drawn.frames);
    }
}

}  // namespace
}  // namespace pk::game::testing
