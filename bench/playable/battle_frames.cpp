// Frame times of the real battle scene with a crowd on the field: the battle scene is built as
// the game builds it, friendly units are deployed through the card panel's deployment call and
// enemies arrive through the wave spawner, then whole frames (update, physics and drawing at
// the chosen size, off-screen) are timed.
//
//   bench_playable_frames [--friendly 150] [--enemies 152] [--frames 600] [--width 540]
//                         [--height 960] [--speed 3] [--keep-crowd] [--screenshot crowd.png]
//
// --speed fast-forwards the battle as its speed button does: 2 or 3 engine frames of battle
// per drawn frame.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "apps/shared/game_backend.h"
#include "bench/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/stat.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frame times of a crowded battle"};
    int friendly = 150, enemies = 152, frames = 600, warmup = 30;
    int width = 540, height = 960, speed = 1;
    bool keepCrowd = false;
    std::string screenshot;
    cli.add_option("--friendly", friendly, "units deployed on the field")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--enemies", enemies, "enemies sent by the wave spawner (groups of four)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--frames", frames, "frames timed")->check(CLI::PositiveNumber);
    cli.add_option("--warmup", warmup, "frames run before timing")->check(CLI::NonNegativeNumber);
    cli.add_option("--width", width)->check(CLI::Range(64, 8192));
    cli.add_option("--height", height)->check(CLI::Range(64, 8192));
    cli.add_option("--screenshot", screenshot, "write the last frame to this PNG file");
    cli.add_option("--speed", speed, "battle speed: 1, 2 or 3")->check(CLI::Range(1, 3));
    cli.add_flag("--keep-crowd", keepCrowd, "replace fallen units between timed frames");
    CLI11_PARSE(cli, argc, argv);
    pk::log::SetStderr(false);

    pk::AppOptions options = pk::bench::HeadlessOptions(width, height);
    pk::App app(options);
    std::string error;
    if (!app.Open(&error)) {
        fmt::print(stderr, "bench: {}\n", error);
        return 1;
    }
    pk::Engine engine(pk::EngineConfig{5, ""});
    pk::game::LaunchOptions launch;
    launch.scene = "InGame";
    launch.backend = pk::app::GameBackend("");
    pk::game::RegisterGameScenes(engine, launch);
    if (!engine.scenes.LoadScene("InGame")) {
        fmt::print(stderr, "bench: the battle scene cannot be built\n");
        return 1;
    }
    // The battle starts once the backend has answered with the balance tables.
    auto until = Clock::now() + std::chrono::seconds(20);
    do {
        app.Frame(engine, options.fixedFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (Clock::now() < until && !(pk::game::InGameController::Instance &&
                                       pk::game::InGameController::Instance->gameState));

    auto* game = pk::game::InGameController::Instance.get();
    auto* panel = engine.FindObjectOfType<pk::game::HeroPanelUI>();
    auto* spawner = engine.FindObjectOfType<pk::game::EnemyController>();
    auto* data = pk::game::DataController::Instance.get();
    if (!game || !panel || !spawner || !data || !game->gameState) {
        fmt::print(stderr, "bench: the battle did not start\n");
        return 1;
    }
    // The keep holds for the whole run, so the crowd keeps fighting.
    if (auto* base = game->player->GetComponent<pk::game::Stat>())
        base->hp = base->currentHP = 1e9f;
    game->maxUnitCount = friendly;
    game->SetGameSpeed(speed);

    // Deployed units on a spiral around the keep, of the formation's kinds in turn; with
    // --keep-crowd, the fallen are replaced between frames, so the count holds at any speed.
    std::vector<int> kinds;
    for (const auto& row : data->selectedUnit)
        if (row[0] != 0) kinds.push_back(row[0]);
    int placed = 0;
    auto fillCrowd = [&] {
        while (int(game->friendlyList.size()) - 1 < friendly && !kinds.empty()) {
            int i = placed++ % std::max(friendly, 1);
            float angle = i * 2.4f, radius = 3 + 9 * std::sqrt(float(i) / std::max(friendly, 1));
            panel->CreateHero({radius * std::cos(angle), radius * std::sin(angle)},
                              kinds[placed % kinds.size()]);
        }
        while (int(game->enemyList.size()) < enemies)
            spawner->CreateEnemy();
    };
    fillCrowd();
    for (int i = 0; i < warmup; ++i)
        app.Frame(engine, options.fixedFrameSeconds);

    std::vector<double> whole, stepDraw;
    whole.reserve(frames);
    size_t fewest = SIZE_MAX, most = 0;
    for (int i = 0; i < frames; ++i) {
        if (keepCrowd) fillCrowd();
        auto t0 = Clock::now();
        app.Frame(engine, options.fixedFrameSeconds);
        whole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        stepDraw.push_back((app.lastStepSeconds() + app.lastDrawSeconds()) * 1000);
        size_t units = game->friendlyList.size() - 1 + game->enemyList.size();
        fewest = std::min(fewest, units);
        most = std::max(most, units);
    }
    fmt::print(
        "battle frames {} at {}x{} and {}× speed, {}..{} units on the field: median {:.3f} ms, p99 "
        "{:.3f} ms (whole frame); update+physics+draw median {:.3f} ms, p99 {:.3f} ms\n",
        frames, width, height, speed, fewest, most, pk::bench::Percentile(whole, 0.5),
        pk::bench::Percentile(whole, 0.99), pk::bench::Percentile(stepDraw, 0.5),
        pk::bench::Percentile(stepDraw, 0.99));
    if (!screenshot.empty() && !app.SaveScreenshot(screenshot, &error)) {
        fmt::print(stderr, "bench: {}\n", error);
        return 1;
    }
    return 0;
}
