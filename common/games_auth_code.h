#pragma once
// Server authorisation codes of the games sign-in stand-in. A phone's games service hands the
// game a code that the game backend exchanges with the platform for the player's identity; a
// desktop has no such service, so here the code is signed with a key that the stand-in and the
// backend both hold (a setting on each side, never built in):
//   pkgs1.<player id>.<expiry, Unix seconds>.<HMAC-SHA256 of the part before, hex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pk {

inline constexpr size_t kMinGamesKeyBytes = 16;
inline constexpr int64_t kMaxGamesCodeLifetime = 3600;  // seconds

// Player ids: 1 to 64 characters A-Z, a-z, 0-9, '_' and '-'. Throws std::invalid_argument for
// a bad id or a key shorter than kMinGamesKeyBytes.
std::string IssueGamesAuthCode(std::string_view key, std::string_view playerId, int64_t expiresAt);

// The player id, or nullopt when the code is malformed, signed with another key, expired at
// `now`, or valid for longer than kMaxGamesCodeLifetime.
std::optional<std::string> VerifyGamesAuthCode(std::string_view key, std::string_view code,
                                               int64_t now);

}  // namespace pk
