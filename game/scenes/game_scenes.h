#pragma once
// The game's scenes, registered with the engine by the programs that run them.
#include <functional>
#include <string>

namespace pk {
class Engine;
}

namespace pk::game {

// What the command line asks of a run that goes straight into a scene.
struct LaunchOptions {
    std::string scene;           // scene to open first; empty: the game's first scene
    int stage = 0;               // battle stage index for "InGame"
    std::string formation;       // "unit:tier:level,..."; empty: the new player's formation
    std::string server;          // backend URL; empty: the embedded backend
    std::string contentDir;      // folder with title-data.json and catalog.json
    std::string platform;        // "desktop" (empty), "android" or "ios"
    std::string account;         // the development account identifier; empty: the environment's
    bool fps = false;            // show the frame-rate label
    std::function<void()> quit;  // ends the program (the lobby's quit question)
};

// Registers every scene of the game with engine.scenes.
void RegisterGameScenes(Engine& engine, const LaunchOptions& options);

}  // namespace pk::game
