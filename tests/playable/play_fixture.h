#pragma once
// A battle field for the playable pieces, stepped headless: the data controller with a
// formation and balance rows, the battle controller with its base, the main camera at 540×960
// and the screen canvas named "Canvas" with an event system. Floating messages and other log
// lines are collected.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/finger_driver.h"
#include "engine/ui/text.h"
#include "game/battle/camera_controller.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"
#include "tests/support/log_lines.h"

namespace pk::game::testing {

struct FieldSetup {
    uint64_t seed = 7;
    // Formation rows [unit, tier, level]; the rest stay empty.
    std::vector<FormationRow> formation{{1, 0, 1}, {3, 0, 1}};
    // Unit kinds that have a balance row, with their cost.
    std::vector<std::pair<int, float>> costs{{1, 20}, {3, 30}};
    int unitKinds = 6;
    float cameraSize = 15;
};

class PlayField {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    explicit PlayField(FieldSetup setup = {});
    ~PlayField();

    Engine& engine() { return *engine_; }
    DataController& data() { return *data_; }
    InGameController& game() { return *game_; }
    Camera& camera() { return *camera_; }
    CameraController& cameraController() { return *cameraController_; }
    Canvas& canvas() { return *canvas_; }
    GameObject* canvasObject() { return canvas_->gameObject(); }
    FingerDriver& fingers() { return fingers_; }
    LogLines& log() { return *log_; }

    // Steps frames of 1/60 s.
    void Frames(int count);
    // A text label under the canvas.
    Text* MakeLabel(const std::string& name, GameObject* parent = nullptr);
    // Template of a deployable unit of this kind: a plain object named as the unit rule wants.
    static Template UnitTemplate(int unitNumber);

  private:
    std::unique_ptr<LogLines> log_;
    std::unique_ptr<Engine> engine_;
    DataController* data_ = nullptr;
    InGameController* game_ = nullptr;
    Camera* camera_ = nullptr;
    CameraController* cameraController_ = nullptr;
    Canvas* canvas_ = nullptr;
    FingerDriver fingers_;
};

}  // namespace pk::game::testing
