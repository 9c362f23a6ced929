#pragma once
// The game's one palette. Every sprite is drawn from these colours (plus alpha), so units,
// the field, the keep and the interface read as one set. Ramps run light to dark; the
// light comes from the upper left.
#include <cstdint>

#include "engine/core/assets.h"

namespace pk::game {

constexpr Rgba8 Hex(uint32_t rgb, uint8_t alpha = 255) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha};
}
constexpr Rgba8 WithAlpha(Rgba8 c, uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Three shades of one material.
struct Ramp {
    Rgba8 hi, mid, lo;
};

namespace pal {

constexpr Rgba8 kClear{0, 0, 0, 0};
constexpr Rgba8 kOutline = Hex(0x1a1022);
constexpr Rgba8 kShadow = Hex(0x1a1022, 120);

// Neutrals: night to white.
constexpr Rgba8 kNight = Hex(0x2a2434);
constexpr Rgba8 kSlate = Hex(0x464058);
constexpr Rgba8 kStone = Hex(0x6e6a80);
constexpr Rgba8 kAsh = Hex(0x9c9aae);
constexpr Rgba8 kSilver = Hex(0xcacbd8);
constexpr Rgba8 kWhite = Hex(0xf4f2ec);

// Earth and wood.
constexpr Rgba8 kUmber = Hex(0x3e2418);
constexpr Rgba8 kBrown = Hex(0x6a3e24);
constexpr Rgba8 kWood = Hex(0x9a6236);
constexpr Rgba8 kTan = Hex(0xc8945a);
constexpr Rgba8 kSand = Hex(0xe8c98a);

// Skin.
constexpr Rgba8 kSkin = Hex(0xf0c49a);
constexpr Rgba8 kSkinShade = Hex(0xcc8e68);
constexpr Rgba8 kSkinDark = Hex(0x9a5e40);

// Field greens.
constexpr Rgba8 kPine = Hex(0x1e3c2e);
constexpr Rgba8 kMoss = Hex(0x2f5e36);
constexpr Rgba8 kLeaf = Hex(0x4a8c3c);
constexpr Rgba8 kGrass = Hex(0x76b44a);
constexpr Rgba8 kLime = Hex(0xb6dc6a);

// The player's side: blue.
constexpr Rgba8 kNavy = Hex(0x1e2a64);
constexpr Rgba8 kBlue = Hex(0x2f5cc0);
constexpr Rgba8 kSky = Hex(0x5a9ae8);
constexpr Rgba8 kIce = Hex(0xa8dcf8);

// Enemies: red.
constexpr Rgba8 kWine = Hex(0x4e1428);
constexpr Rgba8 kCrimson = Hex(0x9a2234);
constexpr Rgba8 kRed = Hex(0xd84444);
constexpr Rgba8 kCoral = Hex(0xf48a6a);

// Gold.
constexpr Rgba8 kBronze = Hex(0x8a5414);
constexpr Rgba8 kGold = Hex(0xdca02a);
constexpr Rgba8 kYellow = Hex(0xf8e070);

// Magic.
constexpr Rgba8 kPlum = Hex(0x3c1a5c);
constexpr Rgba8 kViolet = Hex(0x7040b0);
constexpr Rgba8 kLilac = Hex(0xb088ec);
constexpr Rgba8 kTeal = Hex(0x1c7a78);
constexpr Rgba8 kCyan = Hex(0x52d6c8);
constexpr Rgba8 kOrange = Hex(0xe8742a);

// Ramps of the common materials.
constexpr Ramp kSteel{kSilver, kAsh, kStone};
constexpr Ramp kIron{kAsh, kStone, kSlate};
constexpr Ramp kLeather{kTan, kWood, kBrown};
constexpr Ramp kDarkLeather{kWood, kBrown, kUmber};
constexpr Ramp kGoldRamp{kYellow, kGold, kBronze};
constexpr Ramp kSkinRamp{kSkin, kSkinShade, kSkinDark};
constexpr Ramp kTanSkin{kSkinShade, kSkinDark, kBrown};
constexpr Ramp kCloth{kWhite, kSilver, kAsh};
constexpr Ramp kForest{kGrass, kLeaf, kMoss};
constexpr Ramp kVioletRamp{kLilac, kViolet, kPlum};
constexpr Ramp kShade{kSlate, kNight, kOutline};
constexpr Ramp kTealRamp{kCyan, kTeal, kPine};
constexpr Ramp kEmber{kYellow, kOrange, kCrimson};
constexpr Ramp kBlueRamp{kSky, kBlue, kNavy};
constexpr Ramp kRedRamp{kCoral, kRed, kCrimson};

// Side accents: index 0 the player's side, 1 the enemy.
constexpr Ramp kFriendAccent{kIce, kSky, kBlue};
constexpr Ramp kFoeAccent{kCoral, kRed, kCrimson};
// The ring around an enemy's figure.
constexpr Rgba8 kFoeRim = kRed;
constexpr Ramp SideAccent(int side) {
    return side == 0 ? kFriendAccent : kFoeAccent;
}

}  // namespace pal

}  // namespace pk::game
