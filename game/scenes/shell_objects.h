#pragma once
// The run-long pieces of the app shell that every scene a run can start in makes: the sound
// manager and the "Loading UI" resource of the scene loader.
namespace pk {
class Engine;
}

namespace pk::game {

// The sound manager with both musics and every sound; where one is kept from an earlier
// scene, this copy destroys itself.
void BuildSoundManager(Engine& engine);
// Registers the loading screen as the resource "Loading UI", once.
void RegisterLoadingUi();

}  // namespace pk::game
