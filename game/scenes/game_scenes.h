#pragma once
// The game's scenes, registered with the engine by the programs that run them.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pk {
class Engine;
class MainThreadQueue;
}  // namespace pk
namespace pk::backend {
class Client;
}

namespace pk::game {

// Makes the run's backend client on the engine's queue; the programs know how (the game's own
// code never builds a backend).
using BackendMaker = std::function<std::unique_ptr<backend::Client>(MainThreadQueue&)>;

// What the command line asks of a run that goes straight into a scene.
struct LaunchOptions {
    std::string scene;           // scene to open first; empty: the game's first scene
    int stage = 0;               // battle stage index for "InGame"
    std::string formation;       // "unit:tier:level,..."; empty: the new player's formation
    std::string server;          // backend URL; empty: the embedded backend
    BackendMaker backend;        // the run's client (for server); empty: none
    std::string contentDir;      // folder with title-data.json and catalog.json
    std::string platform;        // "desktop" (empty), "android" or "ios"
    std::string account;         // the development account identifier; empty: the environment's
    bool fps = false;            // show the frame-rate label
    std::function<void()> quit;  // ends the program (the lobby's quit question)
    // How long a scene opened first waits for the backend's balance tables.
    std::chrono::milliseconds launchWait{10000};
};

// How a scene opened straight from the command line comes up. Its data (the balance tables
// from the backend) arrives in later frames; until then loading the scene builds nothing, and
// once the data is in (or the wait has given up) the scene is loaded again, for real.
struct LaunchProgress {
    bool ready = true;   // the launch's data is in, or was given up on
    bool built = false;  // a scene was built with it
    std::string error;   // why the data could not be read; empty when it was
    std::string wanted;  // the scene asked for while the data was not ready
    // The scene asked for is up: built and activated.
    bool up(const Engine& engine) const;
};

// Registers every scene of the game with engine.scenes. A battle or lobby opened first
// (options.scene) starts reading its launch data at once; the answer tells how far it is.
std::shared_ptr<const LaunchProgress> RegisterGameScenes(Engine& engine,
                                                         const LaunchOptions& options);

}  // namespace pk::game
