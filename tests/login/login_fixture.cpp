#include "tests/login/login_fixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <thread>

#include "apps/shared/game_backend.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/shell/floating_text.h"

namespace pk::game::testing {

LoginRun::LoginRun(const TempFolder& data, platform::Platform platform,
                   platform::StandInAppUpdate::Script update, std::string signInKey)
    : services_(std::make_shared<LoginServices>()) {
    previous_ =
        log::SetCapture([this](log::Level, std::string_view line) { lines.emplace_back(line); });
    services_->platform = platform;
    services_->developmentAccount.filePath = data.Path(DevelopmentAccount::kFileName);
    if (platform == platform::Platform::Android) {
        auto signIn = std::make_shared<platform::StandInGamesSignIn>(signInKey, "phone-player");
        signIn_ = signIn.get();
        services_->gamesSignIn = signIn;
        services_->deviceId = "phone-device";
        services_->makeAppUpdateService = [this, update] {
            auto service = std::make_unique<platform::StandInAppUpdate>(
                update, [this](std::function<void()> answer) {
                    engine_->mainThread.Post(std::move(answer));
                });
            update_ = service.get();
            return service;
        };
    }

    EngineConfig config;
    config.prefsPath = data.Path("prefs.json");
    engine_ = std::make_unique<Engine>(config);
    engine_->scenes.Register(kLoginSceneName, [this](Engine& e) {
        parts_ = BuildLoginScene(e, LaunchOptions{.backend = app::GameBackend("")}, services_);
    });
    engine_->scenes.Register("Lobby", [](Engine& e) {
        GameObject* canvas = CreateCanvas(e, "Canvas");
        CreateUIObject(e, FloatingText::kParentName, canvas);
    });
    engine_->scenes.SubscribeSceneLoaded([this](const std::string& name) {
        if (name == "Lobby") lobbyLoaded_ = true;
    });
}

LoginRun::~LoginRun() {
    // The engine goes first, while its callbacks can still use this object and its last log lines
    // still have somewhere to go.
    engine_.reset();
    log::SetCapture(previous_);
}

void LoginRun::Open() {
    ASSERT_TRUE(engine_->scenes.LoadScene(kLoginSceneName));
    Frames(2);
}

void LoginRun::Frames(int count) {
    for (int i = 0; i < count; ++i)
        engine_->Step(1.0f / 60);
}

bool LoginRun::FramesUntil(const std::function<bool()>& done) {
    // The limit is wall-clock time, not a frame count, because worker threads do not follow the
    // engine's clock. A condition that already holds costs no frame.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoginRun::PressStart() {
    parts_.startButton->Press();
    Settle();
}

// Backend answers come from worker threads: give them time, a frame at a time.
void LoginRun::Settle(int frames) {
    // The default 30 frames advance the game by half a second but sleep for at least 90 ms of real
    // time.
    for (int i = 0; i < frames; ++i) {
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

bool LoginRun::Logged(const std::string& line) const {
    return CountLogged(line) > 0;
}

int LoginRun::CountLogged(const std::string& line) const {
    int n = 0;
    // Compares whole lines, so a line that merely contains the text is not counted.
    for (const std::string& l : lines)
        n += l == line ? 1 : 0;
    return n;
}

bool LoginRun::PanelShown() const {
    return parts_.displayNamePanel && parts_.displayNamePanel->activeSelf();
}

bool LoginRun::LobbyEntered() const {
    return lobbyLoaded_ || Logged("Scene Load Begin");
}

int AccountCount(const TempFolder& data) {
    sqlite3* db = nullptr;
    // Stays -1 if the file or its table cannot be read, which keeps that apart from a backend with
    // 0 accounts.
    int count = -1;
    std::string path = data.Path("backend.sqlite");
    // Read-only, so counting never creates the file. The engine may still have it open, hence the
    // wait of up to two seconds on a lock.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM accounts", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

void LoginTest::SetUp() {
    log::SetStderr(false);
    setenv("PIXELKEEP_DATA_DIR", data.path().c_str(), 1);
    setenv("PIXELKEEP_GAMES_KEY", kGamesKey, 1);
    // An account set in the surrounding environment must not reach the tests.
    unsetenv("PIXELKEEP_ACCOUNT");
}

void LoginTest::TearDown() {
    unsetenv("PIXELKEEP_DATA_DIR");
    unsetenv("PIXELKEEP_GAMES_KEY");
    log::SetStderr(true);
}

}  // namespace pk::game::testing
