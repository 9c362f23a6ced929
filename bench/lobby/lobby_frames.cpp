// Frame times of the real lobby scene, built as the game builds it, with every unit kind owned
// (twelve cells in the unit page): a tab is chosen every `--switch` frames, so the paged view
// is easing toward a page nearly all the time. Whole frames (update and drawing at the chosen
// size, off-screen) are timed.
//
//   bench_lobby_frames [--frames 600] [--switch 20] [--width 540] [--height 960]
//   bench_lobby_frames --screens DIR [--width W --height H]   writes the lobby's screens
#include <fmt/format.h>
#include <CLI/CLI.hpp>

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
#include "game/content/unit_kinds.h"
#include "game/data/data_controller.h"
#include "game/data/random_box.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/lobby/nested_scroll_manager.h"
#include "game/lobby/unit_menu.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"

namespace {

// Every kind owned, some levelled, one at full level, with spare copies.
void OwnEveryUnit(pk::game::DataController& data) {
    for (int n = 1; n <= pk::game::kUnitKindCount; ++n)
        data.HeroDictionary[std::to_string(n)] = {n % 3, n == 5 ? 10 : 1 + n % 9, n % 4};
    data.gold = 123450;
    data.crystal = 1500;
    data.userName = "용감한기사";
    data.StageProgress = {"3", "240"};
}

bool Save(pk::App& app, const std::filesystem::path& file) {
    std::string error;
    if (app.SaveScreenshot(file.string(), &error)) {
        fmt::print("{}\n", file.string());
        return true;
    }
    fmt::print(stderr, "cannot write {}: {}\n", file.string(), error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frame times of the lobby while its pages ease"};
    int frames = 600, warmup = 30, switchEvery = 20, width = 540, height = 960;
    std::string screens;
    cli.add_option("--frames", frames, "frames timed")->check(CLI::PositiveNumber);
    cli.add_option("--warmup", warmup, "frames run before timing")->check(CLI::NonNegativeNumber);
    cli.add_option("--switch", switchEvery, "frames between two tab choices")
        ->check(CLI::PositiveNumber);
    cli.add_option("--width", width)->check(CLI::Range(64, 8192));
    cli.add_option("--height", height)->check(CLI::Range(64, 8192));
    cli.add_option("--screens", screens, "write the lobby's pages and panels to this folder");
    CLI11_PARSE(cli, argc, argv);
    pk::log::SetStderr(false);

    pk::AppOptions options = pk::bench::HeadlessOptions(width, height);
    pk::App app(options);
    std::string error;
    if (!app.Open(&error)) {
        fmt::print(stderr, "bench_lobby_frames: {}\n", error);
        return 1;
    }
    pk::Engine engine(pk::EngineConfig{3, ""});
    pk::game::LaunchOptions launch;
    launch.scene = pk::game::kLobbySceneName;
    launch.backend = pk::app::GameBackend("");
    auto up = pk::game::RegisterGameScenes(engine, launch);
    OwnEveryUnit(*pk::game::DataController::Instance);
    engine.scenes.LoadScene(pk::game::kLobbySceneName);
    const float dt = options.fixedFrameSeconds;
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i)
            app.Frame(engine, dt);
    };
    // The lobby comes up once the backend has answered with the balance tables.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!up->up(engine) && std::chrono::steady_clock::now() < until) {
        run(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run(3);
    auto* pages = engine.FindObjectOfType<pk::game::NestedScrollManager>();
    if (!pages) {
        fmt::print(stderr, "bench_lobby_frames: the lobby has no paged view\n");
        return 1;
    }

    if (!screens.empty()) {
        namespace fs = std::filesystem;
        fs::create_directories(screens);
        std::string size = fmt::format("{}x{}", width, height);
        auto shot = [&](const std::string& name) {
            run(40);
            return Save(app, fs::path(screens) / fmt::format("lobby_{}_{}.png", name, size));
        };
        bool ok = true;
        const char* names[] = {"shop", "stage", "units"};
        for (int page = 0; page < 3; ++page) {
            pages->TabClick(page);
            ok &= shot(names[page]);
        }
        auto* menu = engine.FindObjectOfType<pk::game::UnitMenu>(true);
        menu->OpenUnitMenu(5);
        ok &= shot("unit_detail");
        menu->OpenUnitMenu(2);
        ok &= shot("unit_detail_levelup");
        menu->UnitSelection();
        ok &= shot("unit_selection");
        menu->EndSelection();
        pages->TabClick(0);
        auto* ui = engine.FindObjectOfType<pk::game::LobbyUIManager>(true);
        ui->OnPurchasePanel(1);
        ok &= shot("gold_panel");
        ui->purchasePanel->SetActive(false);
        for (const char* panel : {"Setting Panel", "Stage List Panel", "Quit Question"}) {
            pk::GameObject* o = engine.Find("Canvas")->FindChild("Panels")->FindChild(panel);
            o->SetActive(true);
            std::string file = panel;
            std::replace(file.begin(), file.end(), ' ', '_');
            std::transform(file.begin(), file.end(), file.begin(), ::tolower);
            ok &= shot(file);
            o->SetActive(false);
        }
        // Last, as it hides the lobby: the reveal of a box, drawn without the payment.
        if (auto* data = pk::game::DataController::Instance.get(); data && data->randomBox) {
            data->randomBox->openRandomBox();
            run(60);
            ok &= shot("random_box");
        }
        return ok ? 0 : 1;
    }

    run(warmup);
    // Every frame, and the frames in which the bar moved.
    std::vector<double> all, easing;
    all.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        if (i % switchEvery == 0) pages->TabClick((pages->targetIndex + 1) % 3);
        float before = pages->scrollbar->value();
        app.Frame(engine, dt);
        double ms = (app.lastStepSeconds() + app.lastDrawSeconds()) * 1000;
        all.push_back(ms);
        if (std::fabs(pages->scrollbar->value() - before) > 1e-4f) easing.push_back(ms);
    }
    fmt::print("lobby at {}x{} with {} owned units, update and draw:\n", width, height,
               pk::game::kUnitKindCount);
    fmt::print("  all {} frames: median {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms\n", all.size(),
               pk::bench::Percentile(all, 0.5), pk::bench::Percentile(all, 0.99),
               pk::bench::Percentile(all, 1.0));
    if (!easing.empty())
        fmt::print("  {} frames while a page eases: median {:.3f} ms, p99 {:.3f} ms\n",
                   easing.size(), pk::bench::Percentile(easing, 0.5),
                   pk::bench::Percentile(easing, 0.99));
    return 0;
}
