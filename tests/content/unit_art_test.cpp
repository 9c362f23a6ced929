/*
 * Compares the painted units pixel by pixel, through the frames and portraits that the art code
 * returns. Pixels cuts a sprite out of its image, and the tests then count differing pixels with
 * Differing or measure the figure's extent with OpaqueBox. The EveryKind tests run once for each
 * unit number, while the UnitArt tests compare kinds with each other and check the tables and the
 * painter's sheet layout. The thresholds are minimum amounts of difference, so small changes to
 * the art do not break them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/content/art.h"
#include "game/content/pixel_canvas.h"
#include "game/content/unit_painter.h"

namespace pk::game {
namespace {

// A sprite is only a rectangle within its image, so it has to be cut out before its pixels can be
// compared or counted on their own.
PixelImage Pixels(const SpriteRef& s) {
    return Crop(*s->image, s->x, s->y, s->width, s->height);
}

// Pixels are paired by their index alone, so both images must have the same size; b is read as far
// as a reaches.
int Differing(const PixelImage& a, const PixelImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += !(a.pixels[i] == b.pixels[i]);
    return n;
}

struct Box {
    // The limits start inside out, so the first pixel that counts sets all four. If none counts,
    // width() stays hugely negative instead of looking like a small figure.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    // Both ends belong to the box: columns 3 to 7 make a width of 5.
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

// Pixels with alpha below 200 are left out, so faint ones cannot widen the box.
Box OpaqueBox(const PixelImage& img) {
    Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y).a >= 200)
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x),
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
    return b;
}

// The parameter is the unit number, which starts at 1.
class EveryKind : public ::testing::TestWithParam<int> {};

TEST_P(EveryKind, HasEveryStateWithSolidFramesOfOneSize) {
    const int n = GetParam();
    for (int side : {kSideFriend, kSideFoe})
        for (int s = 0; s < kAnimStateCount; ++s) {
            const auto& frames = UnitFrames(n, AnimState(s), side);
            // This has to stop the test on failure, as the other tests here index frames up to 3
            // without checking the size.
            ASSERT_EQ(frames.size(), size_t(kUnitFramesPerState)) << AnimStateName(AnimState(s));
            for (const SpriteRef& f : frames) {
                ASSERT_TRUE(f && f->image);
                EXPECT_EQ(f->width, kUnitFrameSize);
                EXPECT_EQ(f->height, kUnitFrameSize);
                EXPECT_LE(f->x + f->width, f->image->width);
                EXPECT_LE(f->y + f->height, f->image->height);
                EXPECT_EQ(f->pixelsPerUnit, kUnitPixelsPerUnit);
                EXPECT_GE(OpaqueCount(Pixels(f), 200), 90) << f->name << " is nearly blank";
            }
        }
    SpriteRef portrait = Art().UnitPortrait(n);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->width, kPortraitSize);
    // The count at alpha 255 equals the whole square, so a portrait may not have a single
    // see-through pixel.
    EXPECT_EQ(OpaqueCount(Pixels(portrait), 255), kPortraitSize * kPortraitSize);
}

TEST_P(EveryKind, AnimationsMove) {
    const int n = GetParam();
    PixelImage idle = Pixels(UnitFrames(n, AnimState::Idle)[0]);
    for (AnimState s : {AnimState::Walk, AnimState::MeleeAttack, AnimState::RangedAttack,
                        AnimState::MagicAttack, AnimState::Death}) {
        const auto& frames = UnitFrames(n, s);
        // Every attack and the walk have frames unlike each other and unlike standing still.
        EXPECT_GT(Differing(Pixels(frames[0]), Pixels(frames[2])), 20) << AnimStateName(s);
        EXPECT_GT(Differing(idle, Pixels(frames[1])), 20) << AnimStateName(s);
    }
}

TEST_P(EveryKind, DeathEndsLyingAndStandingIsUpright) {
    const int n = GetParam();
    // A figure on the ground is wider than it is tall, which tells lying from merely crouching or
    // leaning.
    Box lying = OpaqueBox(Pixels(UnitFrames(n, AnimState::Death).back()));
    EXPECT_GT(lying.width(), lying.height());
    Box standing = OpaqueBox(Pixels(UnitFrames(n, AnimState::Walk)[1]));
    EXPECT_GT(standing.height(), lying.height());
}

// The enemy is the same figure in its side's colours, ringed in red while it stands; a fallen
// enemy keeps the plain silhouette.
TEST_P(EveryKind, TheEnemyIsTheSameFigureRingedInRed) {
    const int n = GetParam();
    for (int s = 0; s < kAnimStateCount; ++s) {
        const AnimState state = AnimState(s);
        const int f = state == AnimState::Death ? 3 : 1;  // death: the body on the ground
        // Both sides are taken at the same state and frame, so the pose is equal and what differs
        // comes from the side.
        PixelImage friendFrame = Pixels(UnitFrames(n, state, kSideFriend)[f]);
        PixelImage foeFrame = Pixels(UnitFrames(n, state, kSideFoe)[f]);
        if (state != AnimState::Death) {
            EXPECT_GE(Differing(friendFrame, foeFrame), 3)
                << "no side accent in " << AnimStateName(state);
        }
        int rim = 0;
        for (size_t i = 0; i < friendFrame.pixels.size(); ++i) {
            const Rgba8 f = friendFrame.pixels[i], e = foeFrame.pixels[i];
            // Equal alpha means the outline is unchanged here, so a mere change of colour is
            // passed over and only pixels that the ring may have filled go on.
            if (f.a == e.a) continue;
            // Only empty ground or the soft shadow under the feet turns into the ring.
            ASSERT_LT(f.a, 255) << "the enemy lost part of the figure in " << AnimStateName(state);
            // Effects (a sword's arc, a spell's halo) may pass over parts of the ring.
            rim += e == pal::kFoeRim;
        }
        if (state == AnimState::Death)
            EXPECT_EQ(rim, 0) << "a fallen enemy keeps the plain silhouette";
        else
            EXPECT_GE(rim, 40) << "no ring around the enemy in " << AnimStateName(state);
    }
}

// Range leaves out its end, hence the + 1 to include the last unit.
INSTANTIATE_TEST_SUITE_P(Units, EveryKind, ::testing::Range(1, kUnitKindCount + 1));

TEST(UnitArt, KindsLookDifferent) {
    for (int a = 1; a <= kUnitKindCount; ++a)
        for (int b = a + 1; b <= kUnitKindCount; ++b) {
            EXPECT_GT(Differing(Pixels(UnitFrames(a, AnimState::Idle)[0]),
                                Pixels(UnitFrames(b, AnimState::Idle)[0])),
                      80)
                << "kinds " << a << " and " << b;
            EXPECT_GT(Differing(Pixels(Art().UnitPortrait(a)), Pixels(Art().UnitPortrait(b))), 80)
                << "portraits " << a << " and " << b;
        }
}

TEST(UnitArt, AttackTypesProjectilesAndNames) {
    // Entry n - 1 belongs to unit n: unit 3 expects 1 and unit 4 expects 2.
    const int expected[kUnitKindCount] = {0, 0, 1, 2, 0, 2, 1, 0, 2, 1, 0, 2};
    std::set<std::string> names;
    for (int n = 1; n <= kUnitKindCount; ++n) {
        EXPECT_EQ(DefaultAttackType(n), expected[n - 1]) << n;
        int projectile = DefaultProjectileType(n);
        // Any attack type other than magic expects the arrow, so there is no separate value for a
        // unit that does not shoot.
        EXPECT_EQ(projectile,
                  expected[n - 1] == kAttackMagic ? kProjectileMagicBolt : kProjectileArrow);
        EXPECT_FALSE(UnitDisplayName(n).empty());
        names.insert(UnitDisplayName(n));
    }
    // The set drops duplicates, so the sizes match only if no two units share a name.
    EXPECT_EQ(names.size(), size_t(kUnitKindCount));
    EXPECT_EQ(UnitNameList().size(), size_t(kUnitKindCount));
    // The lists count from 0 while units count from 1: index 2 is unit 3, and index 4 below is
    // unit 5.
    EXPECT_EQ(UnitNameList()[2], "궁수");
    EXPECT_EQ(UnitPortraitList()[4], Art().UnitPortrait(5));
    // Numbers just outside the range at both ends must give the fallback values.
    for (int bad : {0, -1, kUnitKindCount + 1}) {
        EXPECT_FALSE(IsUnitNumber(bad));
        EXPECT_EQ(DefaultAttackType(bad), kAttackMelee);
        EXPECT_TRUE(UnitDisplayName(bad).empty());
    }
}

TEST(UnitArt, SheetHoldsTheSameFramesAsSingleFrames) {
    PixelImage sheet = PaintUnitSheet(7, kSideFoe);
    PixelImage frame = PaintUnitFrame(7, kSideFoe, AnimState::RangedAttack, 2);
    // In the sheet a column is a frame and a row is a state, so frame 2 of RangedAttack starts two
    // frame widths across and three frame heights down.
    EXPECT_EQ(Differing(Crop(sheet, 2 * kUnitFrameSize, 3 * kUnitFrameSize, kUnitFrameSize,
                             kUnitFrameSize),
                        frame),
              0);
}

}  // namespace
}  // namespace pk::game
