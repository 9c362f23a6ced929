#include "tests/playable/battle_outcome.h"

#include <memory>

#include <gtest/gtest.h>

#include "apps/shared/game_backend.h"
#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/ui/canvas.h"
#include "game/autoplay/deploy_policy.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/light_control.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "tests/support/launch_wait.h"

namespace pk::game::testing {

std::ostream& operator<<(std::ostream& out, const BattleOutcome& o) {
    return out << (o.started ? o.clear ? "clear" : "fail" : "not started") << " at " << o.clock
               << " s, " << o.kills << " kills, " << o.gold << " gold, reward " << o.goldReward
               << ", " << o.deployed << " deployed, " << o.frames << " frames";
}

int StageCount() {
    Engine engine;
    LaunchOptions launch;
    launch.scene = "InGame";
    launch.backend = app::GameBackend("");
    auto up = RegisterGameScenes(engine, launch);
    engine.scenes.LoadScene("InGame");
    EXPECT_TRUE(pk::test::StepUntilLaunched(engine, *up)) << up->error;
    return DataController::Instance ? int(DataController::Instance->StageInfo.size()) : 0;
}

BattleOutcome PlayBattle(int stage, uint64_t seed, BattleRun run, float seconds, int drawEvery) {
    constexpr float kFrame = 1.0f / 60;
    std::unique_ptr<App> app;
    if (run == BattleRun::Drawn || run == BattleRun::Windowed) {
        AppOptions options;
        options.headless = run == BattleRun::Drawn;
        options.width = 540;
        options.height = 960;
        options.fixedFrameSeconds = kFrame;
        app = std::make_unique<App>(options);
        std::string error;
        EXPECT_TRUE(app->Open(&error)) << error;
    }
    BattleOutcome o;
    Engine engine(EngineConfig{seed, ""});
    engine.drawn = app != nullptr;
    LaunchOptions launch;
    launch.scene = "InGame";
    launch.stage = stage;
    launch.backend = app::GameBackend("");
    auto up = RegisterGameScenes(engine, launch);
    engine.scenes.LoadScene("InGame");
    EXPECT_TRUE(pk::test::StepUntilLaunched(engine, *up)) << up->error;
    if (!app)
        for (Canvas* canvas : engine.FindObjectsOfType<Canvas>())
            canvas->SetEnabled(false);
    if (run == BattleRun::NoFlicker)
        for (LightControl* light : engine.FindObjectsOfType<LightControl>())
            engine.Destroy(light);

    DeployPolicy player(Policy::Default, seed, 40);
    int frames = int(seconds / kFrame) + 10;
    InGameController* battle = nullptr;
    for (int frame = 0; frame < frames; ++frame) {
        if (app && frame % drawEvery == 0)
            app->Frame(engine, kFrame);
        else
            engine.Step(kFrame);
        ++o.frames;
        battle = InGameController::Instance.get();
        if (!battle) break;
        if (battle->gameState) o.started = true;
        if (!battle->gameState || battle->time >= seconds) break;
        player.Act(engine);
    }
    if (battle) {
        o.clock = battle->time;
        o.kills = battle->killedEnemiesCount;
        o.gold = battle->ingameGold;
        o.clear = o.started && battle->Cleared();
        if (GameOverPanel* panel = battle->gameOver.get()) o.goldReward = panel->gold;
    }
    o.deployed = player.deployed();
    return o;
}

}  // namespace pk::game::testing
