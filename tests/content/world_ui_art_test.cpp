/*
 * Checks the art other than the unit animations: the keep, field, projectiles, bars, icons and
 * box, along with rules that hold for each sprite in the collection. Sprites are cut out with
 * Pixels and judged by counts of opaque pixels, by colour tests or by where a colour lies on
 * average, so the tests state what a player must be able to see and not exact pictures. The last
 * test covers lookup by name, including the errors that unknown names log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/content/art.h"
#include "game/content/palette.h"
#include "game/content/pixel_canvas.h"
#include "game/content/unit_painter.h"

namespace pk::game {
namespace {

PixelImage Pixels(const SpriteRef& s) {
    return Crop(*s->image, s->x, s->y, s->width, s->height);
}

// Mean row (from the top) of the pixels that match.
template <class Match>
float MeanRow(const PixelImage& img, Match match) {
    // The row numbers are summed in double and divided only at the end. With no match the result
    // is -1, above the top row, so a missing arrow tip or bolt core fails the comparison with half
    // the height.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (match(img.at(x, y))) sum += y, ++n;
    return n ? float(sum / n) : -1;
}

TEST(WorldUiArt, EverySpriteIsAValidRegionWithPixels) {
    const GameArt& art = Art();
    // Guards the loop below, which would pass without checking anything if the collection were
    // empty.
    ASSERT_GT(art.sprites().size(), 300u);
    for (const auto& [name, s] : art.sprites()) {
        ASSERT_TRUE(s && s->image) << name;
        EXPECT_EQ(s->name, name);
        EXPECT_GT(s->width, 0) << name;
        EXPECT_GE(s->x, 0) << name;
        EXPECT_LE(s->x + s->width, s->image->width) << name;
        EXPECT_LE(s->y + s->height, s->image->height) << name;
        // A threshold of 1 counts even the faintest pixel, so soft effects pass and only fully
        // transparent sprites fail.
        EXPECT_GT(OpaqueCount(Pixels(s), 1), 0) << name << " is empty";
        if (s->IsNineSlice()) {
            // The borders leave a middle to stretch.
            EXPECT_LT(s->borderLeft + s->borderRight, s->width) << name;
            EXPECT_LT(s->borderTop + s->borderBottom, s->height) << name;
        }
    }
}

TEST(WorldUiArt, NineSliceMiddlesAreFlatSoStretchingKeepsThemClean) {
    const GameArt& art = Art();
    for (const SpriteRef& s : {art.panel, art.panelDark, art.panelInset, art.buttonPrimary,
                               art.buttonSecondary, art.card, art.hpFrame, art.hpFillFriend}) {
        ASSERT_TRUE(s->IsNineSlice()) << s->name;
        PixelImage img = Pixels(s);
        // These bound the stretched middle, with x1 and y1 just outside it. A 16 pixel wide sprite
        // with borders of 4 gives x0 = 4 and x1 = 12, so columns 5 to 11 are compared with column
        // 4.
        int x0 = s->borderLeft, x1 = s->width - s->borderRight;
        int y0 = s->borderTop, y1 = s->height - s->borderBottom;
        // Each row is compared only with its own first middle pixel, so colours may change from
        // row to row but not along a row.
        for (int y = y0; y < y1; ++y)
            for (int x = x0 + 1; x < x1; ++x)
                ASSERT_EQ(img.at(x, y), img.at(x0, y)) << s->name << " at " << x << "," << y;
    }
}

TEST(WorldUiArt, TheKeepIsClearlyLargerThanAUnit) {
    const GameArt& art = Art();
    Vec2 keep = art.keep->WorldSize(), unit = UnitFrames(5, AnimState::Idle)[0]->WorldSize();
    EXPECT_GE(keep.x, 1.8f * unit.x);
    EXPECT_GE(keep.y, 1.8f * unit.y);
    // The size could come from empty margins, so the keep must also have more than four times the
    // solid pixels of a unit.
    EXPECT_GT(OpaqueCount(Pixels(art.keep), 200),
              4 * OpaqueCount(Pixels(UnitFrames(5, AnimState::Idle)[0]), 200));
    EXPECT_NE(Pixels(art.keep).pixels, Pixels(art.keepDamaged).pixels);
}

TEST(WorldUiArt, TheFieldShowsItsEdge) {
    const GameArt& art = Art();
    Vec2 size = art.field->WorldSize();
    ASSERT_GE(size.x, 40);
    ASSERT_GE(size.y, 40);
    // Read directly, without the sprite's x and y, so the field has to start at the top left
    // corner of its image.
    const PixelImage& f = *art.field->image;
    const float ppu = art.field->pixelsPerUnit;
    auto at = [&](float wx, float wy) {  // world point, field centred on the origin
        // World y grows upward and rows grow downward, hence the flipped sign. For a field 44
        // units high at 16 pixels per unit, world y 19.5 lands on row (22 - 19.5) * 16 = 40.
        int x = int((wx + size.x / 2) * ppu), y = int((size.y / 2 - wy) * ppu);
        return f.at(x, y);
    };
    // Stone is told by being nearly grey: red within 40 of both other channels. (120, 115, 110)
    // passes, while a green such as (90, 140, 60) fails because red and green are 50 apart.
    auto stone = [](Rgba8 p) { return std::abs(p.r - p.b) < 40 && std::abs(p.r - p.g) < 40; };
    // Inside the square lies grass or earth; just outside each edge stands the wall.
    for (float d : {-15.0f, -5.0f, 5.0f, 15.0f}) {
        // Two points 0.3 apart must both look grey to fail, so a single greyish pixel in the
        // ground does no harm.
        EXPECT_FALSE(stone(at(d, 19.5f)) && stone(at(d + 0.3f, 19.5f))) << d;
        EXPECT_FALSE(stone(at(19.5f, d)) && stone(at(19.5f, d + 0.3f))) << d;
        EXPECT_TRUE(stone(at(d, 20.6f))) << "north wall at " << d;
        EXPECT_TRUE(stone(at(d, -20.6f))) << "south wall at " << d;
        EXPECT_TRUE(stone(at(20.6f, d))) << "east wall at " << d;
        EXPECT_TRUE(stone(at(-20.6f, d))) << "west wall at " << d;
    }
    for (const SpriteRef& tile : art.groundTiles) {
        EXPECT_EQ(tile->width, int(kWorldPixelsPerUnit));
        // Tiles must be opaque right to their edges, or gaps would show where they meet.
        EXPECT_EQ(OpaqueCount(Pixels(tile), 255), tile->width * tile->height) << tile->name;
    }
}

TEST(WorldUiArt, ProjectilesLeadWithTheirLowerSide) {
    const GameArt& art = Art();
    ASSERT_EQ(art.projectiles.size(), size_t(kProjectileVariantCount));
    PixelImage arrow = Pixels(art.projectiles[kProjectileArrow][0]);
    // Rows count from the top, so a larger mean lies lower in the picture: the tip must be below
    // the feathers and in the lower half.
    float tip = MeanRow(arrow, [](Rgba8 p) { return p == pal::kSilver; });
    float feathers = MeanRow(arrow, [](Rgba8 p) { return p == pal::kSky || p == pal::kIce; });
    EXPECT_GT(tip, feathers);
    EXPECT_GT(tip, arrow.height / 2.0f);
    for (int v : {kProjectileMagicBolt, kProjectileBaseShot}) {
        // Stops the test before the second frame is read below; the two must differ for the shot
        // to flicker in flight.
        ASSERT_GE(art.projectiles[v].size(), 2u);
        PixelImage bolt = Pixels(art.projectiles[v][0]);
        float core = MeanRow(bolt, [](Rgba8 p) { return p == pal::kWhite; });
        EXPECT_GT(core, bolt.height / 2.0f) << v;
        EXPECT_NE(Pixels(art.projectiles[v][0]).pixels, Pixels(art.projectiles[v][1]).pixels);
    }
}

TEST(WorldUiArt, BarsIconsAndTheBox) {
    const GameArt& art = Art();
    // One pixel of each fill is enough, as only the leading channels matter: blue and green over
    // red for the friend, red over both for the foe.
    Rgba8 ally = Pixels(art.hpFillFriend).at(2, 1), foe = Pixels(art.hpFillFoe).at(2, 1);
    EXPECT_GT(ally.b, ally.r);
    EXPECT_GT(ally.g, ally.r);
    EXPECT_GT(foe.r, foe.g);
    EXPECT_GT(foe.r, foe.b);
    std::vector<SpriteRef> icons = {
        art.iconGold,  art.iconCrystal, art.iconMana,     art.iconStar,    art.iconStarEmpty,
        art.iconLock,  art.iconMusicOn, art.iconMusicOff, art.iconSoundOn, art.iconSoundOff,
        art.iconClose, art.iconBack,    art.iconPlus};
    for (size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i]->width, 16) << icons[i]->name;
        EXPECT_GT(OpaqueCount(Pixels(icons[i]), 200), 40) << icons[i]->name;
        // Starting at i + 1 compares each pair once and never an icon with itself.
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_NE(Pixels(icons[i]).pixels, Pixels(icons[j]).pixels)
                << icons[i]->name << " " << icons[j]->name;
    }
    ASSERT_GE(art.boxFrames.size(), 4u);
    // Counts visible pixels that are strong in red and green. Blue is ignored, so both white and
    // light yellow count as glow.
    auto bright = [](const PixelImage& img) {
        int n = 0;
        for (Rgba8 p : img.pixels)
            n += p.a > 0 && p.r > 230 && p.g > 200;
        return n;
    };
    EXPECT_GT(bright(Pixels(art.boxFrames.back())), bright(Pixels(art.boxFrames.front())) + 50);
    EXPECT_EQ(art.fxSparkles.size(), 4u);
}

TEST(WorldUiArt, LookupByName) {
    const GameArt& art = Art();
    EXPECT_EQ(art.Sprite("icon_gold"), art.iconGold);
    // The name is built from a two-digit unit number, the state and the frame counted from 0; the
    // foe's sprites add _foe to the unit part.
    EXPECT_EQ(art.Sprite("unit03/walk/2"), UnitFrames(3, AnimState::Walk)[2]);
    EXPECT_EQ(art.Sprite("unit03_foe/death/3"), UnitFrames(3, AnimState::Death, kSideFoe)[3]);
    int errors = 0;
    auto previous = log::SetCapture(
        [&](log::Level level, std::string_view) { errors += level == log::Level::Error; });
    log::SetStderr(false);
    // EXPECT lets the test go on after a failure, so the log capture and stderr are restored
    // either way.
    EXPECT_EQ(art.Sprite("no such sprite"), nullptr);
    EXPECT_EQ(art.Clip("no such clip"), nullptr);
    log::SetCapture(previous);
    log::SetStderr(true);
    // Each failed lookup logs exactly one error, one for the sprite and one for the clip.
    EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace pk::game
