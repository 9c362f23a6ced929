#pragma once
// One battle of the real "InGame" scene played by the simulator's player, run four ways: as
// pixelkeep-sim runs it (nothing drawn, so neither the interface's canvases nor what only
// looks), the same without the keep's flickering light, drawn headless, and in a window with
// sound as the game runs it (SDL's dummy drivers in tests). Its outcome must not depend on the
// way.
#include <cstdint>
#include <ostream>

namespace pk::game::testing {

enum class BattleRun { Simulator, NoFlicker, Drawn, Windowed };

struct BattleOutcome {
    bool started = false;
    bool clear = false;
    float clock = 0;
    int kills = 0;
    int gold = 0;  // the in-battle gold at the end
    int goldReward = 0;
    int deployed = 0;
    int frames = 0;
    bool operator==(const BattleOutcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BattleOutcome& o);

// Plays up to `seconds` of battle time (the whole battle by default). A drawn or windowed run
// draws every `drawEvery`-th frame and steps the others as the simulator does.
// The number of stages in the game's balance tables.
int StageCount();

BattleOutcome PlayBattle(int stage, uint64_t seed, BattleRun run, float seconds = 602,
                         int drawEvery = 1);

}  // namespace pk::game::testing
