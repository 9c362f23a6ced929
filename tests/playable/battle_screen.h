#pragma once
// The real battle scene on a headless screen (540×960 unless asked), for tests that play it with
// injected touches: frames drawn as the window would draw them (so every canvas knows the screen),
// fast frames for the long stretches, finger presses, drags and screenshots into a folder the test
// prints.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "apps/shared/game_backend.h"
#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/scene/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/drag_ui.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/scenes/game_scenes.h"
#include "tests/playable/play_fixture.h"
#include "tests/support/launch_wait.h"

namespace pk::game::testing {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

class Battle {
  public:
    explicit Battle(int stage = 0, uint64_t seed = 11, int width = PlayField::kWidth,
                    int height = PlayField::kHeight)
        : app_(Options(width, height)), engine_(EngineConfig{seed, ""}) {
        // Screenshots go to a throwaway folder, or to PIXELKEEP_TEST_SHOTS to be looked at.
        const char* keep = std::getenv("PIXELKEEP_TEST_SHOTS");
        dataDir_ = fs::temp_directory_path() / ("pixelkeep-e2e-" + std::to_string(::getpid()));
        shots_ = keep && *keep ? fs::path(keep) : dataDir_ / "screenshots";
        fs::create_directories(shots_);
        // A backend file of its own, so tests running at once never share the launch account.
        setenv("PIXELKEEP_DATA_DIR", (dataDir_ / "data").c_str(), 1);
        std::string error;
        opened_ = app_.Open(&error);
        EXPECT_TRUE(opened_) << error;
        LaunchOptions launch;
        launch.scene = "InGame";
        launch.stage = stage;
        launch.backend = app::GameBackend("");
        auto up = RegisterGameScenes(engine_, launch);
        loaded_ = engine_.scenes.LoadScene("InGame") &&
                  pk::test::StepUntilLaunched(engine_, *up, [this] { app_.Frame(engine_, 0); });
    }

    ~Battle() {
        unsetenv("PIXELKEEP_DATA_DIR");
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }

    bool ready() const { return opened_ && loaded_; }
    Engine& engine() { return engine_; }
    InGameController& game() { return *InGameController::Instance; }
    Camera& camera() { return *Camera::main(); }
    const LogLines& log() const { return log_; }

    // Frames as the window would run them: drawn, so every canvas knows the screen.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app_.Frame(engine_, kFrame);
    }
    // Frames without drawing, for the long stretches of the battle.
    void FastFrames(int count) {
        for (int i = 0; i < count; ++i)
            engine_.Step(kFrame);
    }
    // The screen takes a new size (a resized window, a turned phone) before the next frame.
    void Resize(int width, int height) {
        std::string error;
        EXPECT_TRUE(app_.Resize(width, height, &error)) << error;
    }
    void Press(int finger, Vec2 p) {
        engine_.input.PressFinger(finger, p);
        Frames(1);
    }
    void Move(int finger, Vec2 p) {
        engine_.input.MoveFinger(finger, p);
        Frames(1);
    }
    void Release(int finger) {
        engine_.input.ReleaseFinger(finger);
        Frames(2);
    }
    void Drag(Vec2 from, Vec2 to, int moves = 12) {
        Press(0, from);
        for (int i = 1; i <= moves; ++i)
            Move(0, from + (to - from) * (float(i) / moves));
        Release(0);
    }

    DragUI* Card(int slot) {
        HeroPanelUI* panel = engine_.FindObjectOfType<HeroPanelUI>();
        if (!panel || slot >= int(panel->backImages.size())) return nullptr;
        GameObject* s = panel->backImages[slot].get();
        for (GameObject* child : s->children())
            if (auto* card = child->GetComponent<DragUI>(); card && !child->destroyPending())
                return card;
        return nullptr;
    }
    static Vec2 Centre(GameObject* ui) {
        return ui->GetComponent<RectTransform>()->screenRect().center();
    }

    // Waits (up to a limit) until the battle's gold pays for this card.
    bool WaitForGold(int cost, int maxFrames = 60 * 120) {
        for (int i = 0; i < maxFrames && game().ingameGold < cost; ++i)
            FastFrames(1);
        Frames(1);
        return game().ingameGold >= cost;
    }

    std::string Shot(const std::string& name) {
        std::string path = (shots_ / name).string();
        std::string error;
        EXPECT_TRUE(app_.SaveScreenshot(path, &error)) << error;
        std::printf("screenshot: %s\n", path.c_str());
        return path;
    }

  private:
    static AppOptions Options(int width, int height) {
        AppOptions o;
        o.headless = true;
        o.sound = false;
        o.width = width;
        o.height = height;
        return o;
    }

    LogLines log_;
    fs::path dataDir_, shots_;
    App app_;
    Engine engine_;
    bool opened_ = false, loaded_ = false;
};

}  // namespace pk::game::testing
