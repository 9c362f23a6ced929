#pragma once
// The backend's settings, the same for the server and the embedded backend. Keys come only from
// the environment (never the command line, which other users can read) and none is built in:
// a missing key switches off what needs it, and Problems() says so at start.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pk::backend {

inline constexpr size_t kMinOperatorKeyBytes = 16;

struct Settings {
    std::string titleId = "pixelkeep";  // PIXELKEEP_TITLE_ID; logins must name it
    // PIXELKEEP_STARTING_BALANCES, "GD=0" or "GD=50,XP=0": what a new account starts with.
    std::map<std::string, int64_t> startingBalances = {{"GD", 0}};
    // PIXELKEEP_STORE_PUBLIC_KEY (base64 DER or PEM) or PIXELKEEP_STORE_PUBLIC_KEY_FILE: checks
    // store receipts. Without it receipts are refused.
    std::string storePublicKey;
    // PIXELKEEP_STORE_PACKAGE_NAME: the app whose store receipts are credited; a receipt of
    // another package is refused.
    std::string storePackageName = "com.pixelkeep.game";
    // PIXELKEEP_GAMES_KEY: verifies games sign-in authorisation codes (at least 16 bytes).
    std::string gamesSignInKey;
    // PIXELKEEP_OPERATOR_KEY: operator calls over HTTP, at least kMinOperatorKeyBytes (the
    // server refuses to start with a shorter one). Without it they are refused.
    std::string operatorKey;
    int64_t sessionLifetimeSeconds = 24 * 3600;  // PIXELKEEP_SESSION_HOURS
    // PIXELKEEP_SESSIONS_PER_ACCOUNT: live sessions an account keeps; a login beyond it ends
    // the oldest (a player on a few devices stays signed in on each).
    size_t maxSessionsPerAccount = 5;
    // PIXELKEEP_LOGINS_PER_MINUTE, PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE: per client address, 0 for
    // no limit. Generous, since many phones can share one address behind a carrier's NAT.
    int64_t loginsPerMinute = 600;
    int64_t newAccountsPerMinute = 120;

    // Reads the variables above; throws std::invalid_argument naming a malformed one.
    static Settings FromEnvironment();
    // One line per switched-off feature, for the start-up log.
    std::vector<std::string> Problems() const;
};

// "GD=0,XP=5" -> {GD: 0, XP: 5}; throws std::invalid_argument.
std::map<std::string, int64_t> ParseBalances(const std::string& text);

}  // namespace pk::backend
