#pragma once
// The phone store's in-app update service: whether a newer version of the app is offered, and
// the immediate update flow, which takes over the screen and replaces the running app when it
// succeeds. Both requests are asynchronous; their answers run on the main thread. A desktop
// has no such service.
#include <functional>
#include <memory>
#include <string>

namespace pk::platform {

// The store's own values.
enum class UpdateAvailability {
    Unknown = 0,
    UpdateNotAvailable = 1,
    UpdateAvailable = 2,
    DeveloperTriggeredUpdateInProgress = 3,
};
enum class InstallStatus {
    Unknown = 0,
    Pending = 1,
    Downloading = 2,
    Installing = 3,
    Installed = 4,
    Failed = 5,
    Canceled = 6,
    Downloaded = 11,
};
const char* UpdateAvailabilityName(UpdateAvailability value);
const char* InstallStatusName(InstallStatus value);

struct AppUpdateInfo {
    int availableVersionCode = 0;
    UpdateAvailability updateAvailability = UpdateAvailability::Unknown;
    InstallStatus installStatus = InstallStatus::Unknown;
    int updatePriority = 0;
};

struct AppUpdateOptions {
    bool immediate = true;
    bool allowAssetPackDeletion = false;

    static AppUpdateOptions ImmediateAppUpdateOptions(bool allowAssetPackDeletion) {
        return {true, allowAssetPackDeletion};
    }
};

class AppUpdateService {
  public:
    virtual ~AppUpdateService() = default;
    // done(succeeded, info): info is null when the request failed or the store sent none.
    using InfoDone = std::function<void(bool succeeded, const AppUpdateInfo* info)>;
    virtual void GetAppUpdateInfo(InfoDone done) = 0;
    // done runs only when the flow hands control back to the game (it did not replace the app).
    virtual void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options,
                             std::function<void()> done) = 0;
};

// Test and desktop form: answers as its script says, through post (the caller's main-thread
// queue; empty: at once), and counts what was asked of it.
class StandInAppUpdate : public AppUpdateService {
  public:
    enum class Script {
        NoUpdate,       // info with UpdateNotAvailable
        UpdateOffered,  // info with UpdateAvailable; the flow returns to the game
        RequestFails,   // the info request fails
        EmptyAnswer,    // the request succeeds without info
    };
    using Post = std::function<void(std::function<void()>)>;

    explicit StandInAppUpdate(Script script = Script::NoUpdate, Post post = {});
    void GetAppUpdateInfo(InfoDone done) override;
    void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options,
                     std::function<void()> done) override;

    Script script;
    int versionCode = 2;
    int infoRequests = 0;
    int updatesStarted = 0;
    AppUpdateOptions lastOptions;

  private:
    void Answer(std::function<void()> answer);
    Post post_;
};

// "none", "offered", "fail", "empty"; false for anything else.
bool ParseUpdateScript(const std::string& name, StandInAppUpdate::Script& out);

}  // namespace pk::platform
