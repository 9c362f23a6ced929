#pragma once
// The run-long objects a scene opened straight from the command line needs: the data
// controller with its floating messages, the unit templates and portraits, the new player's
// data, the balance tables from the title data file and the formation asked for.
#include <memory>
#include <string>

#include "game/scenes/game_scenes.h"

namespace pk {
class GameObject;
}

namespace pk::game {

class DataController;

// Makes the data controller's object (kept across scenes) with its floating messages, unit
// templates, portraits, maxStage and the run's backend client from makeBackend (empty: none).
// Tables and player data are left empty.
DataController* MakeDataControllerObject(Engine& engine, const BackendMaker& makeBackend);

// Starts filling a data controller for a battle or a lobby without login: the new player's
// units (or the formation of the options), the stage and the balance tables. From the
// options' content folder the tables are read at once; from the backend (signed in to an
// account of the launch's own) the answers come in later frames, and past options.launchWait
// of real time the launch gives up and drops them. Either way `progress` says when it is
// done and what failed; the scene builders hold the launch's scene back until then.
std::shared_ptr<LaunchProgress> StartLaunchData(DataController& data, const LaunchOptions& options);

}  // namespace pk::game
