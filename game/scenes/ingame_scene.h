#pragma once
// The battle scene "InGame": the world (camera, light, field, the base "Player", "Player Team",
// the wave spawner, the projectile pool and its container) and the canvas with the "Floating
// Text" object and the result panel's object. The interface builder fills the canvas.
namespace pk {
class Engine;
class GameObject;
}  // namespace pk

namespace pk::game {

class InGameController;

constexpr const char* kInGameSceneName = "InGame";

// What the battle scene's builder made, for the interface builder to wire into.
struct InGameSceneParts {
    InGameController* controller = nullptr;  // its friendlyHPBar, enemyHPBar, gameOver are
                                             // left for the interface builder to set
    GameObject* camera = nullptr;            // "Main Camera": Camera and CameraController
    GameObject* light = nullptr;
    GameObject* field = nullptr;
    GameObject* player = nullptr;      // the base, "Player"
    GameObject* playerTeam = nullptr;  // "Player Team": parent of deployed units
    GameObject* enemySpawner = nullptr;
    GameObject* bullets = nullptr;        // projectiles in flight
    GameObject* canvas = nullptr;         // "Canvas", tagged "Canvas"
    GameObject* floatingText = nullptr;   // "Floating Text" under the canvas
    GameObject* gameOverPanel = nullptr;  // the result panel's object, inactive, no content
};

// The scene builder registered as "InGame".
void BuildInGameScene(Engine& engine);

}  // namespace pk::game
