#pragma once
// The login scene, the game's first: the run-long objects (data controller with its floating
// messages and store, sound manager, loading screen), the title screen over a view of the keep
// and its defenders, the start control, the status line, the guest control (Android) and the
// display-name panel, all wired to LoginManager.
#include <memory>

namespace pk {
class Engine;
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace pk

namespace pk::game {

class LoginManager;
struct LaunchOptions;
struct LoginServices;

constexpr const char* kLoginSceneName = "Login";

// What the name field's note says when it refuses what was typed; the first takes the limit.
constexpr const char* kNameTooLongFormat = "이름은 {}자까지 쓸 수 있어요";
constexpr const char* kNameUndrawableText = "이름에 쓸 수 없는 글자는 넣지 않았어요";

// What the builder made, for tests that press its controls.
struct LoginSceneParts {
    LoginManager* manager = nullptr;
    Button* startButton = nullptr;
    Button* guestButton = nullptr;  // shown on Android only
    Text* statusText = nullptr;
    GameObject* displayNamePanel = nullptr;
    InputField* inputField = nullptr;
    Text* nameCount = nullptr;  // "12/25": the characters typed and the limit
    Text* nameNote = nullptr;   // why the field refused something, until the next change
    Button* confirmButton = nullptr;
};

// The platform of the options (desktop when empty) with its services: on Android the games
// sign-in stand-in (key PIXELKEEP_GAMES_KEY, as the backend's) and the update stand-in
// (PIXELKEEP_UPDATE: none, offered, fail or empty), answering through the engine's main
// thread queue; everywhere the desktop account identifier (the options' account, else
// PIXELKEEP_ACCOUNT, else the installation's own in the data folder).
std::shared_ptr<LoginServices> MakeLoginServices(Engine& engine, const LaunchOptions& options);

// Builds the scene. The data controller is made here (with the options' server) unless one is
// kept from earlier.
LoginSceneParts BuildLoginScene(Engine& engine, const LaunchOptions& options,
                                std::shared_ptr<LoginServices> services);

}  // namespace pk::game
