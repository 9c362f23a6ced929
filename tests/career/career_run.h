#pragma once
// What the career tests share: a PostgreSQL schema of their own, and one start of the game on
// a data folder, from the login scene on, on a headless 540×960 screen.
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/login_scene.h"
#include "game/shell/scene_loader.h"

namespace pk::game {

inline constexpr float kFrame = 1.0f / 60;

// A PostgreSQL schema of its own on the private cluster of PIXELKEEP_TEST_PG, dropped
// afterwards; url() is empty without that cluster.
class PostgresSchema {
  public:
    PostgresSchema();
    ~PostgresSchema();
    const std::string& url() const { return url_; }

  private:
    std::string base_, schema_, url_;
};

class GameRun {
  public:
    // server: empty for the game's own backend in the data folder.
    GameRun(const std::string& prefsPath, const std::string& server, uint64_t seed = 3);
    // Quitting: what is still to be saved is written first, as the program does.
    ~GameRun();

    bool ready() const { return opened_ && loaded_; }
    Engine& engine() { return *engine_; }
    DataController& data() { return *DataController::Instance; }

    // Runs before every frame: a test's own happenings (a server that goes away, say).
    std::function<void()> eachFrame;

    void Frames(int count);
    // Frames without drawing, for the long stretches.
    void FastFrames(int count);
    // Frames until done() holds; the backend answers in wall time, so this waits on it too.
    bool FramesUntil(const std::function<bool()>& done, double wallSeconds = 20, bool draw = true);

    static Vec2 Middle(GameObject* o) {
        return o->GetComponent<RectTransform>()->screenRect().center();
    }
    void Tap(GameObject* o, const std::string& what);
    void Tap(const std::string& path) { Tap(Find(path), path); }
    void Drag(Vec2 from, Vec2 to, int moves);
    // The object at a path of names below the scene's "Canvas" ("Panels/Unit Status/Box").
    GameObject* Find(const std::string& path) const;

    bool InScene(const std::string& scene) { return SceneLoader::Settled(*engine_, scene); }

  private:
    App app_;
    std::unique_ptr<Engine> engine_;
    bool opened_ = false, loaded_ = false;
};

}  // namespace pk::game
