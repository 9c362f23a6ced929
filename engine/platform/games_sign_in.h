#pragma once
// The phone's games sign-in service: authenticates the local player and hands out a server
// authorisation code for the game backend's login. Results arrive on the caller's thread (the
// main thread).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pk::platform {

class GamesSignIn {
  public:
    virtual ~GamesSignIn() = default;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    // A fresh code after a successful Authenticate; empty before it.
    virtual std::string ServerAuthCode() = 0;
};

// Desktop and test form: signs in the configured player at once and issues codes signed with
// the key the backend holds as its games sign-in key. An empty key or player id makes every
// sign-in fail, as a phone without the service would.
class StandInGamesSignIn : public GamesSignIn {
  public:
    StandInGamesSignIn(std::string key, std::string playerId, int64_t codeLifetimeSeconds = 300);
    void Authenticate(std::function<void(bool success)> done) override;
    std::string ServerAuthCode() override;

  private:
    std::string key_;
    std::string playerId_;
    int64_t lifetime_;
    bool signedIn_ = false;
};

}  // namespace pk::platform
