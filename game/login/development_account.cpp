#include "game/login/development_account.h"

#include "engine/core/log.h"
#include "engine/platform/installation_id.h"
#include "engine/platform/persistent_storage.h"

namespace pk::game {

DevelopmentAccount::Answer DevelopmentAccount::Next(bool loggedInBefore) {
    if (!setting.empty()) return {setting, {}};

    using State = platform::InstallationIdFile::State;
    platform::InstallationIdFile file = platform::ReadInstallationId(filePath);
    if (file.state == State::Found) return {file.id, {}};

    bool needsConsent = file.state == State::Damaged || loggedInBefore;
    if (needsConsent && !confirmNew_) {
        confirmNew_ = true;
        if (file.state == State::Damaged) {
            log::Warning("The account file " + filePath + " is damaged: " + file.reason);
            return {{}, kDamagedText};
        }
        log::Warning("The account file " + filePath + " is missing");
        return {{}, kMissingText};
    }
    confirmNew_ = false;

    std::string id, error;
    if (!platform::CreateInstallationId(filePath, id, error)) {
        log::Warning("Cannot write the account file: " + error);
        return {{}, kWriteFailedText};
    }
    log::Info("A new account file was made: " + filePath);
    // The file is the way back to the account: kept at once. A browser copies its data folder
    // to its storage only when asked, and a login on a server writes nothing else there.
    platform::MakeDataFolderStorage()->Flush({});
    return {id, {}};
}

}  // namespace pk::game
