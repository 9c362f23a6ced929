/*
 * Issues and checks signed codes that carry a player id and an expiry in plain text. Issuing joins
 * prefix, id and expiry and appends a keyed hash of that text. Checking splits the code at its
 * last two dots, recomputes the hash over everything before the last one, and reads the id and
 * expiry only once the hashes match.
 */
#include "common/games_auth_code.h"
#include "common/hex.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <stdexcept>

namespace pk {
namespace {

constexpr std::string_view kPrefix = "pkgs1.";

// The dot is excluded, which keeps the fields of a code separable.
bool ValidPlayerId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string Mac(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return ToHex(digest, length);
}

}  // namespace

std::string IssueGamesAuthCode(std::string_view key, std::string_view playerId, int64_t expiresAt) {
    if (key.size() < kMinGamesKeyBytes) {
        throw std::invalid_argument("the games sign-in key must be at least 16 bytes");
    }
    if (!ValidPlayerId(playerId)) throw std::invalid_argument("invalid games player id");
    std::string body =
        std::string(kPrefix) + std::string(playerId) + "." + std::to_string(expiresAt);
    return body + "." + Mac(key, body);
}

std::optional<std::string> VerifyGamesAuthCode(std::string_view key, std::string_view code,
                                               int64_t now) {
    if (key.size() < kMinGamesKeyBytes || code.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    size_t macDot = code.rfind('.');
    size_t expiryDot = code.rfind('.', macDot - 1);
    // The prefix ends in a dot too, so a code with a missing field, such as pkgs1.x.y, finds that
    // dot as its expiry dot and is rejected here.
    if (macDot == std::string_view::npos || expiryDot == std::string_view::npos ||
        expiryDot < kPrefix.size()) {
        return std::nullopt;
    }
    std::string_view body = code.substr(0, macDot);
    std::string_view mac = code.substr(macDot + 1);
    std::string expected = Mac(key, body);
    // Lengths are compared first because CRYPTO_memcmp reads the same count from both; its time
    // doesn't depend on where they differ.
    if (mac.size() != expected.size() ||
        CRYPTO_memcmp(mac.data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    std::string_view playerId = code.substr(kPrefix.size(), expiryDot - kPrefix.size());
    std::string_view expiryText = code.substr(expiryDot + 1, macDot - expiryDot - 1);
    int64_t expiresAt = 0;
    auto [end, ec] =
        std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiresAt);
    // The whole field must be a number, so 12x fails.
    if (ec != std::errc() || end != expiryText.data() + expiryText.size()) return std::nullopt;
    // At now = 1000, expiries from 1001 to 4600 pass.
    if (!ValidPlayerId(playerId) || expiresAt <= now || expiresAt > now + kMaxGamesCodeLifetime) {
        return std::nullopt;
    }
    return std::string(playerId);
}

}  // namespace pk
