#pragma once
// Opens one of the economy's screens over the current scene, for screenshots and a look:
//   "random-box:N"           the reveal of unit N (the player's data is not changed)
//   "test-purchase:PRODUCT"  the test store's confirmation dialog for a product it sells
#include <string>

namespace pk {
class Engine;
}

namespace pk::game {

// False with a message when `what` names no such screen.
bool ShowScreenPreview(Engine& engine, const std::string& what, std::string& error);

}  // namespace pk::game
