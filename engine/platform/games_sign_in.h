#pragma once
// The phone's games sign-in service: authenticates the local player and hands out a server
// authorisation code for the game backend's login. It is configured, initialised and
// activated as the platform's social sign-in before the first Authenticate. Results arrive on
// the caller's thread (the main thread).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pk::platform {

struct GamesSignInConfig {
    std::vector<std::string> extraScopes;
    bool requestServerAuthCode = false;
    bool forceRefreshAuthCode = false;
    bool requestIdToken = false;
};

class GamesSignIn {
  public:
    virtual ~GamesSignIn() = default;
    virtual void Initialize(const GamesSignInConfig& config) = 0;
    virtual void SetDebugLog(bool on) = 0;
    // Makes this service the platform's active social sign-in.
    virtual void Activate() = 0;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    // A fresh code after a successful Authenticate; empty before it.
    virtual std::string ServerAuthCode() = 0;
};

// Desktop and test form: signs in the configured player at once and issues codes signed with
// the key the backend holds as its games sign-in key. An empty key or player id makes every
// sign-in fail, as a phone without the service would; so does signing in before Activate. A
// code is handed out only when the configuration asked for one; every code is a new one.
class StandInGamesSignIn : public GamesSignIn {
  public:
    StandInGamesSignIn(std::string key, std::string playerId, int64_t codeLifetimeSeconds = 300);
    void Initialize(const GamesSignInConfig& config) override;
    void SetDebugLog(bool on) override;
    void Activate() override;
    void Authenticate(std::function<void(bool success)> done) override;
    std::string ServerAuthCode() override;

    // What the game set up, for tests.
    const GamesSignInConfig& config() const { return config_; }
    bool debugLog() const { return debugLog_; }
    bool activated() const { return activated_; }
    int authenticateCalls() const { return authenticateCalls_; }

  private:
    std::string key_;
    std::string playerId_;
    int64_t lifetime_;
    GamesSignInConfig config_;
    bool debugLog_ = false;
    bool activated_ = false;
    bool signedIn_ = false;
    int authenticateCalls_ = 0;
    int64_t lastExpiry_ = 0;
};

}  // namespace pk::platform
