#pragma once
// The login scene as the game builds it, over a real embedded backend on a SQLite file in a
// fresh data folder, stepped headless. Each Run is one start of the game: a new engine on the
// same data folder (so the same account file, preferences and backend file), with the
// platform and its stand-in services the test gives it. A bare "Lobby" scene stands in for the
// lobby when the game has none registered.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_update.h"
#include "engine/platform/games_sign_in.h"
#include "game/login/login_services.h"
#include "game/scenes/login_scene.h"
#include "tests/login/temp_folder.h"

namespace pk::game::testing {

inline constexpr const char* kGamesKey = "login-test-games-key-0123456789";

class LoginRun {
  public:
    // Builds the services for a platform: on Android the sign-in stand-in with kGamesKey
    // (or signInKey) and an update stand-in with this script.
    LoginRun(
        const TempFolder& data, platform::Platform platform,
        platform::StandInAppUpdate::Script update = platform::StandInAppUpdate::Script::NoUpdate,
        std::string signInKey = kGamesKey);
    ~LoginRun();

    Engine& engine() { return *engine_; }
    LoginSceneParts& parts() { return parts_; }
    LoginServices& services() { return *services_; }
    platform::StandInGamesSignIn* signIn() { return signIn_; }
    // The update stand-in the login scene made, or null.
    platform::StandInAppUpdate* update() { return update_; }

    // Loads the login scene and runs its first frame.
    void Open();
    void Frames(int count);
    // Steps frames until done() holds or about five seconds have passed; false if it never did.
    bool FramesUntil(const std::function<bool()>& done);
    // Presses the start control as a click of the player's would, then lets answers come in.
    void PressStart();
    void Settle(int frames = 30);

    // Log lines of this run.
    bool Logged(const std::string& line) const;
    int CountLogged(const std::string& line) const;
    std::vector<std::string> lines;

    bool PanelShown() const;
    bool LobbyEntered() const;  // the scene loader is entering, or has entered, "Lobby"

  private:
    std::shared_ptr<LoginServices> services_;
    platform::StandInGamesSignIn* signIn_ = nullptr;
    platform::StandInAppUpdate* update_ = nullptr;
    std::unique_ptr<Engine> engine_;
    LoginSceneParts parts_;
    log::Capture previous_;
    bool lobbyLoaded_ = false;
};

// Accounts in the backend file of this data folder (read straight from the SQLite file).
int AccountCount(const TempFolder& data);

// Sets the data folder and the backend's games key for the test, and puts them back after.
class LoginTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    TempFolder data;
};

}  // namespace pk::game::testing
