#pragma once
// The value types shared by the battle, the lobby and the economy: unit records, balance rows,
// stage enemy tables, the formation grid and the stage progress pair.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/ordered_map.hpp>

namespace pk::game {

// [tier 0..5, level 1..10, numberOfUnit = spare copies] of one owned unit kind.
using HeroRecord = std::array<int, 3>;
constexpr int kMaxTier = 5;
constexpr int kMaxLevel = 10;
constexpr int kMaxCopies = 1000000;  // far beyond play; keeps every count in range

// Owned units keyed by unit number in decimal ("12"), in the order they were first owned.
using HeroDictionaryMap = nlohmann::ordered_map<std::string, HeroRecord>;

// cost, attack range, then base and growth of hit points, damage, attack speed, move speed.
using UnitStatRow = std::array<float, 10>;

// One stage's enemy list: rows of [unit number, tier]. A kind listed twice comes twice as often.
using StageEnemyRow = std::array<int, 2>;
using StageEnemyTable = std::vector<StageEnemyRow>;

// Slot i (0..7) holds [unit number, tier, level], or [0, 0, 0] when empty.
constexpr int kFormationSlots = 8;
using FormationRow = std::array<int, 3>;
using Formation = std::array<FormationRow, kFormationSlots>;

// Stage progress: Key = the highest unlocked stage index, Value = the best survival time on it
// in seconds, both as decimal text.
struct KeyValuePair {
    std::string Key;
    std::string Value;
    bool operator==(const KeyValuePair&) const = default;
};

// The multiplier of the grown stats: level + 10 × tier − 1, in integers.
inline int StatMultiplier(int tier, int level) {
    return level + 10 * tier - 1;
}

}  // namespace pk::game
