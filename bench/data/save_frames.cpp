// Frame times of the real lobby while the player's data is being saved: every frame that finds
// no save on its way raises both counters and sends both saves at once, so one is nearly always
// waiting for its answer. Whole frames (update and drawing, off-screen) are timed.
//
//   bench_save_frames [--frames 1200] [--server http://127.0.0.1:8470]
// Without --server the embedded backend works over a SQLite file in a temporary data folder.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "apps/shared/game_backend.h"
#include "bench/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"

int main(int argc, char** argv) {
    CLI::App cli{"Frame times of the lobby while saves are on their way"};
    int frames = 1200, width = 540, height = 960;
    std::string server;
    cli.add_option("--frames", frames, "frames timed")->check(CLI::PositiveNumber);
    cli.add_option("--server", server, "a pixelkeep-server instead of the embedded backend");
    cli.add_option("--width", width)->check(CLI::Range(64, 8192));
    cli.add_option("--height", height)->check(CLI::Range(64, 8192));
    CLI11_PARSE(cli, argc, argv);
    pk::log::SetStderr(false);

    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / fmt::format("pk-bench-save-{}", getpid());
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);

    pk::AppOptions options = pk::bench::HeadlessOptions(width, height);
    pk::App app(options);
    std::string error;
    if (!app.Open(&error)) {
        fmt::print(stderr, "bench_save_frames: {}\n", error);
        return 1;
    }
    int status = 0;
    {
        pk::Engine engine(pk::EngineConfig{3, ""});
        pk::game::LaunchOptions launch;
        launch.scene = pk::game::kLobbySceneName;
        launch.server = server;
        launch.backend = pk::app::GameBackend(server);
        auto up = pk::game::RegisterGameScenes(engine, launch);
        pk::game::DataController& data = *pk::game::DataController::Instance;
        engine.scenes.LoadScene(pk::game::kLobbySceneName);
        const float dt = options.fixedFrameSeconds;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!up->up(engine) && std::chrono::steady_clock::now() < until) {
            app.Frame(engine, dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (data.StageInfo.empty()) {
            fmt::print(stderr, "bench_save_frames: no balance tables from the backend\n");
            status = 1;
        } else {
            for (int i = 0; i < 30; ++i)
                app.Frame(engine, dt);

            std::vector<double> ms;
            ms.reserve(frames);
            int sent = 0, onItsWay = 0;
            for (int i = 0; i < frames; ++i) {
                if (!data.dataSaveOnItsWay() && !data.goldSaveOnItsWay()) {
                    data.gold += 1;
                    ++data.saveGoldCount, ++data.saveDataCount;
                    data.SaveData();
                    data.SaveGold();
                    ++sent;
                }
                onItsWay += data.dataSaveOnItsWay() || data.goldSaveOnItsWay();
                app.Frame(engine, dt);
                ms.push_back((app.lastStepSeconds() + app.lastDrawSeconds()) * 1000);
                // Leave the backend's threads the time a paced frame would.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (data.HasPendingSaves() && std::chrono::steady_clock::now() < end)
                app.Frame(engine, dt);
            fmt::print(
                "lobby at {}x{} on the {} backend: {} frames, a save on its way in {} of them, {} "
                "save pairs sent; frame median {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms\n",
                width, height, server.empty() ? "embedded" : "server's", frames, onItsWay, sent,
                pk::bench::Percentile(ms, 0.5), pk::bench::Percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()));
            if (data.HasPendingSaves()) {
                fmt::print(stderr, "bench_save_frames: saves still unconfirmed at the end\n");
                status = 1;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
