/*
 * Turns the store's update enums into text and provides a scripted update service that works
 * without a store. A request counts itself first, then hands its answer to Answer, which either
 * queues it through the caller's post function or runs it on the spot. The script alone decides
 * what an info request reports. ParseUpdateScript picks that script from a word.
 */
#include "engine/platform/app_update.h"

namespace pk::platform {

const char* UpdateAvailabilityName(UpdateAvailability value) {
    switch (value) {
        case UpdateAvailability::UpdateNotAvailable:
            return "UpdateNotAvailable";
        case UpdateAvailability::UpdateAvailable:
            return "UpdateAvailable";
        case UpdateAvailability::DeveloperTriggeredUpdateInProgress:
            return "DeveloperTriggeredUpdateInProgress";
        // Unknown shares the final return with values outside the enum, so a number cast from
        // elsewhere still gets a name.
        case UpdateAvailability::Unknown:
            break;
    }
    return "Unknown";
}

const char* InstallStatusName(InstallStatus value) {
    switch (value) {
        case InstallStatus::Pending:
            return "Pending";
        case InstallStatus::Downloading:
            return "Downloading";
        case InstallStatus::Installing:
            return "Installing";
        case InstallStatus::Installed:
            return "Installed";
        case InstallStatus::Failed:
            return "Failed";
        case InstallStatus::Canceled:
            return "Canceled";
        case InstallStatus::Downloaded:
            return "Downloaded";
        case InstallStatus::Unknown:
            break;
    }
    return "Unknown";
}

StandInAppUpdate::StandInAppUpdate(Script script, Post post)
    : script(script), post_(std::move(post)) {}

// Without a post function the answer runs before the request returns, so a caller must be ready
// for its callback while still inside its own call.
void StandInAppUpdate::Answer(std::function<void()> answer) {
    if (post_)
        post_(std::move(answer));
    else
        answer();
}

void StandInAppUpdate::GetAppUpdateInfo(InfoDone done) {
    ++infoRequests;
    // Script and version are copied when the request is made: changing the public fields while an
    // answer is queued affects only later requests.
    Script s = script;
    int version = versionCode;
    Answer([s, version, done = std::move(done)] {
        if (s == Script::RequestFails) return done(false, nullptr);
        if (s == Script::EmptyAnswer) return done(true, nullptr);
        // The info lives on this lambda's stack, so the pointer passed to done is valid only
        // during that call; a caller that needs it later must copy the struct.
        AppUpdateInfo info;
        info.availableVersionCode = version;
        info.updateAvailability = s == Script::UpdateOffered
                                      ? UpdateAvailability::UpdateAvailable
                                      : UpdateAvailability::UpdateNotAvailable;
        info.installStatus = InstallStatus::Unknown;
        done(true, &info);
    });
}

void StandInAppUpdate::StartUpdate(const AppUpdateInfo&, const AppUpdateOptions& options,
                                   std::function<void()> done) {
    ++updatesStarted;
    lastOptions = options;
    Answer(std::move(done));
}

bool ParseUpdateScript(const std::string& name, StandInAppUpdate::Script& out) {
    using S = StandInAppUpdate::Script;
    static const std::pair<const char*, S> kNames[] = {{"none", S::NoUpdate},
                                                       {"offered", S::UpdateOffered},
                                                       {"fail", S::RequestFails},
                                                       {"empty", S::EmptyAnswer}};
    for (const auto& [text, script] : kNames)
        if (name == text) {
            // Written only on an exact, case-sensitive match; otherwise out keeps the value the
            // caller gave it.
            out = script;
            return true;
        }
    return false;
}

}  // namespace pk::platform
