#pragma once
// The lobby scene "Lobby": a top bar with the display name, gold, crystals and the settings
// control; three pages side by side in the paged view (shop, stage select in the middle, the
// unit menu) with their tab buttons; the panels over them (unit detail, gold purchase, stage
// list, settings, the quit question) and the "Floating Text" object, under the canvas named
// and tagged "Canvas".
#include <functional>

namespace pk {
class Engine;
}

namespace pk::game {

constexpr const char* kLobbySceneName = "Lobby";

// The scene builder registered as "Lobby"; quit ends the program when the player confirms.
void BuildLobbyScene(Engine& engine, const std::function<void()>& quit);

}  // namespace pk::game
