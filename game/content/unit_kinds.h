#pragma once
// The twelve unit kinds the art knows: how each fights by default, which projectile it
// fires and a display name. Unit numbers count from 1.
#include <string>

namespace pk::game {

constexpr int kUnitKindCount = 12;

// Animation states of a unit's character rig, in sheet row order.
enum class AnimState { Idle, Walk, MeleeAttack, RangedAttack, MagicAttack, Death };
constexpr int kAnimStateCount = 6;
const char* AnimStateName(AnimState state);

// Attack types as the battle numbers them.
constexpr int kAttackMelee = 0, kAttackRanged = 1, kAttackMagic = 2;
// Projectile variants, in the order of the projectile art list.
constexpr int kProjectileArrow = 0, kProjectileMagicBolt = 1, kProjectileBaseShot = 2;
constexpr int kProjectileVariantCount = 3;

bool IsUnitNumber(int unitNumber);
// The attack type this kind's art is made for (melee for an unknown number).
int DefaultAttackType(int unitNumber);
// The projectile this kind fires: an arrow for ranged kinds, a magic bolt for magic kinds
// (melee kinds never fire; they get the arrow).
int DefaultProjectileType(int unitNumber);
// A Korean display name for the kind (empty for an unknown number).
std::string UnitDisplayName(int unitNumber);

}  // namespace pk::game
