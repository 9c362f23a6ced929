#include "backend/service/settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backend/api/json.h"

namespace pk::backend {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// stoll stops at the first character it cannot use, so "12x" leaves used at 2 of 3 and is refused.
// Empty text needs its own test, since used and size are then both 0.
int64_t ParseAmount(const std::string& text, const std::string& what) {
    size_t used = 0;
    int64_t n = -1;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || n < 0 || n > limits::kMaxAmount) {
        throw std::invalid_argument(what + ": \"" + text + "\" is not a whole number from 0 to " +
                                    std::to_string(limits::kMaxAmount));
    }
    return n;
}

}  // namespace

std::map<std::string, int64_t> ParseBalances(const std::string& text) {
    std::map<std::string, int64_t> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.empty()) continue;
        size_t eq = part.find('=');
        if (eq == std::string::npos) {
            throw std::invalid_argument("PIXELKEEP_STARTING_BALANCES: \"" + part +
                                        "\" is not CODE=AMOUNT");
        }
        std::string code = part.substr(0, eq);
        try {
            CheckCurrencyCode("currency code", code);
        } catch (const ApiError& e) {
            throw std::invalid_argument("PIXELKEEP_STARTING_BALANCES: " + std::string(e.what()));
        }
        // A code given twice keeps its last amount: "GD=1,GD=2" yields 2. The split is at the
        // first '=', so "GD=5=6" passes "5=6" to ParseAmount, which refuses it.
        out[code] = ParseAmount(part.substr(eq + 1), "PIXELKEEP_STARTING_BALANCES " + code);
    }
    return out;
}

Settings Settings::FromEnvironment() {
    Settings s;
    if (auto v = Env("PIXELKEEP_TITLE_ID"); !v.empty()) s.titleId = v;
    if (const char* v = std::getenv("PIXELKEEP_STARTING_BALANCES")) {
        s.startingBalances = ParseBalances(v);
    }
    s.storePublicKey = Env("PIXELKEEP_STORE_PUBLIC_KEY");
    if (auto path = Env("PIXELKEEP_STORE_PUBLIC_KEY_FILE");
        s.storePublicKey.empty() && !path.empty()) {
        std::ifstream file(path);
        if (!file) {
            throw std::invalid_argument("PIXELKEEP_STORE_PUBLIC_KEY_FILE: cannot read " + path);
        }
        s.storePublicKey.assign(std::istreambuf_iterator<char>(file), {});
    }
    if (auto v = Env("PIXELKEEP_STORE_PACKAGE_NAME"); !v.empty()) s.storePackageName = v;
    s.gamesSignInKey = Env("PIXELKEEP_GAMES_KEY");
    s.operatorKey = Env("PIXELKEEP_OPERATOR_KEY");
    if (!s.operatorKey.empty() && s.operatorKey.size() < kMinOperatorKeyBytes) {
        throw std::invalid_argument("PIXELKEEP_OPERATOR_KEY must be at least " +
                                    std::to_string(kMinOperatorKeyBytes) +
                                    " bytes; make one with: openssl rand -hex 32");
    }
    if (auto v = Env("PIXELKEEP_SESSION_HOURS"); !v.empty()) {
        int64_t hours = ParseAmount(v, "PIXELKEEP_SESSION_HOURS");
        if (hours < 1 || hours > 24 * 365) {
            throw std::invalid_argument("PIXELKEEP_SESSION_HOURS must be 1 to 8760");
        }
        s.sessionLifetimeSeconds = hours * 3600;
    }
    if (auto v = Env("PIXELKEEP_SESSIONS_PER_ACCOUNT"); !v.empty()) {
        int64_t n = ParseAmount(v, "PIXELKEEP_SESSIONS_PER_ACCOUNT");
        if (n < 1 || n > 1000) {
            throw std::invalid_argument("PIXELKEEP_SESSIONS_PER_ACCOUNT must be 1 to 1000");
        }
        s.maxSessionsPerAccount = static_cast<size_t>(n);
    }
    if (auto v = Env("PIXELKEEP_LOGINS_PER_MINUTE"); !v.empty()) {
        s.loginsPerMinute = ParseAmount(v, "PIXELKEEP_LOGINS_PER_MINUTE");
    }
    if (auto v = Env("PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE"); !v.empty()) {
        s.newAccountsPerMinute = ParseAmount(v, "PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE");
    }
    return s;
}

std::vector<std::string> Settings::Problems() const {
    std::vector<std::string> out;
    if (storePublicKey.empty()) {
        out.push_back(
            "no store public key (PIXELKEEP_STORE_PUBLIC_KEY): store receipts will be refused");
    }
    if (gamesSignInKey.empty()) {
        out.push_back(
            "no games sign-in key (PIXELKEEP_GAMES_KEY): games sign-in logins will be refused");
    } else if (gamesSignInKey.size() < 16) {
        out.push_back(
            "the games sign-in key (PIXELKEEP_GAMES_KEY) is shorter than 16 bytes: games sign-in "
            "logins will be refused");
    }
    // A short operator key gets no line, since FromEnvironment already throws on it.
    if (operatorKey.empty()) {
        out.push_back("no operator key (PIXELKEEP_OPERATOR_KEY): operator calls will be refused");
    }
    return out;
}

}  // namespace pk::backend
