// pixelkeep: the game in a window, or headless for screenshots and frame-time runs.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "common/secure_random.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/persistent_storage.h"
#include "engine/render/app.h"

#include "apps/shared/game_backend.h"
#include "game/autoplay/deploy_policy.h"

#include "backend/service/content.h"

#include "game/content/gallery.h"
#include "game/data/data_controller.h"
#include "game/data/save_on_quit.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/screen_preview.h"

namespace {

// Used when --frames is not given but the run has to end by itself: headless, or with a screenshot
// to write.
constexpr int kDefaultHeadlessFrames = 60;

// The defaults agree with the default text of --size.
struct Size {
    int width = 540, height = 960;
};

// "WxH" with both sides between 64 and 8192 pixels.
bool ParseSize(const std::string& text, Size& out) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed. "540x960" gives 3, while "540x960p" also fills
    // extra, gives 4 and is refused; "540x" gives 2.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    // Written only after both checks, so a refused text leaves out as it was.
    out = {w, h};
    return true;
}

// Creates the parent folder if needed. An error in that step is not reported by itself: the write
// that follows fails and gives its own reason. A bare file name has an empty parent, which must
// not go to create_directories.
bool SaveFrame(pk::App& app, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string error;
    if (!app.SaveScreenshot(path, &error)) {
        pk::log::Error("cannot write the screenshot " + path + ": " + error);
        return false;
    }
    pk::log::Info("screenshot written: " + path);
    return true;
}

// Loads what the command line asks for; `up` tells when a scene opened straight away has its
// data. False when there is nothing to show.
bool OpenFirstScene(pk::Engine& engine, bool gallery, const pk::game::LaunchOptions& launch,
                    std::shared_ptr<const pk::game::LaunchProgress>& up) {
    auto none = std::make_shared<pk::game::LaunchProgress>();
    none->built = true;
    up = none;
    if (gallery) {
        pk::game::RegisterGalleryScene(engine);
        return engine.scenes.LoadScene(pk::game::kGallerySceneName);
    }
    up = pk::game::RegisterGameScenes(engine, launch);
    std::string first = launch.scene;
    if (first.empty())
        for (const char* name : {"Login", "Lobby", "InGame"})
            if (engine.scenes.IsRegistered(name)) {
                first = name;
                break;
            }
    if (first.empty() || !engine.scenes.LoadScene(first)) {
        pk::log::Error("no scene named \"" + first + "\"");
        return false;
    }
    return true;
}

// Takes the samples by value because it sorts them. There must be at least one: with none,
// ms.size() - 1 would wrap around and the indexing would read outside the vector. The caller
// ensures it by timing only when benchFrames is above 0.
void PrintFrameTimes(std::vector<double> ms, const Size& size) {
    std::sort(ms.begin(), ms.end());
    // For an even count this is the upper of the two middle samples: index 2 of 4.
    double median = ms[ms.size() / 2];
    // Nearest-rank percentile, as a zero-based index. 200 samples give ceil(198) - 1 = 197; 60
    // samples give ceil(59.4) - 1 = 59, the slowest frame, so short runs report their maximum.
    size_t p99Index = std::min(ms.size() - 1, size_t(std::ceil(ms.size() * 0.99)) - 1);
    fmt::print("frames {} at {}x{}: median {:.3f} ms, p99 {:.3f} ms (update, physics and draw)\n",
               ms.size(), size.width, size.height, median, ms[p99Index]);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Pixel Keep"};
    bool headless = false, gallery = false;
    std::string sizeText = "540x960", screenshot, autoplay, show;
    pk::game::LaunchOptions launch;
    int frames = 0, benchFrames = 0;
    uint64_t seed = 1;
    cli.add_flag("--headless", headless, "no window and no sound: draw off-screen");
    cli.add_option("--size", sizeText, "window or surface size, WxH")->capture_default_str();
    cli.add_option("--screenshot", screenshot, "write the frame to this PNG file, then exit");
    cli.add_option("--frames", frames,
                   "run this many frames, then exit (the screenshot is the last one; headless: 60)")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--gallery", gallery, "show the art gallery");
    cli.add_option("--scene", launch.scene, "open this scene first");
    cli.add_option("--stage", launch.stage, "battle stage, counted from 0")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--formation", launch.formation, "formation: unit:tier:level,...");
    CLI::Option* seedOption =
        cli.add_option("--seed", seed, "random seed, to replay a run (else a fresh one each run)");
    cli.add_option("--server", launch.server,
                   "play on this pixelkeep-server (http://HOST:PORT) instead of the game's own "
                   "data in the data folder");
    cli.add_option("--platform", launch.platform,
                   "the platform the game believes it runs on (phone services are stand-ins)")
        ->check(CLI::IsMember({"desktop", "android", "ios"}))
        ->default_str("desktop");
    cli.add_option("--account", launch.account,
                   "the development account identifier of the desktop login (else "
                   "PIXELKEEP_ACCOUNT, else this installation's own)");
    cli.add_flag("--fps", launch.fps, "show the frame time and rate");
    cli.add_option("--show", show,
                   "open a screen over the scene: random-box:UNIT or test-purchase:PRODUCT");
    cli.add_option("--bench-frames", benchFrames, "headless: time this many frames and exit")
        ->check(CLI::PositiveNumber);
    cli.add_option("--autoplay", autoplay,
                   "the simulator's player plays the battle: default, or stress (a packed crowd)")
        ->check(CLI::IsMember({"default", "stress"}));
    int stressUnits = 40;
    cli.add_option("--stress-units", stressUnits, "with --autoplay stress: units on each side")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    Size size;
    if (!ParseSize(sizeText, size)) {
        fmt::print(stderr, "--size wants WxH with sides of 64 to 8192 pixels, not \"{}\"\n",
                   sizeText);
        return 2;
    }
    if (benchFrames > 0) headless = true;
    if (frames == 0 && (headless || !screenshot.empty())) frames = kDefaultHeadlessFrames;

#ifndef __EMSCRIPTEN__
    // In a browser the log goes to the console only: the data folder is copied into the
    // page's storage at every save, where an ever longer log would slow each one.
    pk::log::SetFile(pk::DataPath("pixelkeep.log"));
#endif
    // Each run draws its own boxes, waves and rewards; the seed in the log replays one.
    if (seedOption->count() == 0) seed = std::stoull(pk::SecureRandomHex(8), nullptr, 16);
    pk::log::Info(fmt::format("random seed {} (replay with --seed {})", seed, seed));

    // The game's own backend seeds its tables from the content; without them no lobby opens.
    if (launch.server.empty() && !gallery) {
        pk::backend::ContentSearch content = pk::backend::FindContent();
        if (content.folder.empty()) {
            pk::log::Error(content.Report());
            return 1;
        }
        pk::log::Info("content: " + content.folder);
    }

    pk::AppOptions options;
    options.headless = headless;
    options.width = size.width;
    options.height = size.height;
    pk::App app(options);
    std::string error;
    if (!app.Open(&error)) {
        fmt::print(stderr, "pixelkeep: {}\n", error);
        return 1;
    }

    pk::EngineConfig config;
    config.seed = seed;
    config.prefsPath = pk::DataPath("prefs.json");
    pk::Engine engine(config);
#ifdef __EMSCRIPTEN__
    // The formation lives only in the preferences: kept at once, or a tab killed on a server's
    // game comes back with none.
    static std::unique_ptr<pk::platform::PersistentStorage> prefsStorage =
        pk::platform::MakeDataFolderStorage();
    engine.prefs.KeepWith([] { prefsStorage->Flush({}); });
    // A page cannot close: quitting saves what is pending over the page's own frames (below),
    // keeps the data folder, then starts the game again from its login screen.
    bool quitAsked = false;
    launch.quit = [&quitAsked] { quitAsked = true; };
#else
    launch.quit = [&app] { app.Quit(); };
#endif
    std::shared_ptr<const pk::game::LaunchProgress> up;
    launch.backend = pk::app::GameBackend(launch.server);
    if (!OpenFirstScene(engine, gallery, launch, up)) return 1;
    // A battle or lobby opened straight away waits for its tables over frames of their own,
    // so the frames counted below (screenshots, timings) start with the scene itself. They
    // take no engine time: a seeded battle starts at the same point of the clock and of the
    // physics steps however long the backend takes, and plays the same.
    // In a browser the page's own frames wait instead: a loop here would hold the page, and
    // with it the storage copies that the backend's answers wait for.
#ifndef __EMSCRIPTEN__
    while (!up->up(engine) && app.Frame(engine, 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
    if (!show.empty() && !pk::game::ShowScreenPreview(engine, show, error)) {
        fmt::print(stderr, "pixelkeep: {}\n", error);
        return 2;
    }

    if (benchFrames > 0) {
        std::vector<double> ms;
        ms.reserve(benchFrames);
        for (int i = 0; i < benchFrames; ++i) {
            app.Frame(engine, options.fixedFrameSeconds);
            ms.push_back((app.lastStepSeconds() + app.lastDrawSeconds()) * 1000);
        }
        PrintFrameTimes(std::move(ms), size);
        return screenshot.empty() || SaveFrame(app, screenshot) ? 0 : 1;
    }

    std::unique_ptr<pk::game::DeployPolicy> player;
    if (!autoplay.empty())
        player = std::make_unique<pk::game::DeployPolicy>(
            autoplay == "stress" ? pk::game::Policy::Stress : pk::game::Policy::Default, seed,
            stressUnits);
    bool saved = true;
    int ran = 0;  // the app counts the waiting frames too
    app.Run(engine, frames, [&](int) {
        int frame = ++ran;
        if (player && up->up(engine)) player->Act(engine);
        if (!screenshot.empty() && frame == frames) saved = SaveFrame(app, screenshot);
#ifdef __EMSCRIPTEN__
        static std::unique_ptr<pk::game::QuitSave> quitting;
        static std::unique_ptr<pk::platform::PersistentStorage> storage;
        if (!quitAsked || storage) return;
        pk::game::DataController* data = pk::game::DataController::Instance.get();
        if (data && !quitting) quitting = std::make_unique<pk::game::QuitSave>(*data);
        if (quitting && !quitting->Step()) return;
        storage = pk::platform::MakeDataFolderStorage();
        storage->Flush([](bool) { emscripten_run_script("location.reload()"); });
#endif
    });
    // The window is closed, but changes not yet on the backend are written first.
    if (pk::game::DataController* data = pk::game::DataController::Instance.get()) {
        pk::game::QuitSave quit(*data);
        while (!quit.Step()) {
            app.Frame(engine, options.fixedFrameSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    return saved ? 0 : 1;
}
