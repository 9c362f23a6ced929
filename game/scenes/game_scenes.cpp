#include "game/scenes/game_scenes.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "game/scenes/ingame_scene.h"
#include "game/scenes/run_data.h"

namespace pk::game {

void RegisterGameScenes(Engine& engine, const LaunchOptions& options) {
    engine.scenes.Register(kInGameSceneName, BuildInGameScene);

    // The battle is the first scene for now: it brings its own run-long data, read from the
    // content folder instead of the backend.
    bool battleFirst = options.scene.empty() || options.scene == kInGameSceneName;
    if (battleFirst && !DataController::Instance) {
        DataController* data = MakeDataControllerObject(engine, options.server);
        std::string error;
        if (!FillLaunchData(*data, options, error)) log::Error("Launch data: " + error);
    }
}

}  // namespace pk::game
