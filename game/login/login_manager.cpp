#include "game/login/login_manager.h"

#include <cstdlib>
#include <cstring>

#include "backend/client/client.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/data/data_controller.h"
#include "game/data/iap_manager.h"
#include "game/login/login_services.h"
#include "game/shell/scene_loader.h"

namespace pk::game {
namespace {

// The data controller keeps ownership of the client. Null means that it or its client is missing;
// that is already logged, so callers just stop.
backend::Client* Backend() {
    DataController* data = DataController::Instance.get();
    if (!data || !data->backend) {
        log::Error("Login: there is no data controller with a backend client");
        return nullptr;
    }
    return data->backend.get();
}

void EnterLobby() {
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadScene("Lobby", true);
}

}  // namespace

// False without services too, so CheckUpdateThen then goes straight to a login, which stops on the
// same null.
bool LoginManager::IsAndroid() const {
    return services && services->platform == platform::Platform::Android;
}

void LoginManager::Start() {
    // IsAndroid has already shown that services is not null. With no factory the manager stays
    // null, which CheckForUpdate treats as a failed check.
    if (IsAndroid() && services->makeAppUpdateService)
        appUpdateManager = services->makeAppUpdateService();
    log::Info("appUpdateManager Set");

    if (!services || !services->gamesSignIn) return;
    platform::GamesSignInConfig config;
    config.extraScopes = {"profile"};
    // OnGoogleSignInButton sends this code to the backend, so that login depends on asking for it
    // here.
    config.requestServerAuthCode = true;
    config.forceRefreshAuthCode = false;
    config.requestIdToken = true;
    services->gamesSignIn->Initialize(config);
    services->gamesSignIn->SetDebugLog(true);
    services->gamesSignIn->Activate();
}

void LoginManager::CheckUpdate() {
    CheckUpdateThen(&LoginManager::Login);
}

void LoginManager::CheckUpdateAsGuest() {
    CheckUpdateThen(&LoginManager::OnCustomSignInButton);
}

// The login arrives as a member pointer, so both controls pass through one gate and differ just in
// what runs after it.
void LoginManager::CheckUpdateThen(void (LoginManager::*login)()) {
    log::Info("CheckUpdate");
    if (!IsAndroid()) {
        (this->*login)();
        return;
    }
    log::Info("StartCheckCoruotine");
    CheckForUpdate(login);
}

void LoginManager::CheckForUpdate(void (LoginManager::*login)()) {
    log::Info("StartCheckUpdate");
    Ref<LoginManager> self = this;
    // Handles the real answer and the case of no update service, which calls it with false and
    // null. Either failure ends in the connection message, so an unfinished check never leads to a
    // login. The null test also protects the reads of info below.
    auto answered = [self, login](bool succeeded, const platform::AppUpdateInfo* info) {
        if (!self) return;
        if (!succeeded || !info) {
            log::Info("CheckFailed");
            self->ShowFloatingText(kConnectionErrorText);
            return;
        }
        auto options = platform::AppUpdateOptions::ImmediateAppUpdateOptions(false);
        log::Info(std::to_string(info->availableVersionCode));
        log::Info(platform::UpdateAvailabilityName(info->updateAvailability));
        log::Info(platform::InstallStatusName(info->installStatus));
        log::Info(std::to_string(info->updatePriority));
        log::Info("result is not null");
        // UpdateAvailable is the one value that holds the login back; any other availability goes
        // on to it.
        if (info->updateAvailability == platform::UpdateAvailability::UpdateAvailable) {
            log::Info("StartUpdateCoroutine");
            self->StartImmediateUpdate(*info, options);
            return;
        }
        (self.get()->*login)();
    };
    if (!appUpdateManager) {
        answered(false, nullptr);
        return;
    }
    appUpdateManager->GetAppUpdateInfo(answered);
}

void LoginManager::StartImmediateUpdate(const platform::AppUpdateInfo& info,
                                        const platform::AppUpdateOptions& options) {
    log::Info("StartUpdate");
    Ref<LoginManager> self = this;
    // Coming back at all means the update did not replace the app.
    appUpdateManager->StartUpdate(info, options, [self] {
        if (!self) return;
        log::Info("UpdateFailed");
        self->ShowFloatingText(kConnectionErrorText);
    });
}

void LoginManager::Login() {
    log::Info("Login Start");
    if (!services) return;
    switch (services->platform) {
        case platform::Platform::Android:
            OnGoogleSignInButton();
            break;
        case platform::Platform::Desktop:
            OnCustomSignInButton();
            break;
        case platform::Platform::Ios:
            break;
    }
}

void LoginManager::OnGoogleSignInButton() {
    log::Info("Android Login");
    Ref<LoginManager> self = this;
    auto signedIn = [self](bool success) {
        if (!self) return;
        if (!success) {
            if (self->statusText) self->statusText->text = kGoogleFailedText;
            return;
        }
        if (self->statusText) self->statusText->text = kGoogleSignedInText;
        backend::LoginWithGamesAuthCodeRequest request;
        request.authCode = self->services->gamesSignIn->ServerAuthCode();
        log::Info(request.authCode.empty() ? "No server auth code" : "Server auth code received");
        backend::Client* client = Backend();
        if (!client) return;
        client->LoginWithGamesAuthCode(
            *self, std::move(request),
            [self](const backend::LoginAnswer& answer) {
                if (!self) return;
                Engine::Get().prefs.SetInt(kLoginKey, 2);
                self->LoginSuccess(answer);
            },
            [self](const backend::Error& error) {
                if (self) self->ErrorText(error);
            });
    };
    if (!services || !services->gamesSignIn) {
        signedIn(false);
        return;
    }
    services->gamesSignIn->Authenticate(signedIn);
}

void LoginManager::OnCustomSignInButton() {
    log::Info("Custom Login");
    if (!services) return;
    Ref<LoginManager> self = this;
    auto onResult = [self](const backend::LoginAnswer& answer) {
        if (!self) return;
        Engine::Get().prefs.SetInt(kLoginKey, 1);
        self->LoginSuccess(answer);
    };
    auto onError = [self](const backend::Error& error) {
        if (self) self->ErrorText(error);
    };

    if (IsAndroid()) {
        backend::LoginWithDeviceIdRequest request;
        request.deviceId = services->deviceId;
        if (backend::Client* client = Backend())
            client->LoginWithDeviceId(*this, std::move(request), onResult, onError);
        return;
    }

    // The identifier is never shown or logged; only the reason for not having one is.
    bool loggedInBefore = Engine::Get().prefs.HasKey(kLoginKey);
    DevelopmentAccount::Answer account = services->developmentAccount.Next(loggedInBefore);
    if (account.id.empty()) {
        if (statusText) statusText->text = account.status;
        return;
    }
    backend::LoginWithCustomIdRequest request;
    request.customId = std::move(account.id);
    if (backend::Client* client = Backend())
        client->LoginWithCustomId(*this, std::move(request), onResult, onError);
}

void LoginManager::LoginSuccess(const backend::LoginAnswer& result) {
    DataController* data = DataController::Instance.get();
    // The account is stored before the lobby can load or the name panel can open, so whatever
    // follows finds it in place.
    if (data) data->SetSignedIn(result);
    if (iAPManager) iAPManager->RefreshIAPItems();
    // A name that is absent and one that is empty are treated alike. The lobby then waits until
    // SetUserName succeeds.
    if (!result.displayName || result.displayName->empty()) {
        if (displayNamePanel) displayNamePanel->SetActive(true);
        return;
    }
    EnterLobby();
}

void LoginManager::ErrorText(const backend::Error& error) {
    log::Info(error.Report());
    if (!statusText) return;
    statusText->text = RefusalText(error.code);
    // The player is told where the data is, to look after it or move it away.
    if (error.code == backend::ErrorCode::LocalDataUnavailable)
        statusText->text += "\n" + ShownPath(DataFolder());
}

std::string LoginManager::ShownPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    size_t length = home ? std::strlen(home) : 0;
    if (length > 1 && path.compare(0, length, home) == 0 &&
        (path.size() == length || path[length] == '/'))
        return "~" + path.substr(length);
    return path;
}

void LoginManager::SetUserName() {
    std::string typed = inputField ? inputField->text() : std::string();
    log::Info(typed);
    backend::Client* client = Backend();
    if (!client) return;
    backend::UpdateDisplayNameRequest request;
    request.displayName = typed;
    Ref<LoginManager> self = this;
    client->UpdateDisplayName(
        *this, request,
        [](const backend::UpdateDisplayNameAnswer& answer) {
            if (DataController* data = DataController::Instance.get())
                data->userName = answer.displayName;
            log::Info(answer.displayName);
            EnterLobby();
        },
        [self](const backend::Error& error) {
            if (!self) return;
            log::Info(error.Report());
            self->ShowFloatingText(DisplayNameRefusalText(error.code));
        });
}

void LoginManager::ShowFloatingText(const std::string& message) {
    if (DataController* data = DataController::Instance.get())
        data->MakeFloatingText(message);
    else
        log::Info(message);
}

}  // namespace pk::game
