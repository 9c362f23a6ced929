// The time from the login screen's start control to the lobby, in the real game paced at
// 60 frames a second: the login, the loading screen's fade-in, the four reads of the player's
// data, the run-up to 100 %, the lobby's activation and the fade-out. The account is a returning
// player's with a display name, made beforehand through the backend.
//
//   bench_start_to_lobby [--runs 5] [--server http://127.0.0.1:8470]
// Without --server the embedded backend works over a SQLite file in a temporary data folder.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "apps/shared/game_backend.h"
#include "backend/client/client.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "engine/ui/button.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"
#include "game/scenes/login_scene.h"
#include "game/shell/scene_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs paced frames until done() or the limit; false at the limit.
bool FramesUntil(pk::App& app, pk::Engine& engine, const std::function<bool()>& done,
                 double limitSeconds = 30) {
    Clock::time_point start = Clock::now(), last = start;
    while (!done()) {
        Clock::time_point now = Clock::now();
        if (Seconds(now - start) > limitSeconds) return false;
        app.Frame(engine, float(std::max(1.0 / 240, Seconds(now - last))));
        last = now;
        std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
    }
    return true;
}

struct Timing {
    double shown = 0;     // the lobby activated (under the fading screen)
    double revealed = 0;  // the loading screen gone
};

bool OneRun(pk::App& app, const std::string& server, const std::string& account, Timing& t) {
    pk::Engine engine(pk::EngineConfig{3, ""});
    pk::game::LaunchOptions launch;
    launch.server = server;
    launch.backend = pk::app::GameBackend(server);
    launch.account = account;
    pk::game::RegisterGameScenes(engine, launch);
    engine.scenes.LoadScene(pk::game::kLoginSceneName);
    auto* start = static_cast<pk::Button*>(nullptr);
    if (!FramesUntil(app, engine, [&] {
            pk::GameObject* o = engine.Find("Start Button");
            start = o ? o->GetComponent<pk::Button>() : nullptr;
            return start != nullptr;
        }))
        return false;
    FramesUntil(
        app, engine, [] { return false; }, 0.5);

    Clock::time_point pressed = Clock::now();
    start->Press();
    bool ok = FramesUntil(app, engine, [&] {
        bool lobby = engine.scenes.activeSceneName() == pk::game::kLobbySceneName;
        if (lobby && t.shown == 0) t.shown = Seconds(Clock::now() - pressed);
        return pk::game::SceneLoader::Settled(engine, pk::game::kLobbySceneName);
    });
    t.revealed = Seconds(Clock::now() - pressed);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Time from the start control to the lobby"};
    int runs = 5;
    std::string server;
    cli.add_option("--runs", runs, "logins timed")->check(CLI::PositiveNumber);
    cli.add_option("--server", server, "a pixelkeep-server instead of the embedded backend");
    CLI11_PARSE(cli, argc, argv);
    pk::log::SetStderr(false);

    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / fmt::format("pk-bench-start-{}", getpid());
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);

    pk::AppOptions options;
    options.headless = true;
    options.sound = false;
    pk::App app(options);
    std::string error;
    if (!app.Open(&error)) {
        fmt::print(stderr, "bench_start_to_lobby: {}\n", error);
        return 1;
    }
    std::string account = fmt::format("bench-start-{}", getpid());
    // The first run makes the account; a name is given to it so later runs go straight on.
    {
        pk::Engine engine(pk::EngineConfig{3, ""});
        auto client = pk::app::MakeGameBackend(engine.mainThread, server);
        bool done = false;
        pk::backend::CallOwner owner;
        pk::backend::LoginWithCustomIdRequest login;
        login.customId = account;
        client->LoginWithCustomId(
            owner, login,
            [&](const pk::backend::LoginAnswer&) {
                client->UpdateDisplayName(
                    owner, {fmt::format("벤치{}", getpid() % 100000)},
                    [&](const pk::backend::UpdateDisplayNameAnswer&) { done = true; },
                    [&](const pk::backend::Error& e) {
                        fmt::print(stderr, "name: {}\n", e.Report());
                        done = true;
                    });
            },
            [&](const pk::backend::Error& e) {
                fmt::print(stderr, "login: {}\n", e.Report());
                done = true;
            });
        while (!done) {
            engine.mainThread.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<Timing> timings;
    int status = 0;
    for (int i = 0; i < runs; ++i) {
        Timing t;
        if (!OneRun(app, server, account, t)) {
            fmt::print(stderr, "bench_start_to_lobby: run {} did not reach the lobby\n", i + 1);
            status = 1;
            break;
        }
        timings.push_back(t);
    }
    if (!timings.empty()) {
        auto median = [&](double Timing::*field) {
            std::vector<double> v;
            for (const Timing& t : timings)
                v.push_back(t.*field);
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        fmt::print(
            "start control to lobby on the {} backend, {} runs: lobby active after {:.3f} s, "
            "loading screen gone after {:.3f} s (medians)\n",
            server.empty() ? "embedded" : "server's", timings.size(), median(&Timing::shown),
            median(&Timing::revealed));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
