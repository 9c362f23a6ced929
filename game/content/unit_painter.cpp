/*
 * Paints unit frames from code. LookOf gives the kind's fixed materials and gear, MakePose turns
 * its grip, the animation state and the frame number into a Pose, and FigurePainter draws the two
 * together. PaintUnitFrame runs this for one frame and layers shadow, figure and effects;
 * PaintUnitSheet repeats it for every state and frame, while PaintUnitPortrait needs only the look
 * and the head. Figures face left, so negative x is forward, and a standing figure's boots are on
 * rows 27 and 28.
 */
#include "game/content/unit_painter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "game/content/palette.h"
#include "game/content/pixel_canvas.h"

namespace pk::game {

namespace {

using Rows = std::vector<std::string>;

// A new value needs a case in WeaponAt, which has no default and would draw nothing. GripOf and
// TipLength fall back to the staff's answer.
enum class Weapon {
    Sword,
    Spear,
    Bow,
    Staff,
    Greatsword,
    HolyStaff,
    Crossbow,
    Axe,
    SkullStaff,
    Longbow,
    Hammer,
    ElementStaff
};
// How a weapon is held decides the poses.
enum class Grip { OneHand, TwoHand, Polearm, Bow, Crossbow, Staff };
enum class Shield { None, Round, Kite };
enum Accent : unsigned { kTabard = 1, kCape = 2, kPlume = 4, kEmblem = 8, kSash = 16 };

// LookOf fills this by position, so a field moved or inserted here shifts what follows in all
// twelve rows. The flags at the end may be left out and are then false.
struct Look {
    Rows head;   // head map, bottom row at local row 15 (see HeadLegend)
    Ramp gear;   // headgear (A L a)
    Ramp gear2;  // second headgear material (C c D)
    Ramp hair;   // (H J d)
    Ramp skin;   // (S h s)
    Ramp torso;  // shirt, armour or robe
    Ramp legs;
    Ramp boots;
    Ramp magic;     // glow of spells (M N in the head map)
    Rgba8 feather;  // (F)
    Weapon weapon;
    Shield shield;
    unsigned accents;  // Accent bits: which parts take the side colour
    bool robe = false;
    bool bulky = false;
    bool quiver = false;
    bool pauldron = false;
    bool bareChest = false;
};

Grip GripOf(Weapon w) {
    switch (w) {
        case Weapon::Sword:
        case Weapon::Hammer:
            return Grip::OneHand;
        case Weapon::Greatsword:
        case Weapon::Axe:
            return Grip::TwoHand;
        case Weapon::Spear:
            return Grip::Polearm;
        case Weapon::Bow:
        case Weapon::Longbow:
            return Grip::Bow;
        case Weapon::Crossbow:
            return Grip::Crossbow;
        default:
            return Grip::Staff;
    }
}

// Head maps, 14 columns; the head itself fills columns 3..10 of rows 8..15, facing left.
// A L a headgear, C c D second gear, H J d hair, S h s skin, e eye, X Y x side accent,
// G y g gold, W w white, k shadow, M N magic, B b horn, F feather.
const Rows kSwordsmanHead = {
    "......LLA.....", "....LLAAAAa...", "...LAAAAAAAa..", "..LAAAAAAAAAa.",
    "..LAAAAAAAAAa.", "..aaaaaaaaaaa.", "...aSSSSSaHd..", "...aeSSSsaHd..",
    "...SeSSSSSd...", "....SSSSSs....", ".....SSss.....",
};
const Rows kSpearmanHead = {
    "....LLLAa.....", "...LAAAAAa....", "...AAAAAAa....", ".LLLLAAAAAAaa.",
    ".aaaaaaaaaaaa.", "...HdddHHHd...", "...hSSSSSHHd..", "...SeSSSsHHd..",
    "...SeSSSSSd...", "....SSSSSs....", ".....SSss.....",
};
const Rows kArcherHead = {
    ".....LAAa.....", "....LAAAAAa...", "...LAAAAAAAa..", "..LAAAAAAAAAa.", "..AAHHHHAAAAaa",
    "..AShSSSSAAa.a", "..ASeSSSsAAa..", "..ASeSSSSAa...", "..aASSSSSAa...", "...aaSSsaa....",
};
const Rows kMageHead = {
    ".........La...", "........LAa...", ".......LAAa...", "......LAAAa...",
    ".....LAyAAa...", ".....AAAAAAa..", "....LAAAAAAa..", "....XXXXXXXx..",
    ".LLAAAAAAAAAaa", "..aaaaaaaaaaa.", "...HHHHHHHHd..", "...hSSSSSHHd..",
    "...SeSSSsHHd..", "...SeSSSSHd...", "....SSSSSs....", ".....SSss.....",
};
// The blank last row lifts the head: 15 rows are stamped from row 1, so the lowest drawn row is 14
// instead of 15.
const Rows kKnightHead = {
    "......YXx.....", ".....YXXXx....", "......XXXXx...", "........XXXx..", ".....LLAAXx...",
    "....LAAAAAAa..", "...LAAAAAAAAa.", "...LAAAAAAAAa.", "...kkkkkAAAAa.", "...LAAAAAAAAa.",
    "...AAkAkAAAAa.", "...AAAAAAAAAa.", "...aAAAAAAAaa.", "....aaaaaaaa..", "..............",
};
const Rows kPriestHead = {
    "......LLa.....", ".....LAAAa....", "....LAAAAAa...", "...LAAGAAAAa..",
    "...AAGGGAAAAa.", "..LAGGGGGAAAa.", "..AAhSSSSAAAa.", "..AAeSSSsAAa..",
    "..AAeSSSSAAa..", "..aASSSSSAa...", "...aaSSsaa....",
};
const Rows kCrossbowHead = {
    ".....CCCc.....", "....CCCCCc....", "...CCCCCCCc...", "...ccccccccc..",
    "...LAwAwAAAa..", "..LAwAwAwAAa..", "..AwhSSSSAwAa.", "..wAeSSSsAAw..",
    "..AweSSSSAwa..", "..aAwSSSSwAa..", "...aAaAaAa....",
};
const Rows kBerserkerHead = {
    ".B.........B..", ".Bb.......bB..", "..Bb.LLAa.bB..", "..bBLAAAAaBb..",
    "...bAAAAAAb...", "...LAAAAAAAa..", "...aaaaaaaaa..", "...hSSSSSHHd..",
    "...SeSSSsHHd..", "...SeSSSSSd...", "..HHHHSSHHd...", "...dHHHHd.....",
};
const Rows kWarlockHead = {
    "......La......", ".....LAAa.....", "....LAAAAa....", "...LAAAAAAa...",
    "..LAAAAAAAAa..", "..AAkkkkkAAAa.", "..AkkkkkkAAAa.", "..AkNkkkkAAAa.",
    "..AkNkkkkAAa..", "..aAkkkkAAa...", "...aaAAAaa....",
};
const Rows kHunterHead = {
    "..........F...", ".........FF...", "........FF....", "....CCCCFc....", "...CCCCCCCc...",
    "..CCCCCCCCCc..", "..DcDcDcDcDc..", "...HHHHHHHd...", "...hSSSSSHHd..", "...SeSSSsHHd..",
    "...SeSSSSSd...", "....SSSSSs....", ".....SSss.....",
};
const Rows kPaladinHead = {
    "...........W..", "..........WW..", ".....LLAaWWw..", "....LAAAAWWw..", "...LAAAAAAWw..",
    "...LAAAAAAAa..", "...aAyAaaaAa..", "...hSSSSSAAa..", "...SeSSSsAAa..", "...SeSSSSAa...",
    "....SSSSSa....", ".....SSss.....", "..............",
};
const Rows kElementalistHead = {
    "......J..J....", "....J.JJ.JJ...", "...JJJJJJJJH..", "..JJHJJHJJHHd.",
    "...HHHHHHHHHd.", "...GGMGGGGGg..", "...hSSSSSHHd..", "...SeSSSsHHd..",
    "...SeSSSSSHd..", "....SSSSSsHd..", ".....SSss.d...", "..............",
};

const Look& LookOf(int unitNumber) {
    using namespace pal;
    // The tables are built at the first call and live until the program ends, so the returned
    // reference stays valid. They copy the head maps, which must have been initialised by then.
    static const Ramp kGinger{kYellow, kOrange, kBronze};
    static const Ramp kWhiteHair{kWhite, kSilver, kAsh};
    static const Ramp kDarkRobe{kViolet, kPlum, kNight};
    static const Ramp kMageRobe{kCyan, kTeal, kPine};
    static const Ramp kIceMagic{kWhite, kIce, kSky};
    static const Ramp kFur{kSand, kTan, kBrown};
    static const Ramp kPadding{kSand, kTan, kWood};
    static const Ramp kMustard{kGold, kBronze, kUmber};
    // Rows follow the unit numbers, as in kKinds, and the two tables must agree: entry 4 is unit
    // 5, a melee kind there and a greatsword here.
    static const Look kLooks[kUnitKindCount] = {
        // 1 swordsman: open helm, mail shirt and tabard, sword and round shield.
        {kSwordsmanHead, kSteel, kIron, kDarkLeather, kSkinRamp, kIron, kDarkLeather, kDarkLeather,
         kIceMagic, kGold, Weapon::Sword, Shield::Round, kTabard | kEmblem, false, false, false,
         true},
        // 2 spearman: kettle hat, light padded coat, long spear with a pennant.
        {kSpearmanHead, kIron, kIron, kDarkLeather, kSkinRamp, kPadding, kIron, kDarkLeather,
         kIceMagic, kGold, Weapon::Spear, Shield::None, kSash},
        // 3 archer: green hood, short cape, bow and quiver.
        {kArcherHead, kForest, kForest, kLeather, kSkinRamp, kForest, kLeather, kDarkLeather,
         kIceMagic, kGold, Weapon::Bow, Shield::None, kCape, false, false, true},
        // 4 mage: tall hat, long robe, staff with an ice orb.
        {kMageHead, kMageRobe, kMageRobe, kDarkLeather, kSkinRamp, kMageRobe, kMageRobe,
         kDarkLeather, kIceMagic, kGold, Weapon::Staff, Shield::None, kSash, true},
        // 5 knight: plumed great helm, full plate, two-handed sword.
        {kKnightHead, kSteel, kSteel, kDarkLeather, kSkinRamp, kSteel, kIron, kIron, kIceMagic,
         kGold, Weapon::Greatsword, Shield::None, kPlume | kTabard, false, true, false, true},
        // 6 priest: white cowl and robe, holy staff.
        {kPriestHead, kCloth, kCloth, kLeather, kSkinRamp, kCloth, kCloth, kLeather, kGoldRamp,
         kGold, Weapon::HolyStaff, Shield::None, kSash, true},
        // 7 crossbowman: mail coif under a leather cap, mustard jacket, crossbow.
        {kCrossbowHead, kIron, kDarkLeather, kDarkLeather, kSkinRamp, kMustard, kIron, kDarkLeather,
         kIceMagic, kGold, Weapon::Crossbow, Shield::None, kTabard, false, false, true},
        // 8 berserker: horned helm, red beard, bare chest, great axe.
        {kBerserkerHead, kIron, kIron, kGinger, kSkinRamp, kSkinRamp, kDarkLeather, kFur, kEmber,
         kGold, Weapon::Axe, Shield::None, kSash, false, true, false, false, true},
        // 9 warlock: dark hood with glowing eyes, dark robe, skull staff.
        {kWarlockHead, kDarkRobe, kDarkRobe, kDarkLeather, kSkinRamp, kDarkRobe, kDarkRobe, kShade,
         kVioletRamp, kGold, Weapon::SkullStaff, Shield::None, kSash, true},
        // 10 hunter: fur cap with a feather, leather vest, longbow (brown, where the archer is
        // green).
        {kHunterHead, kLeather, kLeather, kDarkLeather, kTanSkin, kLeather, kDarkLeather,
         kDarkLeather, kIceMagic, kYellow, Weapon::Longbow, Shield::None, kSash, false, false,
         true},
        // 11 paladin: winged golden helm, plate and cape, hammer and kite shield.
        {kPaladinHead, kGoldRamp, kGoldRamp, kDarkLeather, kSkinRamp, kSteel, kIron, kIron,
         kGoldRamp, kGold, Weapon::Hammer, Shield::Kite, kCape | kEmblem, false, true, false, true},
        // 12 elementalist: wild white hair and circlet, ember robe, fire staff.
        {kElementalistHead, kGoldRamp, kGoldRamp, kWhiteHair, kSkinRamp, kEmber, kEmber,
         kDarkLeather, kEmber, kGold, Weapon::ElementStaff, Shield::None, kSash, true},
    };
    // The assert is gone in builds with NDEBUG, so callers must make sure of 1 to 12 themselves.
    assert(IsUnitNumber(unitNumber));
    return kLooks[unitNumber - 1];
}

Legend HeadLegend(const Look& k, const Ramp& accent) {
    using namespace pal;
    // Only X, Y and x come from the side, so a head map decides by its letters which pixels differ
    // between the sides.
    return {{{'A', k.gear.mid}, {'L', k.gear.hi},  {'a', k.gear.lo},   {'C', k.gear2.mid},
             {'c', k.gear2.lo}, {'D', k.gear2.hi}, {'H', k.hair.mid},  {'J', k.hair.hi},
             {'d', k.hair.lo},  {'S', k.skin.mid}, {'h', k.skin.hi},   {'s', k.skin.lo},
             {'e', kOutline},   {'X', accent.mid}, {'Y', accent.hi},   {'x', accent.lo},
             {'G', kGold},      {'y', kYellow},    {'g', kBronze},     {'W', kWhite},
             {'w', kAsh},       {'k', kNight},     {'M', k.magic.mid}, {'N', k.magic.hi},
             {'B', kSand},      {'b', kTan},       {'F', k.feather}}};
}

// The head drawn into its own 14x16 image.
PixelImage PaintHead(const Look& k, const Ramp& accent) {
    PixelImage img(14, 16);
    Canvas c(img);
    // Maps differ in height and are aligned at the bottom: 11 rows start at row 5, the mage's 16
    // at row 0. More than 16 would start above the image.
    c.Stamp(0, 16 - int(k.head.size()), k.head, HeadLegend(k, accent));
    return img;
}

// Directions in image space: 0 degrees points down, 90 forward (left), 180 up.
Vec2 Dir(float degrees) {
    float r = degrees * kDeg2Rad;
    return {-std::sin(r), std::cos(r)};
}
Vec2 Perp(Vec2 d) {
    // A quarter turn: for a weapon held straight up, (0, -1), this is (1, 0), towards the figure's
    // back.
    return {-d.y, d.x};
}
int R(float v) {
    return int(std::lround(v));
}

struct Pose {
    int dx = 0, dy = 0;      // upper body shift: lean and bob
    Vec2 weaponHand{-3, 4};  // from its shoulder
    Vec2 otherHand{-1, 5};   // the hand without the weapon, from its shoulder
    float weapon = 160;      // weapon direction
    float reach = 0;         // weapon pushed along its direction
    // Offsets from the hip along x, and pixels off the ground. With kneel set, Legs ignores all
    // four.
    int frontFoot = 0, backFoot = 0, frontLift = 0, backLift = 0;
    bool kneel = false;
    int swoosh = 0;  // 1 high arc, 2 low arc
    int glow = 0;    // magic at the weapon's tip, 1..3
    bool nocked = false, drawn = false, flash = false, thrust = false;
    float fall = 0;    // degrees fallen backwards
    float fade = 1;    // alpha of the figure
    float whiten = 0;  // hit flash
};

Pose RestPose(Grip g) {
    // Two-handed, polearm and crossbow grips set no otherHand because OtherHand() works it out
    // from the weapon for them.
    Pose p;
    switch (g) {
        case Grip::OneHand:
            p.weaponHand = {-4, 4}, p.weapon = 132, p.otherHand = {-7, 4};
            break;
        case Grip::TwoHand:
            p.weaponHand = {-3, 4}, p.weapon = 150;
            break;
        case Grip::Polearm:
            p.weaponHand = {-3, 4}, p.weapon = 178;
            break;
        case Grip::Bow:
            p.weaponHand = {-4, 3}, p.weapon = 65, p.otherHand = {0, 5};
            break;
        case Grip::Crossbow:
            p.weaponHand = {-4, 3}, p.weapon = 75;
            break;
        case Grip::Staff:
            p.weaponHand = {-3, 4}, p.weapon = 176, p.otherHand = {0, 5};
            break;
    }
    return p;
}

Pose MakePose(Grip g, AnimState s, int f) {
    // Starts from the rest pose, and each state changes only what it needs. f indexes tables of
    // four without a check, so it must be 0 to 3; PaintUnitFrame clamps it first, which is enough
    // as long as kUnitFramesPerState is not above 4.
    Pose p = RestPose(g);
    switch (s) {
        case AnimState::Idle: {
            static constexpr int kBob[4] = {0, 0, 1, 1};
            p.dy = kBob[f];
            break;
        }
        case AnimState::Walk: {
            // Long strides and a forward lean, so that walking reads apart from standing.
            static constexpr int kFront[4] = {-4, 0, 3, 0}, kBack[4] = {3, 0, -4, 0};
            static constexpr int kSwing[4] = {2, 0, -2, 0};
            // The feet are farthest apart in frames 0 and 2 and pass each other in 1 and 3, when
            // the body rises a pixel and the foot coming forward is lifted: the back one in 1, on
            // its way from 3 to -4.
            p.frontFoot = kFront[f], p.backFoot = kBack[f];
            p.dy = (f % 2) ? -1 : 0;
            p.dx = -1;
            p.backLift = f == 1, p.frontLift = f == 3;
            // The weapon hand swings against the front foot: 2 back while that foot is 4 forward.
            // The change to otherHand has no effect for grips that take that hand from the weapon.
            p.weaponHand.x += kSwing[f];
            p.otherHand.x -= kSwing[f];
            break;
        }
        case AnimState::MeleeAttack: {
            if (g == Grip::Polearm) {
                static constexpr float kHandX[4] = {0, -4, -5, -3}, kReach[4] = {-2, 3, 5, 0};
                static constexpr float kAngle[4] = {95, 92, 90, 130};
                static constexpr int kLean[4] = {1, -1, -2, 0}, kFoot[4] = {0, -2, -3, 0};
                // A spear stabs: it stays almost level for three frames while hand, reach and lean
                // carry it forward, instead of turning through an arc as in the other branch.
                p.weaponHand = {kHandX[f], 2}, p.reach = kReach[f], p.weapon = kAngle[f];
                p.dx = kLean[f], p.frontFoot = kFoot[f], p.thrust = f == 2;
            } else {
                static constexpr Vec2 kHand[4] = {{1, -3}, {-4, -1}, {-5, 3}, {-3, 4}};
                static constexpr float kAngle[4] = {200, 110, 55, 120};
                static constexpr int kLean[4] = {2, -1, -3, -1};
                p.weaponHand = kHand[f], p.weapon = kAngle[f], p.dx = kLean[f];
                p.swoosh = f == 1 ? 1 : f == 2 ? 2 : 0;
                p.frontFoot = f == 2 ? -3 : f == 1 ? -1 : 0;
            }
            break;
        }
        case AnimState::RangedAttack: {
            if (g == Grip::Bow) {
                static constexpr Vec2 kBowHand[4] = {{-5, 0}, {-6, 0}, {-6, 0}, {-4, 2}};
                static constexpr Vec2 kString[4] = {{-2, 0}, {1, 0}, {2, -1}, {0, 4}};
                static constexpr float kAngle[4] = {95, 92, 92, 80};
                p.weaponHand = kBowHand[f], p.otherHand = kString[f], p.weapon = kAngle[f];
                // The string hand moves back from -2 to 1 with the arrow nocked, then frame 2 lets
                // go: nocked and drawn turn false together, so the arrow vanishes and the string
                // straightens as the flash appears.
                p.nocked = f < 2, p.drawn = f < 2, p.flash = f == 2;
            } else if (g == Grip::Crossbow) {
                static constexpr float kAngle[4] = {92, 92, 100, 85};
                static constexpr int kLean[4] = {0, -1, 1, 0};
                p.weaponHand = {-5, 0}, p.weapon = kAngle[f], p.dx = kLean[f];
                p.nocked = f < 2, p.flash = f == 2;
            } else {
                // Everyone else throws with the weapon hand.
                static constexpr Vec2 kHand[4] = {{2, -3}, {-5, -1}, {-6, 1}, {-3, 4}};
                static constexpr float kAngle[4] = {200, 100, 80, 150};
                static constexpr int kLean[4] = {1, -1, -2, 0};
                p.weaponHand = kHand[f], p.weapon = kAngle[f], p.dx = kLean[f];
                p.flash = f == 2;
            }
            break;
        }
        case AnimState::MagicAttack: {
            static constexpr Vec2 kHand[4] = {{-2, -3}, {-4, -2}, {-6, 0}, {-3, 3}};
            static constexpr float kAngle[4] = {178, 145, 115, 165};
            static constexpr int kGlow[4] = {1, 2, 3, 1};
            static constexpr int kLean[4] = {1, 0, -2, 0};
            p.weaponHand = kHand[f], p.weapon = kAngle[f], p.glow = kGlow[f], p.dx = kLean[f];
            // At the staff's angles a bow or crossbow would aim at the sky, so it is turned 60
            // degrees down: 178 becomes 118.
            if (g == Grip::Bow || g == Grip::Crossbow) p.weapon = kAngle[f] - 60;
            break;
        }
        case AnimState::Death: {
            // The hit itself: knocked back two pixels and whitened. Later frames build on the
            // kneeling pose, which Figure then turns by fall as a finished picture.
            if (f == 0) p.dx = 2, p.whiten = 0.55f, p.weaponHand.y -= 2;
            // Along the body, so that it lies flat once the body has fallen.
            if (f >= 1) p.kneel = true, p.dy = 3, p.dx = 1, p.weapon = 178, p.weaponHand = {-2, 3};
            if (f == 2) p.fall = 50;
            if (f == 3) p.fall = 90, p.fade = 0.8f;
            break;
        }
    }
    return p;
}

class FigurePainter {
  public:
    FigurePainter(const Look& look, const Ramp& accent, const Pose& pose)
        : k_(look), accent_(accent), p_(pose), grip_(GripOf(look.weapon)) {}

    // The figure without shadow or effects, outlined; standing figures also get the rim, if any.
    PixelImage Figure(Rgba8 rim = pal::kClear) {
        PixelImage img(kUnitFrameSize, kUnitFrameSize);
        Canvas c(img);
        // Painted from back to front, so the order is the depth: cape, quiver and far arm lie
        // behind the legs and torso, and the near arm comes after the weapon so that its hand
        // closes over the grip.
        if (k_.accents & kCape) Cape(c);
        if (k_.quiver) Quiver(c);
        Arm(c, farShoulder(), OtherHand(), k_.torso.lo);
        Legs(c);
        Torso(c);
        // The map's columns 3 to 10 land on x 12 to 19 and its last row on 15, right above the
        // torso, which starts at row 16, all before the pose's shift.
        c.Blit(PaintHead(k_, accent_), 9 + p_.dx, p_.dy);
        // A shield is held forward on the far arm, in front of the body.
        if (k_.shield != Shield::None) ShieldAt(c, OtherHand());
        WeaponAt(c, WeaponHand());
        Arm(c, nearShoulder(), WeaponHand(), k_.torso.mid);
        // Tinted before the outline is drawn, so that a whitened figure keeps its dark edge.
        if (p_.whiten > 0) c.Tint(pal::kWhite, p_.whiten);
        if (p_.fall > 0) img = Fallen(img);
        // The outline follows the turn, because rotating a one-pixel line would break it up.
        Canvas(img).Outline(pal::kOutline);
        // Runs round the outline just drawn, so it has to come second. A fallen figure gets none,
        // and a rim with zero alpha is skipped.
        if (rim.a && p_.fall <= 0) Canvas(img).Outline(rim);
        if (p_.fade < 1) Canvas(img).Fade(p_.fade);
        return img;
    }

    void Effects(Canvas& c) {
        Vec2 d = Dir(p_.weapon);
        // The point where the weapon ends, including its reach: a spear pushed by 5 gives 14 + 5 =
        // 19 pixels from the hand.
        Vec2 tip = WeaponHand() + d * (TipLength() + p_.reach);
        if (p_.swoosh) Swoosh(c);
        if (p_.thrust)
            for (int i = 0; i < 3; ++i)
                c.Line(R(tip.x) - 2 - i * 2, R(tip.y) - 2 + i * 2, R(tip.x) - 5 - i * 2,
                       R(tip.y) - 2 + i * 2, WithAlpha(pal::kWhite, 170));
        if (p_.flash) {
            // For a bow or crossbow the flash sits 4 pixels in front of the hand, where the shot
            // leaves, rather than at TipLength.
            Vec2 at = grip_ == Grip::Bow || grip_ == Grip::Crossbow ? WeaponHand() + d * 4 : tip;
            Spark(c, at, 2, pal::kYellow);
        }
        if (p_.glow) Glow(c, tip, p_.glow);
    }

  private:
    // Held by reference, so look, accent and pose must outlive the painter; PaintUnitFrame keeps
    // them beside it.
    const Look& k_;
    const Ramp& accent_;
    const Pose& p_;
    Grip grip_;

    // Added to the shoulders and matched by torso and head but not by the legs, which is why
    // leaning and bobbing leave the feet where they are.
    Vec2 up() const { return {float(p_.dx), float(p_.dy)}; }
    Vec2 nearShoulder() const { return Vec2{14, 17} + up(); }
    Vec2 farShoulder() const { return Vec2{18, 17} + up(); }
    Vec2 WeaponHand() const { return nearShoulder() + p_.weaponHand; }
    Vec2 OtherHand() const {
        // Three pixels further along the shaft for two-handed weapons, three back towards the
        // stock for a crossbow, so the second hand stays on the weapon at any angle. Otherwise the
        // pose decides.
        if (grip_ == Grip::TwoHand || grip_ == Grip::Polearm)
            return WeaponHand() + Dir(p_.weapon) * 3;
        if (grip_ == Grip::Crossbow) return WeaponHand() - Dir(p_.weapon) * 3;
        return farShoulder() + p_.otherHand;
    }
    float TipLength() const {
        // These follow the shapes in WeaponAt, since Effects places glow and flash by them: the
        // sword's blade ends at 10, the greatsword's at 13, and the default 10 lies at or near the
        // centre of each staff's head. Change both together.
        switch (k_.weapon) {
            case Weapon::Sword:
                return 10;
            case Weapon::Spear:
                return 14;
            case Weapon::Greatsword:
                return 13;
            case Weapon::Axe:
                return 10;
            case Weapon::Hammer:
                return 9;
            case Weapon::Bow:
            case Weapon::Longbow:
                return 3;
            case Weapon::Crossbow:
                return 6;
            default:
                return 10;
        }
    }

    void Arm(Canvas& c, Vec2 shoulder, Vec2 hand, Rgba8 sleeve) {
        Rgba8 arm = k_.bareChest ? k_.skin.lo : sleeve;
        c.ThickLine(R(shoulder.x), R(shoulder.y), R(hand.x), R(hand.y), 2, arm);
        c.Fill(R(hand.x), R(hand.y), 2, 2, k_.skin.mid);
    }

    void Legs(Canvas& c) {
        int hipY = 23 + (p_.kneel ? 2 : 0);
        auto leg = [&](int hipX, int foot, int lift, Rgba8 color, Rgba8 boot) {
            // A front foot at -4 gives fx = 10, with the boot on columns 9 to 11. Kneeling
            // overrides this: the front foot, whose hip is at 14, goes 3 forward and the back one
            // 1 back, both on the ground.
            int fx = hipX + foot, fy = 27 - lift;
            if (p_.kneel) fx = hipX + (hipX < 16 ? -3 : 1), fy = 27;
            c.ThickLine(hipX, hipY, fx, fy - 1, 2, color);
            c.Fill(fx - 1, fy, 3, 2, boot);
        };
        leg(17, p_.backFoot, p_.backLift, k_.legs.lo, k_.boots.lo);
        leg(14, p_.frontFoot, p_.frontLift, k_.legs.mid, k_.boots.mid);
    }

    void Torso(Canvas& c) {
        int x = (k_.bulky ? 12 : 13) + p_.dx, y = 16 + p_.dy, w = k_.bulky ? 9 : 7;
        if (k_.robe) {
            // The hem stays at row 27 whatever dy is, so the skirt stretches or shortens while the
            // body bobs. Even kneeling, with y = 19, two rows are left for the shaded strip.
            int hem = 27;
            c.Polygon({{float(x), float(y + 5)},
                       {float(x + w), float(y + 5)},
                       {float(x + w + 2), float(hem)},
                       {float(x - 2), float(hem)}},
                      k_.torso.mid);
            c.Fill(x + w - 1, y + 6, 2, hem - y - 6, k_.torso.lo);
            c.Fill(x - 1, hem - 1, w + 3, 1, pal::kGold);
        }
        c.ShadedBox(x, y, w, 7, k_.torso);
        if (k_.bareChest) {
            c.Fill(x, y, w, 2, pal::kWood);  // fur collar
            c.Dither(x, y, w, 2, pal::kSand, 6);
            c.Fill(x + 2, y + 4, 1, 1, k_.skin.lo);
        }
        if (k_.accents & kTabard) {
            // Eight rows from y + 1, so the tabard hangs two rows below the seven-row torso. The
            // belt is painted later and crosses it.
            c.Fill(x + 1, y + 1, 3, 8, accent_.mid);
            c.Fill(x + 1, y + 1, 1, 8, accent_.hi);
            c.Fill(x + 2, y + 3, 1, 2, pal::kYellow);
        }
        if (k_.accents & kSash) {
            // A waist band with a tail hanging at the back.
            c.Fill(x, y + 4, w, 2, accent_.mid);
            c.Fill(x, y + 4, w, 1, accent_.hi);
            c.Fill(x + w - 2, y + 6, 2, 3, accent_.lo);
        } else if (!k_.robe) {
            c.Fill(x, y + 5, w, 1, pal::kUmber);  // belt
            c.Fill(x + 1, y + 5, 1, 1, pal::kGold);
        }
        // The shoulder plate has no material of its own: it is gold when the headgear's light tone
        // is kYellow and steel otherwise.
        if (k_.pauldron)
            c.ShadedBox(x - 1, y - 1, 4, 3,
                        k_.gear.hi == pal::kYellow ? pal::kGoldRamp : pal::kSteel);
    }

    void Cape(Canvas& c) {
        int x = 17 + p_.dx, y = 16 + p_.dy;
        // Movement widens the hem at the back: 0 when standing, 2 + 1 = 3 in the first walk frame,
        // where the foot is out and the body leans forward.
        int flap = (p_.frontFoot != 0 ? 2 : 0) + (p_.dx < 0 ? 1 : 0);
        c.Polygon({{float(x - 1), float(y)},
                   {float(x + 3), float(y)},
                   {float(x + 5 + flap), float(y + 10)},
                   {float(x), float(y + 10)}},
                  accent_.lo);
        c.Polygon({{float(x - 1), float(y)},
                   {float(x + 2), float(y)},
                   {float(x + 3 + flap), float(y + 9)},
                   {float(x), float(y + 9)}},
                  accent_.mid);
    }

    void Quiver(Canvas& c) {
        int x = 19 + p_.dx, y = 14 + p_.dy;
        c.ThickLine(x, y + 2, x + 2, y + 9, 2, pal::kBrown);
        c.Fill(x - 1, y, 2, 2, pal::kWhite);
        c.Fill(x + 1, y - 1, 1, 2, accent_.mid);
    }

    void WeaponAt(Canvas& c, Vec2 hand) {
        using namespace pal;
        // d runs along the weapon and q across it. The shapes below are built from multiples of
        // these two, so they turn with the pose; at 90 degrees d is (-1, 0) and q is (0, -1).
        Vec2 d = Dir(p_.weapon), q = Perp(d);
        Vec2 h = hand + Vec2{0.5f, 0.5f} + d * p_.reach;
        auto line = [&](Vec2 a, Vec2 b, Rgba8 col, int w = 1) {
            c.ThickLine(R(a.x), R(a.y), R(b.x), R(b.y), w, col);
        };
        // The side of the weapon that faces the foe.
        Vec2 fwd = q.x < 0 ? q : q * -1.0f;
        switch (k_.weapon) {
            case Weapon::Sword:
                line(h + d * 2, h + d * 10, kAsh, 2);
                line(h + d * 2, h + d * 9, kSilver);
                line(h + d * 1.5f - q * 2, h + d * 1.5f + q * 2, kGold);
                line(h - d * 1, h, kBrown);
                break;
            case Weapon::Greatsword:
                line(h + d * 2, h + d * 13, kSilver, 2);
                line(h + d * 3, h + d * 12, kWhite);
                line(h + d * 1.5f - q * 3, h + d * 1.5f + q * 3, kGold);
                line(h - d * 2, h, kBrown);
                c.Plot(R((h - d * 3).x), R((h - d * 3).y), kGold);
                break;
            case Weapon::Spear: {
                line(h - d * 7, h + d * 10, kWood);
                Vec2 t = h + d * 10;
                c.Polygon({t + q * 1.6f, t + d * 5, t - q * 1.6f}, kSilver);
                Vec2 back = q.x > 0 ? q : q * -1.0f;
                c.Polygon({h + d * 9, h + d * 9 + back * 4 - d * 1, h + d * 6}, accent_.mid);
                break;
            }
            case Weapon::Axe: {
                line(h - d * 4, h + d * 10, kWood);
                Vec2 t = h + d * 8;
                // The blade extends along fwd, whichever of q and -q points left. Held upright, q
                // is (1, 0) and fwd (-1, 0).
                c.Polygon({t - d * 2.5f, t + fwd * 5 - d * 3.5f, t + fwd * 6,
                           t + fwd * 5 + d * 3.5f, t + d * 2.5f},
                          kAsh);
                c.Polygon({t + fwd * 4.5f - d * 3, t + fwd * 6, t + fwd * 4.5f + d * 3}, kSilver);
                c.Polygon({t - d * 1.5f, t - fwd * 3, t + d * 1.5f}, kStone);
                break;
            }
            case Weapon::Hammer: {
                line(h - d * 2, h + d * 8, kWood);
                Vec2 t = h + d * 8;
                c.Polygon({t - q * 3 - d * 1.5f, t + q * 3 - d * 1.5f, t + q * 3 + d * 2,
                           t - q * 3 + d * 2},
                          kGold);
                line(t - q * 2.5f, t + q * 2.5f, kYellow);
                break;
            }
            case Weapon::Staff:
                line(h - d * 8, h + d * 8, kWood);
                line(h + d * 8 - q, h + d * 9 - q * 2, kBronze);
                line(h + d * 8 + q, h + d * 9 + q * 2, kBronze);
                // Centred 10 from the hand, the distance TipLength gives for a staff, so that the
                // magic glow surrounds the orb.
                c.Ball((h + d * 10).x, (h + d * 10).y, 2.2f, k_.magic);
                break;
            case Weapon::HolyStaff: {
                line(h - d * 8, h + d * 8, kGold);
                Vec2 t = h + d * 10.5f;
                c.Ring(t.x, t.y, 3, 1.2f, kYellow);
                line(t - d * 2.5f, t + d * 3, kGold);
                line(t - q * 2.5f, t + q * 2.5f, kGold);
                c.Plot(R(t.x), R(t.y), kWhite);
                break;
            }
            case Weapon::SkullStaff: {
                line(h - d * 8, h + d * 3, kNight);
                line(h + d * 3, h + d * 8 + q, kSlate);
                Vec2 t = h + d * 9.5f;
                c.Disc(t.x, t.y, 2.3f, kSilver);
                c.Plot(R(t.x - 1), R(t.y), kNight);
                c.Plot(R(t.x + 0.6f), R(t.y), kNight);
                c.Fill(R(t.x - 1), R(t.y + 1.5f), 2, 1, kAsh);
                break;
            }
            case Weapon::ElementStaff: {
                line(h - d * 8, h + d * 7, kBrown);
                line(h + d * 7, h + d * 10 + q * 2, kWood);
                line(h + d * 7, h + d * 10 - q * 2, kWood);
                c.Ball((h + d * 10).x, (h + d * 10).y, 2, k_.magic);
                break;
            }
            case Weapon::Bow:
            case Weapon::Longbow: {
                float len = k_.weapon == Weapon::Longbow ? 9.0f : 7.0f;
                Rgba8 wood = k_.weapon == Weapon::Longbow ? kBrown : kWood;
                Vec2 prev = h + q * len - d * 2.5f;
                for (int i = -8; i <= 8; ++i) {
                    float t = i / 8.0f;
                    // A parabola through the hand: at the middle t is 0 and the wood passes
                    // through the grip, at the ends t * t is 1 and it lies 2.5 behind.
                    Vec2 pt = h + q * (t * len) - d * (2.5f * t * t);
                    line(prev, pt, wood);
                    prev = pt;
                }
                Vec2 tipA = h + q * len - d * 2.5f, tipB = h - q * len - d * 2.5f;
                // The string runs from tip to tip through pull. A drawn bow puts pull at the other
                // hand, found as in OtherHand() plus the same half pixel as h; at rest it is
                // midway between the tips, which makes the string straight.
                Vec2 pull =
                    p_.drawn ? (farShoulder() + p_.otherHand + Vec2{0.5f, 0.5f}) : h - d * 2.5f;
                line(tipA, pull, kSilver);
                line(pull, tipB, kSilver);
                if (p_.nocked) {
                    line(pull, h + d * 3, kSand);
                    c.Plot(R((h + d * 3).x), R((h + d * 3).y), kSilver);
                }
                break;
            }
            case Weapon::Crossbow: {
                line(h - d * 3, h + d * 5, kWood, 2);
                Vec2 t = h + d * 4;
                Vec2 tipA = t + q * 4 - d * 1.5f, tipB = t - q * 4 - d * 1.5f;
                line(tipA, t, kStone);
                line(t, tipB, kStone);
                // Loaded, the string is pulled back to the hand; released, it lies 3 in front,
                // almost level with the bow's tips at 2.5.
                Vec2 nock = p_.nocked ? h : h + d * 3;
                line(tipA, nock, kSilver);
                line(nock, tipB, kSilver);
                if (p_.nocked) line(h, h + d * 6, kAsh);
                break;
            }
        }
    }

    void ShieldAt(Canvas& c, Vec2 hand) {
        using namespace pal;
        Vec2 h = hand + Vec2{0.0f, 1.0f};
        if (k_.shield == Shield::Round) {
            c.Disc(h.x, h.y, 4.5f, kStone);
            c.Disc(h.x - 0.3f, h.y - 0.3f, 3.6f, kWood);
            c.Dither(R(h.x) - 3, R(h.y) - 3, 7, 7, kBrown, 3);
            c.Fill(R(h.x) - 1, R(h.y) - 3, 2, 7, accent_.mid);
            c.Fill(R(h.x) - 3, R(h.y) - 1, 7, 2, accent_.mid);
            c.Fill(R(h.x) - 1, R(h.y) - 1, 2, 2, kSilver);
        } else {
            float x = h.x - 1, y = h.y - 5;
            c.Polygon({{x - 4, y}, {x + 4, y}, {x + 4, y + 5}, {x, y + 10}, {x - 4, y + 5}}, kGold);
            c.Polygon(
                {{x - 3, y + 1}, {x + 3, y + 1}, {x + 3, y + 5}, {x, y + 8.5f}, {x - 3, y + 5}},
                kWhite);
            c.Fill(R(x) - 1, R(y) + 2, 1, 5, accent_.mid);
            c.Fill(R(x) - 2, R(y) + 3, 3, 1, accent_.mid);
        }
    }

    // A fallen body: turned back about the feet and laid at the bottom of the frame.
    PixelImage Fallen(const PixelImage& upright) {
        PixelImage turned = Rotate(upright, -p_.fall, {16, 28});
        int minX = 99, maxX = -1, maxY = -1;
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x)
                if (turned.at(x, y).a)
                    minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        // Nothing opaque was found, so there is no box to place; the starting values would give a
        // meaningless shift.
        if (maxX < 0) return turned;
        // Centres the body's box on column 16 and puts its lowest row on 28, the row of the soles.
        // A box from 4 to 23 with its bottom at 24 moves right by 16 - 14 = 2 and down by 4.
        int shiftX = 16 - (minX + maxX + 1) / 2, shiftY = 28 - maxY;
        PixelImage out(turned.width, turned.height);
        Canvas(out).Blit(turned, shiftX, shiftY);
        return out;
    }

    void Swoosh(Canvas& c) {
        Vec2 centre = farShoulder() + Vec2{-1, 2};
        // Each arc covers the weapon's move since the previous frame with some to spare: 205 to
        // 105 degrees for a swing from 200 to 110, 140 to 35 for one from 110 to 55.
        float from = p_.swoosh == 1 ? 205 : 140, to = p_.swoosh == 1 ? 105 : 35;
        for (int i = 0; i <= 12; ++i) {
            float t = i / 12.0f;
            Vec2 d = Dir(from + (to - from) * t);
            // Opacity climbs from 60 to 210 along the sweep, so the trail is brightest at the end
            // the weapon is moving towards.
            uint8_t a = uint8_t(60 + 150 * t);
            for (float r = 9; r <= 11; r += 1)
                c.Plot(R(centre.x + d.x * r), R(centre.y + d.y * r), WithAlpha(pal::kWhite, a));
        }
    }

    void Spark(Canvas& c, Vec2 at, int size, Rgba8 col) {
        int x = R(at.x), y = R(at.y);
        for (int i = -size; i <= size; ++i) {
            c.Plot(x + i, y, col);
            c.Plot(x, y + i, col);
        }
        c.Plot(x, y, pal::kWhite);
    }

    void Glow(Canvas& c, Vec2 at, int size) {
        const Ramp& m = k_.magic;
        // Sizes 1, 2 and 3 give halos of 3, 4.5 and 6 pixels. The core would be 0.9 at size 1 and
        // is held at 1 so that it shows.
        float halo = 1.5f + size * 1.5f;
        c.Disc(at.x, at.y, halo, WithAlpha(m.mid, 90));
        c.Disc(at.x, at.y, halo * 0.6f, WithAlpha(m.hi, 200));
        c.Disc(at.x, at.y, std::max(1.0f, halo * 0.3f), pal::kWhite);
        if (size >= 3) {
            // Only the strongest glow, in the third casting frame, gets a ring at 8.5 pixels and
            // four sparks on the diagonals at 9.5.
            c.Ring(at.x, at.y, halo + 2.5f, 1, WithAlpha(m.hi, 160));
            for (int i = 0; i < 4; ++i) {
                Vec2 d = Dir(45.0f + 90.0f * i);
                Spark(c, at + d * (halo + 3.5f), 1, m.hi);
            }
        }
    }
};

}  // namespace

PixelImage PaintUnitFrame(int unitNumber, int side, AnimState state, int frame) {
    const Look& look = LookOf(unitNumber);
    Ramp accent = pal::SideAccent(side);
    // A frame number out of range becomes the first or last one, since MakePose indexes its tables
    // unchecked.
    Pose pose = MakePose(GripOf(look.weapon), state, std::clamp(frame, 0, kUnitFramesPerState - 1));
    FigurePainter painter(look, accent, pose);
    PixelImage out(kUnitFrameSize, kUnitFrameSize);
    Canvas c(out);
    // Only the last death frame, with a fall of 90, exceeds 60 and gets the wider shadow for a
    // lying body; at 50 it stays at 6.
    float shadow = pose.fall > 60 ? 9.0f : 6.0f;
    c.Ellipse(16, 28.5f, shadow, 1.8f, pal::kShadow);
    // The enemy's figure (side 1) is ringed in its side's colour, so foes read apart at a glance.
    c.Blit(painter.Figure(side != 0 ? pal::kFoeRim : pal::kClear), 0, 0);
    // Painted on the finished frame, so effects lie over the figure and get neither its outline
    // nor its rim.
    if (state != AnimState::Death) painter.Effects(c);
    return out;
}

PixelImage PaintUnitSheet(int unitNumber, int side) {
    // One row per state in enum order and one column per frame, so MeleeAttack frame 1 starts at x
    // = 1 and y = 2 frame sizes. A new state needs kAnimStateCount raised with it.
    PixelImage sheet(kUnitFrameSize * kUnitFramesPerState, kUnitFrameSize * kAnimStateCount);
    Canvas c(sheet);
    for (int s = 0; s < kAnimStateCount; ++s)
        for (int f = 0; f < kUnitFramesPerState; ++f)
            c.Blit(PaintUnitFrame(unitNumber, side, AnimState(s), f), f * kUnitFrameSize,
                   s * kUnitFrameSize);
    return sheet;
}

PixelImage PaintUnitPortrait(int unitNumber) {
    using namespace pal;
    const Look& look = LookOf(unitNumber);
    const Ramp& accent = kFriendAccent;
    PixelImage out(kPortraitSize, kPortraitSize);
    Canvas c(out);
    // Background by the way the kind fights.
    static const Ramp kBack[3] = {
        {kCoral, kCrimson, kWine}, {kLime, kLeaf, kMoss}, {kLilac, kViolet, kPlum}};
    // The index is the attack type, so kBack must stay in the order 0 melee, 1 ranged, 2 magic.
    const Ramp& back = kBack[DefaultAttackType(unitNumber)];
    c.Fill(0, 0, 32, 32, back.lo);
    // The level falls from 16 at y = 2 through 8 at y = 14 to 0 at y = 26. Further down the
    // formula goes negative, to -2 at y = 29, and the clamp keeps it at 0.
    for (int y = 2; y < 30; ++y)
        c.Dither(2, y, 28, 1, back.mid, std::clamp(16 - (y - 2) * 16 / 24, 0, 16));
    c.Disc(16, 13, 11, WithAlpha(back.hi, 70));

    // Painted apart from the background, so that the eye search and the outline below see only the
    // bust.
    PixelImage bust(32, 32);
    Canvas b(bust);
    // Shoulders.
    int w = look.bulky ? 26 : 22, x = 16 - w / 2;
    b.Polygon({{float(x + 3), 24}, {float(x + w - 3), 24}, {float(x + w), 32}, {float(x), 32}},
              look.torso.mid);
    b.Fill(x + w - 5, 25, 4, 7, look.torso.lo);
    b.Fill(x + 3, 24, w - 6, 1, look.torso.hi);
    if (look.bareChest) b.Dither(x + 2, 24, w - 4, 3, kTan, 8);
    if (look.accents & (kTabard | kSash | kCape)) b.Fill(14, 25, 5, 7, accent.mid);
    if (look.pauldron) {
        const Ramp& pad = look.gear.hi == kYellow ? kGoldRamp : kSteel;
        b.Ball(float(x + 3), 27, 4, pad);
        b.Ball(float(x + w - 3), 27, 4, pad);
    }
    b.Fill(13, 20, 6, 5, look.skin.lo);  // neck
    PixelImage head = Upscale(PaintHead(look, accent), 2);
    // Doubled, the head is 28 by 32 and moves up 10, so map row 5 lands on the top edge: the first
    // five rows of tall headgear are cut off, and the last row ends at 21, over the neck. Columns
    // 3 to 10 cover x 9 to 24.
    b.Blit(head, 16 - 13, -10);
    // Eye light and mouth, finer than the head's own pixels.
    for (int y = 0; y < 32; ++y)
        for (int x2 = 0; x2 < 32; ++x2)
            if (bust.at(x2, y) == kOutline && bust.Contains(x2, y - 1) &&
                bust.at(x2, y - 1) != kOutline && bust.Contains(x2 + 1, y) &&
                bust.at(x2 + 1, y) == kOutline)
                bust.at(x2 + 1, y) = kWhite;
    // The loops above must run first, because they find eyes by kOutline pixels. Each eye pixel is
    // now a 2 by 2 block; the match is its upper left pixel, with another tone above and kOutline
    // to the right, and the right one turns white. The lower row fails the test, having kOutline
    // above it.
    b.Outline(kOutline);
    c.Blit(bust, 0, 0);
    // Frame.
    c.Frame(0, 0, 32, 32, kOutline);
    c.Frame(1, 1, 30, 30, kGold);
    c.Fill(1, 30, 30, 1, kBronze);
    c.Fill(30, 1, 1, 30, kBronze);
    return out;
}

}  // namespace pk::game
