#pragma once
// Gold is a 32-bit statistic on the backend, so no addition may carry it past the largest one.
#include <cstdint>

namespace pk::game {

inline constexpr int kMaxGold = INT32_MAX;
inline constexpr const char* kGoldFullText = "골드를 더 가질 수 없습니다";

// Whether amount (0 or more) more gold still fits.
inline bool GoldFits(int gold, int amount) {
    return amount <= kMaxGold - gold;
}

// gold + amount, held at kMaxGold: a payout is never refused, only capped.
inline int GoldPlus(int gold, int amount) {
    return GoldFits(gold, amount) ? gold + amount : kMaxGold;
}

}  // namespace pk::game
