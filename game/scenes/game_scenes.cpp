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

bool LaunchProgress::up(const Engine& engine) const {
    return ready && built && !engine.scenes.loading();
}

std::shared_ptr<const LaunchProgress> RegisterGameScenes(Engine& engine,
                                                         const LaunchOptions& options) {
    // A battle or a lobby opened straight from the command line brings its own run-long data:
    // the launch formation, and the balance tables from the backend's title data.
    std::shared_ptr<LaunchProgress> launch = std::make_shared<LaunchProgress>();
    bool openedFirst = options.scene == kInGameSceneName || options.scene == kLobbySceneName;
    if (openedFirst && !DataController::Instance) {
        DataController* data = MakeDataControllerObject(engine, options.backend);
        launch = StartLaunchData(*data, options);
        // The lobby's unit menu reads the formation from the slot preferences; a device that
        // has none yet gets the launch formation.
        if (options.scene == kLobbySceneName)
            for (int i = 0; i < kFormationSlots; ++i)
                if (!engine.prefs.HasKey(DataController::SelectedKey(i)))
                    engine.prefs.SetInt(DataController::SelectedKey(i), data->selectedUnit[i][0]);
    }

    // Until the launch's data is in, a scene asked for builds nothing and waits to be loaded
    // again.
    auto held = [launch](const std::string& name) {
        if (!launch->ready) {
            launch->wanted = name;
            return true;
        }
        launch->built = true;
        return false;
    };
    std::shared_ptr<LoginServices> services = MakeLoginServices(engine, options);
    engine.scenes.Register(kLoginSceneName, [options, services, held](Engine& e) {
        if (held(kLoginSceneName)) return;
        BuildLoginScene(e, options, services);
        AddDevelopmentAids(e, options);
    });
    engine.scenes.Register(kInGameSceneName, [options, held](Engine& e) {
        if (held(kInGameSceneName)) return;
        BuildInGameScene(e);
        AddDevelopmentAids(e, options);
    });
    engine.scenes.Register(kLobbySceneName, [options, held](Engine& e) {
        if (held(kLobbySceneName)) return;
        BuildLobbyScene(e, options.quit);
        AddDevelopmentAids(e, options);
    });
    return launch;
}

}  // namespace pk::game
