#pragma once
// The login screen. When the scene starts it prepares the games sign-in service (and, on
// Android, the in-app update service). The start control runs CheckUpdate: on Android the
// update check first, which starts the login only when no update is offered; elsewhere the
// login at once. Android signs in through the games sign-in service and logs in to the backend
// with its server authorisation code (or, from the guest control, with the device
// identifier, after the same update check); a desktop logs in with its custom identifier; an iPhone
// does nothing. A successful login stores the account in the data controller, asks the store to
// refresh its products and either opens the display-name panel (a new account) or enters the lobby.
//
// Failures leave the screen ready for another press, with the reason on the status line; a
// refused name shows a floating message and keeps the panel open. Nothing is retried by
// itself. Every answer arrives on the main thread.
#include <memory>
#include <string>

#include "backend/api/error.h"
#include "backend/api/types.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/app_update.h"
#include "game/data/refusal_text.h"

namespace pk {
class GameObject;
class InputField;
class Text;
}  // namespace pk

namespace pk::game {

class IAPManager;
struct LoginServices;

class LoginManager : public Component {
  public:
    // Status line texts.
    static constexpr const char* kGoogleFailedText = "Google Failed to Authorize your login";
    static constexpr const char* kGoogleSignedInText = "Google Signed In";
    // Floating messages.
    static constexpr const char* kNameTakenText = game::kNameTakenText;
    static constexpr const char* kNameInvalidText = game::kNameInvalidText;
    static constexpr const char* kInvalidAccessText = game::kInvalidAccessText;
    static constexpr const char* kConnectionErrorText = "인터넷 연결 오류!";
    // Local preference: 1 after a device or custom identifier login, 2 after games sign-in.
    static constexpr const char* kLoginKey = "Login";

    // Scene-set.
    Ref<Text> statusText;
    Ref<GameObject> displayNamePanel;
    Ref<InputField> inputField;
    Ref<IAPManager> iAPManager;
    std::shared_ptr<LoginServices> services;
    // Made when the scene starts, on Android only.
    std::unique_ptr<platform::AppUpdateService> appUpdateManager;

    // The start control.
    void CheckUpdate();
    // The guest control (Android): the same update check, then the device identifier login.
    // No login on a phone skips the check, or an old version could still sign in.
    void CheckUpdateAsGuest();
    void Login();
    void OnGoogleSignInButton();
    // The device identifier login on Android; the desktop's login.
    void OnCustomSignInButton();
    // The display-name panel's confirm control.
    void SetUserName();

    void LoginSuccess(const backend::LoginAnswer& result);
    void ErrorText(const backend::Error& error);
    // A folder as the player reads it: the home folder as "~".
    static std::string ShownPath(const std::string& path);

  protected:
    void Start() override;

  private:
    void CheckUpdateThen(void (LoginManager::*login)());
    void CheckForUpdate(void (LoginManager::*login)());
    void StartImmediateUpdate(const platform::AppUpdateInfo& info,
                              const platform::AppUpdateOptions& options);
    void ShowFloatingText(const std::string& message);
    bool IsAndroid() const;
};

}  // namespace pk::game
