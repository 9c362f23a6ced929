#pragma once
// What the login screen needs from the platform the game believes it runs on: which platform
// that is, its games sign-in and in-app update services (the phone's, or their stand-ins),
// the device identifier of the phone's device login, and the desktop's account identifier.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/app_update.h"
#include "engine/platform/games_sign_in.h"
#include "engine/platform/platform.h"
#include "game/login/development_account.h"

namespace pk::game {

struct LoginServices {
    platform::Platform platform = platform::Platform::Desktop;
    std::shared_ptr<platform::GamesSignIn> gamesSignIn;  // null: the platform has none
    // Makes the update service handle; called when the login scene starts on Android.
    std::function<std::unique_ptr<platform::AppUpdateService>()> makeAppUpdateService;
    std::string deviceId;  // Android's device login
    DevelopmentAccount developmentAccount;
};

}  // namespace pk::game
