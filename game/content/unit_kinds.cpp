/*
 * Looks up each kind's attack type and name in one table by unit number, answering a number
 * outside 1 to 12 with melee and an empty name instead of reading past the table.
 */
#include "game/content/unit_kinds.h"

namespace pk::game {

namespace {

struct KindRow {
    int attackType;
    const char* name;
};

// Unit n is entry n - 1. A count above the number of rows would leave null names, which
// UnitDisplayName cannot turn into a string.
constexpr KindRow kKinds[kUnitKindCount] = {
    {kAttackMelee, "검사"},    {kAttackMelee, "창병"},   {kAttackRanged, "궁수"},
    {kAttackMagic, "마법사"},  {kAttackMelee, "기사"},   {kAttackMagic, "사제"},
    {kAttackRanged, "석궁병"}, {kAttackMelee, "광전사"}, {kAttackMagic, "흑마법사"},
    {kAttackRanged, "사냥꾼"}, {kAttackMelee, "성기사"}, {kAttackMagic, "원소술사"},
};

}  // namespace

const char* AnimStateName(AnimState state) {
    switch (state) {
        case AnimState::Idle:
            return "idle";
        case AnimState::Walk:
            return "walk";
        case AnimState::MeleeAttack:
            return "melee";
        case AnimState::RangedAttack:
            return "ranged";
        case AnimState::MagicAttack:
            return "magic";
        case AnimState::Death:
            return "death";
    }
    return "?";
}

bool IsUnitNumber(int unitNumber) {
    return unitNumber >= 1 && unitNumber <= kUnitKindCount;
}

int DefaultAttackType(int unitNumber) {
    return IsUnitNumber(unitNumber) ? kKinds[unitNumber - 1].attackType : kAttackMelee;
}

int DefaultProjectileType(int unitNumber) {
    // Unknown numbers count as melee here and so get the arrow.
    return DefaultAttackType(unitNumber) == kAttackMagic ? kProjectileMagicBolt : kProjectileArrow;
}

std::string UnitDisplayName(int unitNumber) {
    return IsUnitNumber(unitNumber) ? kKinds[unitNumber - 1].name : "";
}

}  // namespace pk::game
