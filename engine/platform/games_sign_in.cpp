#include "engine/platform/games_sign_in.h"

#include <algorithm>
#include <ctime>

#include "common/games_auth_code.h"

namespace pk::platform {

StandInGamesSignIn::StandInGamesSignIn(std::string key, std::string playerId,
                                       int64_t codeLifetimeSeconds)
    : key_(std::move(key)), playerId_(std::move(playerId)), lifetime_(codeLifetimeSeconds) {
    // Already set up as a game would, so that backend tests can sign in straight away.
    config_.requestServerAuthCode = true;
    activated_ = true;
}

void StandInGamesSignIn::Initialize(const GamesSignInConfig& config) {
    config_ = config;
    activated_ = false;
}

void StandInGamesSignIn::SetDebugLog(bool on) {
    debugLog_ = on;
}

void StandInGamesSignIn::Activate() {
    activated_ = true;
}

void StandInGamesSignIn::Authenticate(std::function<void(bool success)> done) {
    ++authenticateCalls_;
    signedIn_ = activated_ && key_.size() >= kMinGamesKeyBytes && !playerId_.empty();
    done(signedIn_);
}

std::string StandInGamesSignIn::ServerAuthCode() {
    if (!signedIn_ || !config_.requestServerAuthCode) return {};
    // The backend takes each code once, so two codes asked for within a second must differ:
    // each expires a second after the one before at the latest.
    lastExpiry_ = std::max(static_cast<int64_t>(std::time(nullptr)) + lifetime_, lastExpiry_ + 1);
    return IssueGamesAuthCode(key_, playerId_, lastExpiry_);
}

}  // namespace pk::platform
