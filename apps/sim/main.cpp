// pixelkeep-sim: runs whole battles headless, faster than real time, with the real battle
// scene and components, and prints one JSON line per battle and a summary line.
//
//   pixelkeep-sim --stage 0 --seeds 20
//   pixelkeep-sim --stage 9 --formation 1:2:10,3:2:10,4:2:10,6:2:10 --seeds 20
//   pixelkeep-sim --stress --seed 1
//   pixelkeep-sim --campaign [--seed 1] [--battles 200]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "apps/shared/game_backend.h"
#include "backend/embedded/embedded_transport.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "game/autoplay/deploy_policy.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/campaign/campaign.h"
#include "game/content/art.h"
#include "game/data/data_controller.h"
#include "game/data/data_json.h"
#include "game/data/formation_text.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/run_data.h"

namespace pk::game {
namespace {

// The defaults hold for options missing from the command line. For seed and untilStage, -1 means
// not given, and main accepts only non-negative values for both, so a user cannot pass it by hand.
struct SimOptions {
    int stage = 0;
    std::string formation;
    int seeds = 1;
    int64_t seed = -1;  // one battle with this seed instead of seeds 1..K
    std::string policy = "default";
    float frameTime = 1.0f / 60;
    bool stress = false;
    int stressUnits = 500;
    float stressSeconds = 60;
    std::string contentDir;
    bool verbose = false;
    bool campaign = false;
    int battles = 200;
    int untilStage = -1;
};

// Copies of what a battle leaves behind, since the engine and its objects are gone when RunBattle
// returns. clock is battle time, while wallSeconds and cpuSeconds also cover building and tearing
// down the scene. A goldReward of -1 means the battle ended without a result panel to read.
struct BattleReport {
    bool started = false;
    bool clear = false;
    float clock = 0;
    int kills = 0;
    int waves = 0;
    int goldReward = 0;
    int peakUnits = 0;
    int frames = 0;
    int deployed = 0;
    int capRaises = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// Processor time of the whole process, summed over its threads, so it can exceed the wall time
// when several threads work.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

BattleReport RunBattle(const SimOptions& o, uint64_t seed) {
    BattleReport r;
    auto wall0 = std::chrono::steady_clock::now();
    double cpu0 = CpuSeconds();
    {
        Engine engine(EngineConfig{seed, ""});
        engine.drawn = false;
        LaunchOptions launch;
        launch.scene = "InGame";
        launch.stage = o.stage;
        launch.formation = o.formation;
        launch.contentDir = o.contentDir;
        RegisterGameScenes(engine, launch);
        engine.scenes.LoadScene("InGame");
        // Nothing is drawn, so the canvas is not laid out and what only looks is left out; the
        // interface's other components still run.
        for (Canvas* canvas : engine.FindObjectsOfType<Canvas>())
            canvas->SetEnabled(false);

        Policy policy = o.stress             ? Policy::Stress
                        : o.policy == "none" ? Policy::None
                                             : Policy::Default;
        DeployPolicy player(policy, seed, o.stressUnits);
        // The clock passes 600 for one frame and the end comes on the next: leave room.
        float limit = o.stress ? o.stressSeconds : InGameController::kClearTime + 1;
        int maxFrames = int(limit / o.frameTime) + 10;
        InGameController* battle = nullptr;
        for (int frame = 0; frame < maxFrames; ++frame) {
            engine.Step(o.frameTime);
            ++r.frames;
            battle = InGameController::Instance.get();
            if (!battle) break;
            if (battle->gameState) r.started = true;
            if (!battle->gameState) break;
            if (EnemyController* spawner = battle->enemyController.get();
                spawner && spawner->time == 0)
                ++r.waves;
            player.Act(engine);
            r.peakUnits = std::max(r.peakUnits,
                                   int(battle->friendlyList.size() - 1 + battle->enemyList.size()));
            if (o.stress && battle->time >= o.stressSeconds) break;
        }
        if (battle) {
            r.clock = battle->time;
            r.kills = battle->killedEnemiesCount;
            r.clear = r.started && battle->Cleared();
            if (GameOverPanel* panel = battle->gameOver.get())
                r.goldReward = panel->gold;
            else if (r.started && !battle->gameState)
                // Without a result panel the reward is known only to the controller's end.
                r.goldReward = -1;
        }
        r.deployed = player.deployed();
        r.capRaises = player.capRaises();
    }
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    r.cpuSeconds = CpuSeconds() - cpu0;
    return r;
}

int RunCareer(const SimOptions& o) {
    CampaignOptions c;
    c.seed = o.seed >= 0 ? uint64_t(o.seed) : 1;
    c.maxBattles = o.battles;
    c.untilStage = o.untilStage;
    c.contentDir = o.contentDir;
    c.makeBackend = pk::app::MakeCareerBackend;
    CampaignSummary summary = RunCampaign(c, [](const nlohmann::ordered_json& line) {
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    });
    std::printf("%s\n", summary.ToJson().dump().c_str());
    if (!summary.ok) std::fprintf(stderr, "pixelkeep-sim: %s\n", summary.error.c_str());
    return summary.ok ? 0 : 1;
}

// A campaign is handed on first, so the stage, formation, policy and stress options have no effect
// on it.
int Run(const SimOptions& o) {
    if (o.campaign) return RunCareer(o);
    // Refuse bad input before any battle, with a message that says what is wrong.
    std::string error;
    TitleData title;
    std::string dir = o.contentDir.empty() ? pk::backend::FindContentDir() : o.contentDir;
    if (!ReadTitleDataFile(dir + "/title-data.json", title, error)) {
        std::fprintf(stderr, "pixelkeep-sim: %s\n", error.c_str());
        return 2;
    }
    // rows is filled only to learn whether the text parses; the battles receive the text itself
    // through their launch options.
    std::vector<FormationRow> rows;
    if (!o.formation.empty() && !ParseFormation(o.formation, 12, rows, error)) {
        std::fprintf(stderr, "pixelkeep-sim: %s\n", error.c_str());
        return 2;
    }
    // Ten stages in the title data make 0 to 9 valid.
    if (o.stage < 0 || o.stage >= int(title.stageInfo.size())) {
        std::fprintf(stderr, "pixelkeep-sim: stage %d is not in the title data (0..%zu)\n", o.stage,
                     title.stageInfo.size() - 1);
        return 2;
    }

    // The art and sounds are made once per process, before the first battle's clock starts.
    Art();

    // Seed 0 is a valid choice, hence the test for >= 0. Without --seed, --seeds 3 plays seeds 1,
    // 2 and 3.
    std::vector<uint64_t> seeds;
    if (o.seed >= 0)
        seeds.push_back(uint64_t(o.seed));
    else
        for (int s = 1; s <= o.seeds; ++s)
            seeds.push_back(uint64_t(s));

    int clears = 0;
    double survival = 0, wall = 0, cpu = 0, peak = 0;
    // Every battle reads the same tables as the check above.
    SimOptions battle = o;
    battle.contentDir = dir;
    for (uint64_t seed : seeds) {
        BattleReport r = RunBattle(battle, seed);
        clears += r.clear;
        survival += r.clock;
        wall += r.wallSeconds;
        cpu += r.cpuSeconds;
        peak += r.peakUnits;
        // The ordered JSON type keeps the keys as written here. The outcome tests run in order, so
        // a cleared stress run says "clear", and one that ended early says "stopped". speedup is
        // game time over wall time: 3600 frames of 1/60 second in 2 seconds give 30.
        nlohmann::ordered_json line = {
            {"seed", seed},
            {"stage", o.stage},
            {"outcome", !r.started ? "not started"
                        : r.clear  ? "clear"
                        : o.stress ? "stopped"
                                   : "fail"},
            {"clock", r.clock},
            {"kills", r.kills},
            {"waves", r.waves},
            {"goldReward", r.goldReward},
            {"peakUnitsAlive", r.peakUnits},
            {"frames", r.frames},
            {"deployed", r.deployed},
            {"capRaises", r.capRaises},
            {"wallSeconds", r.wallSeconds},
            {"cpuSeconds", r.cpuSeconds},
            {"speedup", r.wallSeconds > 0 ? double(r.frames) * o.frameTime / r.wallSeconds : 0.0},
        };
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    }
    // A double, so that the rate is not cut to a whole number: 3 clears in 20 battles give 0.15.
    // It is at least 1, as there is either a single seed or a --seeds value that main keeps at 1
    // or more.
    double n = double(seeds.size());
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"stage", o.stage},
        {"battles", seeds.size()},
        {"clearRate", clears / n},
        {"meanSurvival", survival / n},
        {"meanPeakUnitsAlive", peak / n},
        {"meanWallSeconds", wall / n},
        {"meanCpuSeconds", cpu / n},
    };
    std::printf("%s\n", summary.dump().c_str());
    return 0;
}

}  // namespace
}  // namespace pk::game

int main(int argc, char** argv) {
    pk::game::SimOptions o;
    CLI::App app{"pixelkeep-sim: battles run headless, faster than real time"};
    app.add_option("--stage", o.stage, "stage index (0 for the first stage)");
    app.add_option("--formation", o.formation,
                   "unit:tier:level,... (default: the new player's units 1, 3, 4 and 6)");
    // The option is kept in a variable so that --seed can exclude it; giving both is a parse
    // error.
    auto* seeds = app.add_option("--seeds", o.seeds, "battles with the seeds 1..K")
                      ->check(CLI::Range(1, 100000));
    app.add_option("--seed", o.seed, "one battle with this seed")
        ->check(CLI::NonNegativeNumber)
        ->excludes(seeds);
    app.add_option("--policy", o.policy, "deployment: default or none")
        ->check(CLI::IsMember({"default", "none"}));
    // The lower bound matters: RunBattle divides by the frame time to get its frame limit.
    app.add_option("--frame-time", o.frameTime, "seconds per frame (default 1/60)")
        ->check(CLI::Range(0.001f, 0.1f));
    app.add_flag("--stress", o.stress,
                 "keep both sides at --stress-units units for --stress-seconds of battle");
    app.add_option("--stress-units", o.stressUnits, "units per side in a stress battle")
        ->check(CLI::Range(1, 5000));
    app.add_option("--stress-seconds", o.stressSeconds, "battle seconds of a stress run")
        ->check(CLI::Range(1.0f, 600.0f));
    app.add_option("--content", o.contentDir, "folder holding title-data.json");
    app.add_flag("--verbose", o.verbose, "show the game's log on standard error");
    app.add_flag("--campaign", o.campaign,
                 "a new player's career: battles, payouts and spending until the last stage is "
                 "first cleared (--seed picks the career)");
    app.add_option("--battles", o.battles, "campaign: at most this many battles")
        ->check(CLI::Range(1, 10000));
    app.add_option("--until-stage", o.untilStage, "campaign: stop once this stage is first cleared")
        ->check(CLI::NonNegativeNumber);
    // On a parse error or a help request this macro returns from main with the parser's exit code,
    // so nothing below runs.
    CLI11_PARSE(app, argc, argv);
    pk::log::SetStderr(o.verbose);
    return pk::game::Run(o);
}
