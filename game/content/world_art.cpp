// The battle world: the player's keep, the projectiles and the field.
#include <cmath>
#include <string>

#include "game/content/art_parts.h"
#include "game/content/palette.h"
#include "game/content/pixel_canvas.h"

namespace pk::game {

namespace {

using namespace pal;

constexpr int kKeepSize = 64;
constexpr int kFieldHalf = 20;   // the field is the square -20..20
constexpr int kFieldMargin = 2;  // world units of wall and verge around it
// The margin counts on both sides, so the picture is (20 + 2) * 2 = 44 world units across.
constexpr int kFieldPixels = (kFieldHalf + kFieldMargin) * 2 * int(kWorldPixelsPerUnit);
constexpr int kWallPixels = 20;  // the wall band just outside the field edge

// Stone courses: 8 x 4 bricks in running bond, lit from the top.
void Bricks(Canvas& c, int x, int y, int w, int h, const Ramp& r, int seed) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Odd courses shift by 4, half a brick. For i = 5, j = 6: course 1, within 2, col (5 +
            // 4) % 8 = 1, brick 1.
            int course = j / 4, within = j % 4;
            int col = (i + (course % 2) * 4) % 8;
            int brick = (i + (course % 2) * 4) / 8;
            Rgba8 p = r.mid;
            if (within == 3 || col == 7)
                p = r.lo;
            else if (within == 0 && col < 6)
                p = r.hi;
            // The hash takes the brick and course, not the pixel, so a whole brick darkens evenly,
            // about one in seven. Joints already have r.lo and are left alone.
            if (p != r.lo && PixelHash(brick, course, seed) % 7 == 0) p = Mix(p, r.lo, 0.45f);
            c.Put(x + i, y + j, p);
        }
    // The right side turns away from the light.
    for (int j = 0; j < h; ++j)
        for (int i = std::max(0, w - 3); i < w; ++i)
            c.Put(x + i, y + j, Mix(c.Get(x + i, y + j), kNight, 0.3f));
}

void Battlements(Canvas& c, int x, int y, int w, const Ramp& r) {
    // A merlon starts only where at least three of its four pixels fit in w, and a two-pixel gap
    // follows. With w = 44 the last one starts at 36, because 42 + 3 is too far.
    for (int i = 0; i + 3 <= w; i += 6) {
        c.ShadedBox(x + i, y, 4, 4, r);
    }
    c.Fill(x, y + 4, w, 1, r.lo);
}

void Roof(Canvas& c, float cx, float top, float halfWidth, float bottom) {
    c.Polygon({{cx, top}, {cx + halfWidth, bottom}, {cx - halfWidth, bottom}}, kBlue);
    // Painted over the blue triangle to put the right side in shade. The tile rows below recolour
    // only pixels that are still exactly kBlue, so this has to come before them.
    c.Polygon({{cx, top}, {cx + halfWidth, bottom}, {cx + halfWidth * 0.35f, bottom}}, kNavy);
    // Tile rows.
    for (float y = top + 4; y < bottom; y += 3)
        for (int x = int(cx - halfWidth); x <= int(cx + halfWidth); x += 2)
            if (c.Get(x, int(y)) == kBlue) c.Put(x, int(y), kSky);
    // The eaves stick out one pixel each side: for cx 10 and halfWidth 9 they cover x 0 to 20
    // under a roof from 1 to 19.
    c.Fill(int(cx - halfWidth) - 1, int(bottom), int(halfWidth * 2) + 3, 1, kNavy);
}

void Window(Canvas& c, int x, int y, bool lit) {
    c.Fill(x, y, 3, 5, kOutline);
    c.Fill(x, y + 1, 3, 4, lit ? kGold : kNight);
    c.Fill(x + 1, y + 1, 1, 3, lit ? kYellow : kSlate);
}

PixelImage PaintKeep(bool damaged) {
    PixelImage img(kKeepSize, kKeepSize);
    Canvas c(img);
    c.Ellipse(32, 58, 30, 5, kShadow);
    // The building gets its own image so that the outline follows the masonry alone and not the
    // ground shadow already on c.
    PixelImage body(kKeepSize, kKeepSize);
    Canvas b(body);
    const Ramp stone{kSilver, kAsh, kStone};
    const Ramp darkStone{kAsh, kStone, kSlate};
    // Curtain wall.
    Bricks(b, 10, 34, 44, 24, darkStone, 1);
    Battlements(b, 10, 30, 44, darkStone);
    // Keep.
    Bricks(b, 21, 14, 22, 38, stone, 2);
    Battlements(b, 20, 9, 25, stone);
    // Flag.
    b.Fill(32, 0, 1, 10, kBrown);
    b.Polygon({{33, 1}, {41, 2.5f}, {38, 4}, {41, 5.5f}, {33, 6}}, kSky);
    b.Fill(33, 5, 7, 1, kBlue);
    // Towers with roofs.
    Bricks(b, 3, 24, 14, 34, stone, 3);
    // The towers come after the curtain wall and cover both its ends, which run from x 10 to 53.
    Bricks(b, 47, 24, 14, 34, stone, 4);
    Roof(b, 10, 9, 9, 24);
    Roof(b, 54, 9, 9, 24);
    // Gate.
    b.Disc(32, 45, 6.5f, kSlate);
    // Disc and rectangle together form an arch. The umber pair on top is a pixel narrower each
    // side, which leaves a slate frame at x 26 and 38.
    b.Fill(26, 45, 13, 12, kSlate);
    b.Disc(32, 45.5f, 5, kUmber);
    b.Fill(27, 45, 11, 12, kUmber);
    for (int x = 28; x <= 36; x += 2)
        b.Fill(x, 41, 1, 16, kBrown);
    b.Fill(27, 48, 11, 1, kStone);
    b.Fill(27, 53, 11, 1, kStone);
    // Windows.
    Window(b, 25, 20, true);
    // Damage puts out the two right-hand windows, the ones the fire and smoke are painted at
    // further down.
    Window(b, 36, 20, !damaged);
    Window(b, 9, 33, true);
    Window(b, 53, 33, !damaged);
    // Banners on the keep.
    b.Fill(23, 30, 4, 8, kBlue);
    b.Polygon({{23, 38}, {27, 38}, {25, 40}}, kBlue);
    b.Fill(24, 31, 2, 1, kYellow);
    b.Fill(37, 30, 4, 8, kBlue);
    b.Polygon({{37, 38}, {41, 38}, {39, 40}}, kBlue);
    b.Fill(38, 31, 2, 1, kYellow);
    if (damaged) {
        // Cracks, a broken merlon, soot.
        b.Line(24, 16, 28, 24, kNight);
        b.Line(28, 24, 26, 29, kNight);
        b.Line(50, 40, 55, 47, kNight);
        b.Line(13, 44, 16, 50, kNight);
        b.Erase(44, 9, 4, 5);
        b.Erase(16, 30, 5, 4);
        b.Dither(34, 14, 9, 10, kNight, 5);
        b.Dither(47, 28, 8, 8, kNight, 4);
    }
    // Has to follow the erased parts, so that the outline fits the damaged shape, and precede the
    // blit.
    b.Outline(kOutline);
    c.Blit(body, 0, 0);
    // Drawn on c after the blit, so the soft smoke discs get no outline and lie over the building.
    if (damaged) {
        // Smoke and fire at a window.
        c.Disc(38, 18, 3, WithAlpha(kOrange, 220));
        c.Disc(38, 19, 1.6f, kYellow);
        c.Disc(40, 11, 3.5f, WithAlpha(kStone, 170));
        c.Disc(43, 6, 4, WithAlpha(kAsh, 120));
        c.Disc(55, 29, 2.5f, WithAlpha(kStone, 150));
    }
    return img;
}

// The tip is at y 15 and the fletching at the top, so the arrow leads with its lower side, as the
// bolts do.
PixelImage PaintArrow() {
    PixelImage img(7, 16);
    Canvas c(img);
    c.Fill(3, 3, 1, 9, kWood);
    c.Polygon({{1.5f, 11}, {5.5f, 11}, {3.5f, 15}}, kSilver);
    c.Put(3, 12, kWhite);
    // Fletching in the player's blue.
    c.Fill(2, 0, 1, 4, kIce);
    c.Fill(4, 0, 1, 4, kSky);
    c.Fill(3, 1, 1, 2, kWhite);
    c.Outline(kOutline);
    return img;
}

// A glowing ball with a tail above it: the picture leads with its lower side.
PixelImage PaintBolt(const Ramp& r, int frame, int seed) {
    PixelImage img(14, 20);
    Canvas c(img);
    float cx = 7, cy = 13;
    // Odd frames swell by 0.6 pixels, so the loop flickers between two sizes while the sparks
    // differ by frame number.
    float pulse = (frame % 2) ? 0.6f : 0;
    for (int i = 0; i < 8; ++i) {
        float t = i / 8.0f;
        // Each disc sits higher, smaller and fainter. For i = 4, t is 0.5: centre y 13 - 2 - 5.2 =
        // 5.8, radius 1.6, alpha 75.
        c.Disc(cx, cy - 2 - i * 1.3f, 3.2f * (1 - t), WithAlpha(r.mid, uint8_t(150 * (1 - t))));
    }
    // The ball is built from the outside in: faint halo, denser glow, bright core, highlight.
    // Another order would bury the core.
    c.Disc(cx, cy, 5.5f + pulse, WithAlpha(r.lo, 90));
    c.Disc(cx, cy, 4 + pulse, WithAlpha(r.mid, 200));
    c.Disc(cx, cy, 2.6f, r.hi);
    c.Disc(cx - 0.5f, cy - 0.5f, 1.3f, kWhite);
    // Sparks trailing behind.
    for (int i = 0; i < 3; ++i) {
        uint32_t h = PixelHash(frame, i, seed);
        // Separate hash bits give x 3 to 10 and y 1 to 8, which keeps the sparks above the ball's
        // centre at y 13.
        int x = 3 + int(h % 8), y = 1 + int((h >> 8) % 8);
        c.Put(x, y, WithAlpha(r.hi, 230));
    }
    return img;
}

// Grass with tufts, flowers and bare earth; `period` above 0 makes it tile seamlessly.
Rgba8 GroundAt(int x, int y, int seed, int period) {
    // The second modulo brings negative coordinates into range: for period 16, -1 gives -1, then
    // 15.
    int hx = period ? ((x % period) + period) % period : x;
    int hy = period ? ((y % period) + period) % period : y;
    uint32_t h = PixelHash(hx, hy, seed);
    // SmoothNoise is not wrapped to the period, so tiles skip it. A fixed 0.5 falls between the
    // 0.26 and 0.7 cuts and leaves plain kLeaf, and zero dirt means no earth, so only the wrapped
    // hash varies.
    float n = period ? 0.5f : SmoothNoise(x / 40.0f, y / 40.0f, seed);
    float dirt = period ? 0 : SmoothNoise(x / 30.0f, y / 30.0f, seed + 7);
    // Broad, calm areas of light and dark grass with a short dithered seam between them.
    Rgba8 p = kLeaf;
    // The condition groups as (n > 0.76 or Bayer). At n = 0.8 the pixel is grass, while at 0.73
    // the Bayer pattern chooses between grass and leaf.
    if (n > 0.7f) p = n > 0.76f || Bayer(x, y, 8) ? kGrass : kLeaf;
    if (n < 0.26f) p = n < 0.2f || Bayer(x, y, 8) ? kMoss : kLeaf;
    // Bare earth with a hard rim, so that it stays crisp when the view zooms in.
    if (dirt > 0.86f) p = dirt > 0.875f ? kWood : kBrown;
    // Going inwards, dirt 0.87 gives the brown rim, 0.9 wood and 0.92 tan.
    if (dirt > 0.91f) p = kTan;
    bool earth = dirt > 0.86f;
    // A few blades of grass, not a speckle on every other pixel.
    if (!earth && h % 97 == 0) p = p == kGrass ? kLeaf : kGrass;
    if (!earth && h % 173 == 0) p = kMoss;
    if (p == kLeaf && h % 401 == 0) p = kLime;
    return p;
}

void Tufts(Canvas& c, int x0, int y0, int w, int h, int seed, int density) {
    // The bounds leave room for the neighbours a motif writes. In a 16-pixel tile the start stays
    // within x 1 to 14 and y 2 to 14, so no motif is cut at the edge.
    for (int y = y0 + 2; y < y0 + h - 1; ++y)
        for (int x = x0 + 1; x < x0 + w - 1; ++x) {
            uint32_t hsh = PixelHash(x, y, seed + 99);
            // density is the average number of pixels per motif, so a larger value means fewer of
            // them.
            if (hsh % uint32_t(density) != 0) continue;
            if (c.Get(x, y) == kWood || c.Get(x, y) == kTan) continue;
            // Higher hash bits pick the motif, since the test above has already used the
            // remainder. Of eight values, three give tufts, one a flower, one a pebble and three
            // dark blades.
            switch ((hsh >> 12) % 8) {
                case 0:
                case 1:
                case 2:  // tuft
                    c.Put(x, y, kLime), c.Put(x - 1, y + 1, kGrass), c.Put(x + 1, y + 1, kGrass);
                    c.Put(x, y + 1, kMoss);
                    break;
                case 3:  // flower
                    c.Put(x, y, (hsh >> 20) % 2 ? kYellow : kWhite);
                    c.Put(x, y + 1, kMoss);
                    break;
                case 4:  // pebble
                    c.Put(x, y, kAsh), c.Put(x + 1, y, kStone), c.Put(x, y + 1, kSlate);
                    break;
                default:  // dark blades
                    c.Put(x, y, kMoss), c.Put(x + 1, y - 1, kMoss);
                    break;
            }
        }
}

// The period passed to GroundAt equals the tile size, and variant only shifts the seed.
PixelImage PaintGroundTile(int variant) {
    PixelImage img(16, 16);
    Canvas c(img);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            c.Put(x, y, GroundAt(x, y, 40 + variant, 16));
    Tufts(c, 0, 0, 16, 16, 40 + variant, 50);
    return img;
}

// The wall seen from the field: a face of stone courses under a row of cap stones.
void WallBand(Canvas& c, int x, int y, int w, int h, bool vertical, int seed) {
    const Ramp stone{kAsh, kStone, kSlate};
    if (!vertical) {
        Bricks(c, x, y, w, h, stone, seed);
        c.Fill(x, y, w, 2, kSilver);
        c.Fill(x, y + h - 2, w, 2, kNight);
    } else {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Here stones are 6 wide and 8 tall, with odd courses shifted by 3. Courses count
                // from the picture's top through j + y, not from the band's own start.
                int course = (j + y) / 8;
                int col = (i + (course % 2) * 3) % 6;
                Rgba8 p = ((j + y) % 8 == 7 || col == 5) ? kSlate : kStone;
                if (p == kStone && i < 2) p = kAsh;
                if (PixelHash((i + (course % 2) * 3) / 6, course, seed) % 6 == 0 && p != kSlate)
                    p = Mix(p, kSlate, 0.4f);
                c.Put(x + i, y + j, p);
            }
    }
}

// Layers go on from back to front, and several read or blend with what is already there, so their
// order matters: ground, tufts, trodden earth, verge, walls, shadows, frames, towers, banners.
PixelImage PaintField() {
    const int n = kFieldPixels, ppu = int(kWorldPixelsPerUnit);
    // edge0 is the first field pixel and edge1 is one past the last, so the right and bottom walls
    // start at edge1 itself.
    const int edge0 = kFieldMargin * ppu, edge1 = n - kFieldMargin * ppu;  // field edges
    PixelImage img(n, n);
    Canvas c(img);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            c.Put(x, y, GroundAt(x, y, 11, 0));
    Tufts(c, edge0, edge0, edge1 - edge0, edge1 - edge0, 11, 70);
    // The trodden ground around the keep in the middle.
    float mid = n / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance in world units from the pixel's centre. Stretching y by 1.25 flattens the
            // patch: without wobble it reaches 4.6 units sideways but 3.68 up and down.
            float d = std::hypot(x + 0.5f - mid, (y + 0.5f - mid) * 1.25f) / ppu;
            float wobble = SmoothNoise(x / 9.0f, y / 9.0f, 3) * 1.2f;
            // t grows by 6 per unit inwards. Without wobble, d = 4.5 gives t = 0.6 and dither
            // level 9, a broken rim, while d = 3.7 gives 5.4, which is tan.
            float t = (4.6f + wobble - d) * 6;
            if (t > 0 && Bayer(x, y, std::min(16, int(t * 16)))) c.Put(x, y, t > 5 ? kTan : kWood);
            if (t > 3 && PixelHash(x, y, 5) % 19 == 0) c.Put(x, y, kSand);
        }
    // Darker verge outside the wall.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixels beyond the nearest field edge: 1 on the first pixel outside, 0 or less
            // inside. The largest of the four sides wins, so corners work too.
            int out = std::max({edge0 - x, x - edge1 + 1, edge0 - y, y - edge1 + 1});
            if (out > 0) {
                Rgba8 p = c.Get(x, y);
                // The dither level climbs from 4 beside the field to 16 at 24 pixels out. Pixels
                // the pattern misses are still mixed halfway to pine.
                c.Put(x, y, Bayer(x, y, std::min(16, out / 2 + 4)) ? kPine : Mix(p, kPine, 0.5f));
            }
        }
    // The wall just outside the edge, with towers at the corners.
    int w = kWallPixels;
    // The top and bottom bands are longer by a wall's width at each end and own the corners. The
    // side bands fit between them, so none overlap.
    WallBand(c, edge0 - w, edge0 - w, edge1 - edge0 + 2 * w, w, false, 21);  // top
    WallBand(c, edge0 - w, edge1, edge1 - edge0 + 2 * w, w, false, 22);      // bottom
    WallBand(c, edge0 - w, edge0, w, edge1 - edge0, true, 23);               // left
    WallBand(c, edge1, edge0, w, edge1 - edge0, true, 24);                   // right
    // Shadows the wall throws on the field's north and west edges.
    c.Fill(edge0, edge0, edge1 - edge0, 3, WithAlpha(kOutline, 80));
    // Starts 3 pixels down because the strip above already covers the corner, and two translucent
    // fills would darken it twice.
    c.Fill(edge0, edge0 + 3, 3, edge1 - edge0 - 3, WithAlpha(kOutline, 60));
    c.Frame(edge0 - w - 1, edge0 - w - 1, edge1 - edge0 + 2 * w + 2, edge1 - edge0 + 2 * w + 2,
            kOutline);
    // This inner frame lies on the wall's innermost pixels, so the field loses none.
    c.Frame(edge0 - 1, edge0 - 1, edge1 - edge0 + 2, edge1 - edge0 + 2, kOutline);
    const Ramp tower{kSilver, kAsh, kStone};
    for (int cy : {edge0 - w / 2, edge1 + w / 2})
        for (int cx : {edge0 - w / 2, edge1 + w / 2}) {
            // Sits two pixels lower than the stone disc and is drawn first, so it shows as a
            // thicker dark edge below the tower.
            c.Disc(cx + 0.5f, cy + 2.5f, 15, kOutline);
            c.Disc(cx + 0.5f, cy + 0.5f, 14, kStone);
            c.Disc(cx - 0.5f, cy - 0.5f, 12, tower.mid);
            c.Ring(cx - 0.5f, cy - 0.5f, 12, 2, tower.hi);
            c.Disc(cx + 0.5f, cy + 0.5f, 7, kSlate);
            c.Disc(cx + 0.5f, cy + 0.5f, 5, kNight);
            // Torch glow on top.
            c.Disc(cx + 0.5f, cy + 0.5f, 3, kOrange);
            c.Disc(cx + 0.5f, cy, 1.5f, kYellow);
        }
    // Banners along the walls every eight units.
    for (int k = 1; k < 5; ++k) {
        // k from 1 to 4 gives 8, 16, 24 and 32 units along the 40-unit top wall. 0 and 40 would
        // land at the corner towers.
        int x = edge0 + k * 8 * ppu;
        c.Fill(x - 3, edge0 - w + 4, 6, 12, kBlue);
        c.Fill(x - 3, edge0 - w + 4, 1, 12, kSky);
        c.Polygon({{float(x - 3), float(edge0 - w + 16)},
                   {float(x + 3), float(edge0 - w + 16)},
                   {float(x), float(edge0 - w + 19)}},
                  kBlue);
        c.Fill(x - 1, edge0 - w + 7, 2, 2, kYellow);
    }
    return img;
}

// A puff of dust where a unit falls: clumps that swell, rise a little and thin out.
PixelImage PaintPuff(int frame) {
    PixelImage img(24, 24);
    Canvas c(img);
    // Runs from 0 on the first frame to 1 on the last, which needs kPuffFrames to be at least 2.
    // Radius goes from 3 to 7 and alpha from 230 to 60.
    const float t = frame / float(kPuffFrames - 1);
    const float r = 3.0f + 4.0f * t;
    const uint8_t alpha = uint8_t(230 - 170 * t);
    static constexpr Vec2 kClumps[5] = {{0, 0}, {-5, 2}, {5, 2}, {-3, -3}, {3, -4}};
    for (int i = 0; i < 5; ++i) {
        // Smaller y is higher, so the cloud rises 3 pixels while offsets grow from 0.5 to 1.2
        // times. At t = 1 the clump {5, 2} is at (18, 14.4).
        Vec2 at = Vec2{12, 15 - 3 * t} + kClumps[i] * (0.5f + 0.7f * t);
        float size = r * (i == 0 ? 1.0f : 0.7f);
        c.Disc(at.x, at.y + 1, size, WithAlpha(kAsh, alpha));
        c.Disc(at.x - 0.5f, at.y - 0.5f, size * 0.7f, WithAlpha(kSilver, alpha));
    }
    return img;
}

}  // namespace

// Paints each picture, stores it in its slot of art and passes it to art.Add. Bolt, puff and
// ground frames are appended, so those lists should be empty on entry.
void BuildWorldArt(GameArt& art) {
    const float ppu = kWorldPixelsPerUnit;
    // The keep stands on the lower part of its picture: the pivot is its footprint's middle.
    art.keep = Whole("keep", PaintKeep(false), ppu, {0.5f, 0.3f});
    art.keepDamaged = Whole("keep_damaged", PaintKeep(true), ppu, {0.5f, 0.3f});
    art.Add(art.keep);
    art.Add(art.keepDamaged);

    art.projectiles[kProjectileArrow] = {Whole("arrow", PaintArrow(), ppu)};
    const Ramp arcane{kIce, kLilac, kViolet};
    const Ramp fire{kYellow, kOrange, kCrimson};
    for (int f = 0; f < 4; ++f) {
        art.projectiles[kProjectileMagicBolt].push_back(
            Whole("magic_bolt/" + std::to_string(f), PaintBolt(arcane, f, 1), ppu));
        art.projectiles[kProjectileBaseShot].push_back(
            Whole("base_shot/" + std::to_string(f), PaintBolt(fire, f, 2), ppu));
    }
    for (auto& frames : art.projectiles)
        for (auto& s : frames)
            art.Add(s);

    for (int f = 0; f < kPuffFrames; ++f) {
        art.fxPuff.push_back(Whole("fx_puff/" + std::to_string(f), PaintPuff(f), ppu));
        art.Add(art.fxPuff.back());
    }

    art.field = Whole("field", PaintField(), ppu);
    art.Add(art.field);
    for (int v = 0; v < 4; ++v) {
        art.groundTiles.push_back(Whole("ground/" + std::to_string(v), PaintGroundTile(v), ppu));
        art.Add(art.groundTiles.back());
    }
    {
        // 16 pixels hold two 8-pixel bricks, so the courses line up when the strip repeats
        // sideways. Seed 21 is also that of the field's top wall.
        PixelImage edge(16, kWallPixels);
        Canvas c(edge);
        WallBand(c, 0, 0, 16, kWallPixels, false, 21);
        // All painting through c has to be done by now, because the image is moved away here.
        art.fieldEdge = Whole("field_edge", std::move(edge), ppu);
        PixelImage corner(kWallPixels, kWallPixels);
        Canvas k(corner);
        // The centre and radius of 10 are half of kWallPixels, so the disc just fills the square.
        // They need changing together.
        k.Disc(10, 10, 10, kStone);
        k.Disc(9.5f, 9.5f, 8.5f, kAsh);
        k.Disc(10, 10, 4, kNight);
        k.Disc(10, 10, 2, kOrange);
        art.fieldCorner = Whole("field_corner", std::move(corner), ppu);
        art.Add(art.fieldEdge);
        art.Add(art.fieldCorner);
    }
    art.fieldBackdrop = Color::Hex(0x1e3c2e);
}

}  // namespace pk::game
