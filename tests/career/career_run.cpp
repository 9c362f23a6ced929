#include "tests/career/career_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/shared/game_backend.h"
#include "backend/store/postgres_connection.h"
#include "common/secure_random.h"

namespace pk::game {

PostgresSchema::PostgresSchema() {
    const char* base = std::getenv("PIXELKEEP_TEST_PG");
    if (!base) return;
    base_ = base;
    schema_ = "career_" + SecureRandomHex(6);
    backend::OpenPostgres(base_)->Exec("CREATE SCHEMA " + schema_);
    url_ = base_ + (base_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
           schema_;
}

PostgresSchema::~PostgresSchema() {
    if (schema_.empty()) return;
    try {
        backend::OpenPostgres(base_)->Exec("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (const std::exception&) {
    }
}

namespace {

AppOptions HeadlessOptions() {
    AppOptions o;
    o.headless = true;
    o.sound = false;
    o.width = 540;
    o.height = 960;
    return o;
}

}  // namespace

GameRun::GameRun(const std::string& prefsPath, const std::string& server, uint64_t seed)
    : app_(HeadlessOptions()) {
    std::string error;
    opened_ = app_.Open(&error);
    EXPECT_TRUE(opened_) << error;
    EngineConfig config;
    config.seed = seed;
    config.prefsPath = prefsPath;
    engine_ = std::make_unique<Engine>(config);
    LaunchOptions launch;
    launch.server = server;
    launch.backend = app::GameBackend(server);
    RegisterGameScenes(*engine_, launch);
    loaded_ = engine_->scenes.LoadScene(kLoginSceneName);
    Frames(2);
}

GameRun::~GameRun() {
    if (DataController* data = DataController::Instance.get()) {
        data->SaveNow();
        FramesUntil([data] { return !data->HasPendingSaves(); }, 20, false);
    }
}

void GameRun::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        if (eachFrame) eachFrame();
        app_.Frame(*engine_, kFrame);
    }
}

void GameRun::FastFrames(int count) {
    for (int i = 0; i < count; ++i) {
        if (eachFrame) eachFrame();
        engine_->Step(kFrame);
    }
}

bool GameRun::FramesUntil(const std::function<bool()>& done, double wallSeconds, bool draw) {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(wallSeconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (draw)
            Frames(1);
        else
            FastFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(draw ? 1000 : 200));
    }
    return true;
}

void GameRun::Tap(GameObject* o, const std::string& what) {
    ASSERT_NE(o, nullptr) << what;
    ASSERT_TRUE(o->activeInHierarchy()) << what << " is hidden";
    Vec2 at = Middle(o);
    engine_->input.PressFinger(1, at);
    Frames(1);
    engine_->input.ReleaseFinger(1);
    Frames(2);
}

void GameRun::Drag(Vec2 from, Vec2 to, int moves) {
    engine_->input.PressFinger(1, from);
    Frames(1);
    for (int i = 1; i <= moves; ++i) {
        engine_->input.MoveFinger(1, from + (to - from) * (float(i) / moves));
        Frames(1);
    }
    engine_->input.ReleaseFinger(1);
    Frames(2);
}

GameObject* GameRun::Find(const std::string& path) const {
    GameObject* o = engine_->Find("Canvas");
    std::stringstream parts(path);
    std::string name;
    while (o && std::getline(parts, name, '/'))
        o = o->FindChild(name);
    return o;
}

}  // namespace pk::game
