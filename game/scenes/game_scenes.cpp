#include "game/scenes/game_scenes.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "game/login/login_services.h"
#include "game/scenes/development_aids.h"
#include "game/scenes/ingame_scene.h"
#include "game/scenes/lobby_scene.h"
#include "game/scenes/login_scene.h"
#include "game/scenes/run_data.h"

namespace pk::game {

void RegisterGameScenes(Engine& engine, const LaunchOptions& options) {
    std::shared_ptr<LoginServices> services = MakeLoginServices(engine, options);
    engine.scenes.Register(kLoginSceneName, [options, services](Engine& e) {
        BuildLoginScene(e, options, services);
        AddDevelopmentAids(e, options);
    });
    engine.scenes.Register(kInGameSceneName, [options](Engine& e) {
        BuildInGameScene(e);
        AddDevelopmentAids(e, options);
    });
    engine.scenes.Register(kLobbySceneName, [options](Engine& e) {
        BuildLobbyScene(e, options.quit);
        AddDevelopmentAids(e, options);
    });

    // A battle or a lobby opened straight from the command line brings its own run-long data:
    // the launch formation, and the balance tables from the backend's title data.
    bool openedFirst = options.scene == kInGameSceneName || options.scene == kLobbySceneName;
    if (openedFirst && !DataController::Instance) {
        DataController* data = MakeDataControllerObject(engine, options.server);
        std::string error;
        if (!FillLaunchData(*data, options, error)) log::Error("Launch data: " + error);
        // The lobby's unit menu reads the formation from the slot preferences; a device that
        // has none yet gets the launch formation.
        if (options.scene == kLobbySceneName)
            for (int i = 0; i < kFormationSlots; ++i)
                if (!engine.prefs.HasKey(DataController::SelectedKey(i)))
                    engine.prefs.SetInt(DataController::SelectedKey(i), data->selectedUnit[i][0]);
    }
}

}  // namespace pk::game
