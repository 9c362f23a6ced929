#pragma once
// The run-long objects a scene opened straight from the command line needs: the data
// controller with its floating messages, the unit templates and portraits, the new player's
// data, the balance tables from the title data file and the formation asked for.
#include <string>

#include "game/scenes/game_scenes.h"

namespace pk {
class GameObject;
}

namespace pk::game {

class DataController;

// Makes the data controller's object (kept across scenes) with its floating messages, unit
// templates, portraits, maxStage and the run's backend client (serverUrl: a pixelkeep-server;
// empty: the embedded backend). Tables and player data are left empty.
DataController* MakeDataControllerObject(Engine& engine, const std::string& serverUrl);

// Fills a data controller for a battle without login: the new player's units (or the
// formation of the options), the stage and the balance tables: from the backend's title data
// (signed in to an account of the launch's own, waiting at most a few seconds), or, for the
// tools that name one, from the options' content folder. False with a message if the tables
// or the formation cannot be read.
bool FillLaunchData(DataController& data, const LaunchOptions& options, std::string& error);

}  // namespace pk::game
