#include "engine/platform/games_sign_in.h"

#include <ctime>

#include "engine/platform/games_auth_code.h"

namespace pk::platform {

StandInGamesSignIn::StandInGamesSignIn(std::string key, std::string playerId,
                                       int64_t codeLifetimeSeconds)
    : key_(std::move(key)), playerId_(std::move(playerId)), lifetime_(codeLifetimeSeconds) {}

void StandInGamesSignIn::Authenticate(std::function<void(bool success)> done) {
    signedIn_ = key_.size() >= kMinGamesKeyBytes && !playerId_.empty();
    done(signedIn_);
}

std::string StandInGamesSignIn::ServerAuthCode() {
    if (!signedIn_) return {};
    return IssueGamesAuthCode(key_, playerId_,
                              static_cast<int64_t>(std::time(nullptr)) + lifetime_);
}

}  // namespace pk::platform
