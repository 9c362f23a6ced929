#pragma once
// Every sprite and sound clip of the game, made in code the first time Art() is called and
// kept for the run. Thread: main (the first call builds; later calls only read).
//
// Sizes. World sprites use kWorldPixelsPerUnit (16): a unit frame of 32 pixels is 2 world
// units, the keep 4, the field image covers the 40 x 40 square plus its wall. Interface
// sprites use kUiPixelsPerUnit (25): against the canvas's 100 reference pixels per unit one
// art pixel is 4 canvas units, i.e. 2 screen pixels on a 540-pixel-wide window.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "game/content/unit_kinds.h"

namespace pk::game {

constexpr float kWorldPixelsPerUnit = 16;
constexpr float kUiPixelsPerUnit = 25;
// Canvas units per art pixel for interface sprites: the Image.sliceScale of sliced images
// and the factor from a sprite's pixel size to its natural size on the canvas.
constexpr float kUiSliceScale = 4;
constexpr int kSideFriend = 0, kSideFoe = 1;
constexpr int kPuffFrames = 5;

struct UnitArt {
    std::string name;  // display name
    // frames[side][state]: 4 frames each, all 32 x 32, pivot just above the feet.
    std::array<std::array<std::vector<SpriteRef>, kAnimStateCount>, 2> frames;
    SpriteRef portrait;  // 32 x 32, framed
};

// Interface sounds, in the order of the sound manager's interface list.
enum UiSound { kUiClick = 0, kUiTab = 1, kUiConfirm = 2, kUiBoxOpen = 3, kUiDeny = 4 };
constexpr int kUiSoundCount = 5;
// Battle effect sounds, in the order of the effect list: the index a unit plays.
enum EffectSound { kFxMeleeHit = 0, kFxBowShot = 1, kFxMagicCast = 2 };
constexpr int kEffectSoundCount = 3;

struct GameArt {
    std::array<UnitArt, kUnitKindCount> units;

    // Battle world.
    SpriteRef keep, keepDamaged;  // 64 x 64, pivot at the middle of its footprint
    // Frames of each projectile variant (kProjectileArrow, ...), drawn pointing down: the
    // flight code turns the picture so that its lower side leads.
    std::array<std::vector<SpriteRef>, kProjectileVariantCount> projectiles;
    std::vector<SpriteRef> fxPuff;  // kPuffFrames of a dust puff where a unit falls, 24 x 24
    SpriteRef field;                // the whole 40 x 40 field and its wall, centred on its middle
    std::vector<SpriteRef> groundTiles;  // 16 x 16 seamless variants of one world unit
    SpriteRef fieldEdge, fieldCorner;    // wall pieces: top edge, top-left corner
    Color fieldBackdrop;                 // camera background beyond the wall

    // Interface (nine-slice where marked).
    SpriteRef panel, panelDark, panelInset;                                      // nine-slice
    SpriteRef buttonPrimary, buttonPrimaryPressed, buttonPrimaryDisabled;        // nine-slice
    SpriteRef buttonSecondary, buttonSecondaryPressed, buttonSecondaryDisabled;  // nine-slice
    SpriteRef tabOn, tabOff;                                                     // nine-slice
    SpriteRef card, cardCostBadge;                                               // card nine-slice
    SpriteRef hpFrame, hpFillFriend, hpFillFoe;                                  // nine-slice
    SpriteRef iconGold, iconCrystal, iconMana, iconStar, iconStarEmpty, iconLock;
    SpriteRef iconMusicOn, iconMusicOff, iconSoundOn, iconSoundOff;
    SpriteRef iconClose, iconBack, iconPlus;
    std::array<SpriteRef, 3> goldPackages;  // small, medium and large heaps of gold
    std::array<SpriteRef, 8> edgeArrows;  // red arrows pointing east, then every 45° anticlockwise
    std::vector<SpriteRef> boxFrames;     // closed, opening..., open
    SpriteRef fxRays, fxGlow;
    std::vector<SpriteRef> fxSparkles;  // a looping twinkle

    // Sounds (44100 Hz mono).
    std::vector<AudioClipRef> uiSounds;      // by UiSound
    std::vector<AudioClipRef> effectSounds;  // by EffectSound

    // Lookups by name; a missing name logs an error and gives nullptr.
    SpriteRef Sprite(const std::string& name) const;
    AudioClipRef Clip(const std::string& name) const;
    const std::map<std::string, SpriteRef>& sprites() const { return spritesByName; }
    const std::map<std::string, AudioClipRef>& clips() const { return clipsByName; }

    // The frames of a kind in a state (an unknown unit number logs an error and gives the
    // first kind's frames).
    const std::vector<SpriteRef>& UnitFrames(int unitNumber, AnimState state,
                                             int side = kSideFriend) const;
    SpriteRef UnitPortrait(int unitNumber) const;

    // Registration while building.
    void Add(const SpriteRef& sprite);
    void Add(const AudioClipRef& clip);

  private:
    std::map<std::string, SpriteRef> spritesByName;
    std::map<std::string, AudioClipRef> clipsByName;
};

const GameArt& Art();

// The two pieces of music, seamless loops of 44100 Hz mono, made anew at each call: some
// megabytes each, and most of the start's work, so they are made only when played.
AudioClipRef MakeLobbyMusic();
AudioClipRef MakeBattleMusic();

inline const std::vector<SpriteRef>& UnitFrames(int unitNumber, AnimState state,
                                                int side = kSideFriend) {
    return Art().UnitFrames(unitNumber, state, side);
}

// Portraits in unit-number order (index n - 1), as the unit menu and cards read them.
std::vector<SpriteRef> UnitPortraitList();
// Display names in unit-number order.
std::vector<std::string> UnitNameList();

}  // namespace pk::game
