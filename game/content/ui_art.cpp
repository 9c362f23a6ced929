// The interface skin: panels, buttons, tabs, cards, bars, icons, the random box and its
// effects. Stretchable pieces are nine-slice sprites whose middles are flat colour, so
// stretching never smears a texture.
#include <cmath>
#include <string>

#include "game/content/art_parts.h"
#include "game/content/palette.h"
#include "game/content/pixel_canvas.h"

namespace pk::game {

namespace {

using namespace pal;

// A frame: dark outline, a lit rim of `rim` pixels and a flat inside.
PixelImage FramedBox(int w, int h, const Ramp& rim, Rgba8 inside, int rimWidth) {
    // Later fills win where they overlap: the dark bottom and right lines come after the light top
    // and left ones and so take the two corners they share.
    PixelImage img(w, h);
    Canvas c(img);
    c.Fill(1, 1, w - 2, h - 2, rim.mid);
    c.Fill(1, 1, w - 2, 1, rim.hi);
    c.Fill(1, 1, 1, h - 2, rim.hi);
    c.Fill(1, h - 2, w - 2, 1, rim.lo);
    c.Fill(w - 2, 1, 1, h - 2, rim.lo);
    // The inside starts after the one-pixel outline and the rim: with rimWidth 3 in a 24 pixel
    // box, in is 4 and 24 - 2 * 4 = 16 pixels are left each way.
    int in = 1 + rimWidth;
    c.Fill(in, in, w - 2 * in, h - 2 * in, inside);
    // Inner shadow along the top and left of the inside.
    c.Fill(in, in, w - 2 * in, 1, Mix(inside, kOutline, 0.45f));
    c.Fill(in, in, 1, h - 2 * in, Mix(inside, kOutline, 0.3f));
    c.Frame(0, 0, w, h, kOutline);
    // The outline's corners are cut for a softer edge.
    for (int x : {0, w - 1})
        for (int y : {0, h - 1})
            c.Put(x, y, kClear);
    return img;
}

void CornerStuds(Canvas& c, int w, int h, int inset) {
    // A stud is 2 by 2, so subtracting inset and 2 mirrors the near one: for w = 24 and inset 1
    // they cover columns 1 to 2 and 21 to 22, one pixel from either edge.
    for (int x : {inset, w - inset - 2})
        for (int y : {inset, h - inset - 2}) {
            c.Fill(x, y, 2, 2, kGold);
            c.Put(x, y, kYellow);
            c.Put(x + 1, y + 1, kBronze);
        }
}

PixelImage Panel() {
    const Ramp wood{kSand, kTan, kWood};
    PixelImage img = FramedBox(24, 24, wood, kUmber, 3);
    Canvas c(img);
    c.Fill(4, 4, 16, 16, kUmber);
    // Row and column 4 held FramedBox's inner shadow; this frame replaces it with one tone on all
    // four sides.
    c.Frame(4, 4, 16, 16, kBrown);
    // The studs end at pixel 2 from each edge, within the 6 pixel borders BuildUiArt gives this
    // panel, so they keep their shape when it stretches.
    CornerStuds(c, 24, 24, 1);
    return img;
}

PixelImage PanelDark() {
    const Ramp stone{kSilver, kAsh, kStone};
    PixelImage img = FramedBox(24, 24, stone, kNight, 2);
    Canvas c(img);
    c.Frame(3, 3, 18, 18, kSlate);
    return img;
}

PixelImage PanelInset() {
    PixelImage img(12, 12);
    Canvas c(img);
    c.Fill(0, 0, 12, 12, kOutline);
    c.Fill(1, 1, 10, 10, kNight);
    // Dark on top and light at the bottom, the reverse of FramedBox's rim, makes the field look
    // sunk.
    c.Fill(1, 1, 10, 1, kOutline);
    c.Fill(1, 10, 10, 1, kSlate);
    return img;
}

// A raised button: body, lit top, a darker lip below it; pressed sinks by a pixel.
PixelImage Button(const Ramp& body, Rgba8 rim, bool pressed) {
    const int w = 20, h = 20;
    PixelImage img(w, h);
    Canvas c(img);
    // Pressed or not, the face is 15 rows tall: raised it fills rows 1 to 15 above a three-row
    // lip, pressed it moves to rows 3 to 17 above a one-row lip. The rows above top stay empty.
    int top = pressed ? 2 : 0, lip = pressed ? 1 : 3;
    c.Fill(1, top + 1, w - 2, h - top - 2, body.lo);  // lip
    if (pressed) {
        // Pushed in: a darker face in the shadow of its rim, no shine.
        c.Fill(1, top + 1, w - 2, h - top - 2 - lip, Mix(body.mid, body.lo, 0.5f));
        c.Fill(2, top + 2, w - 4, 2, body.lo);
        c.Fill(2, top + 2, 1, h - top - lip - 4, body.lo);
    } else {
        c.Fill(1, top + 1, w - 2, h - top - 2 - lip, body.mid);  // face
        c.Fill(2, top + 2, w - 4, 2, body.hi);                   // shine
        c.Fill(2, top + 2, 1, h - top - lip - 4, body.hi);
    }
    c.Frame(0, top, w, h - top, kOutline);
    // The extra row puts the rim's bottom line on the first lip row, 16 when raised, so it does
    // not cut into the face and two lip rows show below; when pressed it covers the single lip
    // row, 18.
    c.Frame(1, top + 1, w - 2, h - top - 2 - lip + 1, rim);
    // Corners are cut at top, not at row 0, because a pressed button's outline begins at row 2.
    for (int x : {0, w - 1})
        for (int y : {top, h - 1})
            c.Put(x, y, kClear);
    return img;
}

PixelImage Tab(bool on) {
    const int w = 20, h = 16;
    PixelImage img(w, h);
    Canvas c(img);
    const Ramp wood = on ? Ramp{kSand, kTan, kWood} : Ramp{kTan, kWood, kBrown};
    int top = on ? 0 : 2;
    c.Fill(1, top + 1, w - 2, h - top - 1, wood.mid);
    c.Fill(2, top + 2, w - 4, 1, wood.hi);
    c.Fill(1, top, w - 2, 1, kOutline);
    c.Fill(0, top + 1, 1, h - top - 1, kOutline);
    c.Fill(w - 1, top + 1, 1, h - top - 1, kOutline);
    c.Fill(w - 2, top + 1, 1, h - top - 1, wood.lo);
    c.Fill(3, top + 4, w - 6, h - top - 4, on ? kUmber : kBrown);
    // Only the inactive tab is closed at the bottom. The active one stays open there, so it runs
    // into what is below it, and gets a yellow bar on columns 5 to 14, the part between its 5
    // pixel side borders, which widens with the tab.
    if (!on)
        c.Fill(0, h - 1, w, 1, kOutline);
    else
        c.Fill(5, top + 2, w - 10, 1, kYellow);
    return img;
}

PixelImage Card() {
    const int w = 28, h = 36;
    const Ramp gold{kYellow, kGold, kBronze};
    PixelImage img = FramedBox(w, h, gold, kNight, 2);
    Canvas c(img);
    c.Frame(3, 3, w - 6, h - 6, kBronze);
    // Name plate at the bottom.
    c.Fill(4, h - 10, w - 8, 6, kBrown);
    // The plate covers rows 26 to 31, just inside the bronze frame's last row, 32. All of it lies
    // in the bottom 11 rows, which BuildUiArt's border of 11 keeps from stretching in height.
    c.Fill(4, h - 10, w - 8, 1, kWood);
    return img;
}

PixelImage CostBadge() {
    PixelImage img(14, 14);
    Canvas c(img);
    c.Disc(7, 7, 6.5f, kOutline);
    c.Disc(7, 7, 5.5f, kGold);
    c.Disc(7, 7, 4.5f, kNavy);
    // Half a pixel up and left of the navy disc, so that navy remains as a shade at the lower
    // right.
    c.Disc(6.5f, 6.5f, 3.8f, kBlue);
    c.Put(5, 4, kSky), c.Put(4, 5, kSky);
    return img;
}

PixelImage HpFrame() {
    PixelImage img(10, 6);
    Canvas c(img);
    c.Fill(0, 0, 10, 6, kOutline);
    // This hollow is four rows high, the same as HpFill's image, so a change to one height needs
    // the other changed too.
    c.Fill(1, 1, 8, 4, kNight);
    c.Fill(1, 4, 8, 1, kSlate);
    return img;
}

PixelImage HpFill(const Ramp& r) {
    PixelImage img(6, 4);
    Canvas c(img);
    c.Fill(0, 0, 6, 4, r.mid);
    c.Fill(0, 0, 6, 1, r.hi);
    c.Fill(0, 3, 6, 1, r.lo);
    return img;
}

PixelImage CoinIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Ellipse(10.5f, 9, 4.5f, 5, kBronze);
    c.Ellipse(10, 8.5f, 3.8f, 4.3f, kGold);
    c.Disc(7, 8, 5.5f, kBronze);
    c.Disc(6.5f, 7.5f, 4.8f, kGold);
    c.Ring(6.5f, 7.5f, 3.6f, 1, kBronze);
    c.Fill(6, 5, 1, 5, kYellow);
    c.Put(4, 4, kWhite), c.Put(3, 5, kYellow);
    c.Outline(kOutline);
    return img;
}

PixelImage CrystalIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Polygon({{8, 1}, {14, 6}, {8, 15}, {2, 6}}, kTeal);
    c.Polygon({{8, 1}, {8, 15}, {2, 6}}, kCyan);
    c.Polygon({{2, 6}, {14, 6}, {8, 1}}, kIce);
    c.Line(5, 6, 8, 14, kTeal);
    c.Put(6, 3, kWhite), c.Put(5, 4, kWhite);
    c.Outline(kOutline);
    return img;
}

PixelImage ManaIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Polygon({{8, 1}, {12.5f, 8}, {3.5f, 8}}, kBlue);
    c.Disc(8, 10, 4.8f, kBlue);
    c.Disc(7.3f, 9.3f, 3.6f, kSky);
    c.Polygon({{8, 2.5f}, {10, 7}, {6, 7}}, kSky);
    c.Put(6, 8, kWhite), c.Put(6, 9, kIce), c.Put(7, 7, kIce);
    c.Outline(kOutline);
    return img;
}

std::vector<Vec2> StarPoints(float cx, float cy, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, straight up since y grows downwards, and steps 36 degrees between
        // outer and inner points. For centre (8, 8.5) and outer 7.5 the first point is (8, 1).
        float a = (-90 + i * 36) * kDeg2Rad, r = i % 2 ? inner : outer;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return pts;
}

PixelImage StarIcon(bool filled) {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Polygon(StarPoints(8, 8.5f, 7.5f, 3.3f), filled ? kGold : kSlate);
    c.Polygon(StarPoints(7.6f, 8, 5.2f, 2.2f), filled ? kYellow : kStone);
    if (filled) c.Put(6, 6, kWhite);
    c.Outline(kOutline);
    return img;
}

PixelImage LockIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Ring(8, 6, 4.5f, 1.6f, kAsh);
    c.Fill(2, 7, 12, 8, kGold);
    c.Fill(2, 7, 12, 1, kYellow);
    c.Fill(2, 14, 12, 1, kBronze);
    c.Fill(7, 9, 2, 2, kOutline);
    c.Fill(7, 11, 2, 2, kOutline);
    c.Outline(kOutline);
    return img;
}

PixelImage NoteIcon(bool on) {
    PixelImage img(16, 16);
    Canvas c(img);
    Rgba8 col = on ? kYellow : kAsh;
    c.Fill(6, 2, 2, 10, col);
    c.Fill(12, 1, 2, 9, col);
    c.Fill(6, 1, 8, 2, col);
    c.Ellipse(5, 12.5f, 2.6f, 2, col);
    c.Ellipse(11, 10.5f, 2.6f, 2, col);
    // Drawn before Outline, so the stroke gets a dark edge like the note.
    if (!on) c.ThickLine(2, 14, 14, 2, 2, kRed);
    c.Outline(kOutline);
    return img;
}

PixelImage SpeakerIcon(bool on) {
    PixelImage img(16, 16);
    Canvas c(img);
    Rgba8 col = on ? kWhite : kAsh;
    if (on) {
        // Sound waves: two arcs right of the cone.
        PixelImage waves(16, 16);
        Canvas w(waves);
        w.Ring(7, 8.5f, 4.5f, 1.2f, kSky);
        w.Ring(7, 8.5f, 7.5f, 1.2f, kSky);
        // Ring draws whole circles; clearing columns 0 to 8 leaves the arcs to the right of the
        // cone, whose last corner is at x = 8.
        w.Erase(0, 0, 9, 16);
        c.Blit(waves, 0, 0);
    } else {
        c.Line(10, 6, 14, 11, kRed);
        c.Line(14, 6, 10, 11, kRed);
    }
    c.Fill(1, 6, 3, 5, col);
    c.Polygon({{4, 6}, {8, 2}, {8, 15}, {4, 11}}, col);
    c.Outline(kOutline);
    return img;
}

PixelImage CloseIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Disc(8, 8, 7, kCrimson);
    c.Disc(7.5f, 7.5f, 6, kRed);
    c.ThickLine(5, 5, 10, 10, 2, kWhite);
    c.ThickLine(10, 5, 5, 10, 2, kWhite);
    c.Outline(kOutline);
    return img;
}

PixelImage BackIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Polygon({{1, 8}, {8, 2}, {8, 5.5f}, {14, 5.5f}, {14, 10.5f}, {8, 10.5f}, {8, 14}}, kSand);
    c.Fill(8, 6, 6, 1, kWhite);
    c.Outline(kOutline);
    return img;
}

PixelImage PlusIcon() {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Fill(6, 2, 4, 12, kGrass);
    c.Fill(2, 6, 12, 4, kGrass);
    c.Fill(6, 2, 1, 12, kLime);
    c.Fill(2, 6, 12, 1, kLime);
    c.Outline(kOutline);
    return img;
}

// The marker of an enemy beyond the view: a red arrow, turned by 45° steps (0: east).
PixelImage EdgeArrow(int turn) {
    PixelImage img(16, 16);
    Canvas c(img);
    c.Polygon({{14, 8}, {5, 2}, {7, 8}, {5, 14}}, kRed);
    c.Polygon({{14, 8}, {5, 2}, {7, 8}}, kCoral);
    // Outlined before it is turned, so the outline and the lit upper half turn along with the
    // arrow.
    c.Outline(kOutline);
    if (turn == 0) return img;
    return Rotate(img, 45.0f * turn, {8, 8});
}

// Heaps of gold for the exchange packages: a few coins, a sack, a chest.
PixelImage GoldPackage(int size) {
    PixelImage img(24, 24);
    Canvas c(img);
    auto coin = [&](float x, float y) {
        c.Ellipse(x, y, 3, 2, kBronze);
        c.Ellipse(x - 0.3f, y - 0.5f, 2.4f, 1.4f, kGold);
        c.Put(int(x) - 1, int(y) - 1, kYellow);
    };
    if (size == 0) {
        // The first pair names its type because the list's type is deduced from it; the bare
        // braces convert to match. The lower coins come first, so that the upper ones lie on them.
        for (auto [x, y] : {std::pair{8.0f, 18.0f}, {14, 19}, {11, 15}, {17, 16}, {13, 12}})
            coin(x, y);
    } else if (size == 1) {
        c.Ellipse(12, 15, 8, 7, kTan);
        c.Ellipse(11, 14, 6.5f, 5.5f, kSand);
        c.Fill(9, 6, 6, 3, kTan);
        c.Fill(8, 8, 8, 1, kBrown);
        c.Polygon({{8, 4}, {16, 4}, {14, 7}, {10, 7}}, kSand);
        for (int i = 0; i < 5; ++i)
            coin(6.0f + i * 3, 20.0f + (i % 2));
    } else {
        c.Fill(3, 10, 18, 11, kWood);
        c.Fill(3, 10, 18, 2, kTan);
        c.Fill(3, 14, 18, 1, kGold);
        c.Fill(10, 13, 4, 4, kGold);
        for (int i = 0; i < 6; ++i)
            coin(5.0f + i * 2.8f, 9.0f - (i % 3));
        coin(12, 5);
        c.Put(6, 3, kWhite), c.Put(18, 4, kWhite);
    }
    c.Outline(kOutline);
    return img;
}

// The random box: a chest whose lid rises on a growing light.
PixelImage Box(int stage, int shake) {
    PixelImage img(32, 32);
    Canvas c(img);
    c.Ellipse(16, 28.5f, 12, 2.5f, kShadow);
    // The chest has an image of its own, so that Outline goes round the chest alone and not round
    // the shadow, which also stays put when shake moves the chest.
    PixelImage body(32, 32);
    Canvas b(body);
    int x = 5 + shake;
    // Chest body.
    b.Fill(x, 15, 22, 12, kWood);
    b.Fill(x, 15, 22, 1, kTan);
    b.Fill(x + 20, 15, 2, 12, kBrown);
    b.Fill(x, 25, 22, 2, kBrown);
    for (int i : {x + 3, x + 17})
        b.Fill(i, 15, 2, 12, kGold);
    b.Fill(x + 9, 16, 4, 5, kGold);
    b.Fill(x + 10, 17, 2, 2, stage == 0 ? kViolet : kYellow);
    // Light from inside.
    if (stage > 0) {
        int open = stage * 3;
        b.Fill(x + 1, 15 - open, 20, open, WithAlpha(kYellow, 230));
        b.Fill(x + 3, 15 - open, 16, open, kWhite);
    }
    // Lid, lifting and tipping back.
    int lift = stage * 3;
    // The lid is six rows high and rises three rows per stage, as does the light: at stage 1 the
    // lid is on rows 6 to 11 and the light on 12 to 14, so it just fills the gap. At stage 3 the
    // lid is drawn as a thinner piece fixed at row 3.
    int ly = 9 - lift;
    if (stage < 3) {
        b.Fill(x - 1, ly, 24, 6, kTan);
        b.Fill(x - 1, ly, 24, 2, kSand);
        b.Fill(x + 2, ly, 2, 6, kGold);
        b.Fill(x + 18, ly, 2, 6, kGold);
        b.Fill(x - 1, ly + 5, 24, 1, kBrown);
    } else {
        b.Fill(x - 1, 3, 24, 4, kBrown);
        b.Fill(x - 1, 3, 24, 1, kWood);
        b.Fill(x + 2, 3, 2, 4, kBronze);
        b.Fill(x + 18, 3, 2, 4, kBronze);
    }
    b.Outline(kOutline);
    c.Blit(body, 0, 0);
    // Painted on c after the chest, so the glow lies over the chest's outline and gets none
    // itself.
    if (stage >= 2) {
        c.Disc(16, 12, 9, WithAlpha(kYellow, 70));
        c.Disc(16, 12, 5, WithAlpha(kWhite, 120));
    }
    return img;
}

PixelImage Rays() {
    const int n = 96;
    PixelImage img(n, n);
    Canvas c(img);
    float mid = n / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x + 0.5f - mid, dy = y + 0.5f - mid;
            float r = std::hypot(dx, dy) / mid;
            if (r > 1) continue;
            // Adding 180 makes the angle 0 to 360, so fmod is not negative. Each 30 degrees holds
            // 12 of light and 18 of gap, which gives twelve rays.
            float a = std::atan2(dy, dx) * kRad2Deg + 180;
            bool ray = std::fmod(a, 30.0f) < 12;
            if (!ray) continue;
            float fade = 1 - r;
            // Density falls with distance and is held at 16 below about r = 0.27. At r = 0.5 it is
            // 11, with an alpha of 160.
            int density = int(fade * 22);
            if (Bayer(x, y, std::min(16, density)))
                c.Put(x, y, WithAlpha(r < 0.45f ? kWhite : kYellow, uint8_t(90 + 140 * fade)));
        }
    return img;
}

PixelImage Glow() {
    const int n = 48;
    PixelImage img(n, n);
    Canvas c(img);
    float mid = n / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float r = std::hypot(x + 0.5f - mid, y + 0.5f - mid) / mid;
            if (r >= 1) continue;
            // Squaring t makes the light drop quickly: halfway out, t is 0.5 and alpha 63, a
            // quarter of full.
            float t = 1 - r;
            Rgba8 col = Mix(kYellow, kWhite, t * t);
            c.Put(x, y, WithAlpha(col, uint8_t(255 * t * t)));
        }
    return img;
}

PixelImage Sparkle(int frame) {
    PixelImage img(16, 16);
    Canvas c(img);
    static constexpr int kSize[4] = {2, 4, 6, 3};
    // frame must be 0 to 3, the size of the table. The arms grow and then shrink, and reach at
    // most 6 pixels from the centre at 8, inside the 16 pixel image.
    int s = kSize[frame];
    for (int i = -s; i <= s; ++i) {
        // Integer arithmetic, from 255 in the centre to 127 at the tips of the largest star: 150 *
        // 6 / 7 is 128.
        uint8_t a = uint8_t(255 - 150 * std::abs(i) / (s + 1));
        c.Put(8 + i, 8, WithAlpha(kYellow, a));
        c.Put(8, 8 + i, WithAlpha(kYellow, a));
    }
    if (s >= 4) {
        c.Put(7, 7, kYellow), c.Put(9, 9, kYellow), c.Put(7, 9, kYellow), c.Put(9, 7, kYellow);
    }
    c.Fill(7, 8, 3, 1, kWhite);
    c.Fill(8, 7, 1, 3, kWhite);
    return img;
}

}  // namespace

void BuildUiArt(GameArt& art) {
    // The slot is filled before it is registered, and Add gets slot because s has been moved from.
    auto add = [&](SpriteRef& slot, SpriteRef s) {
        slot = std::move(s);
        art.Add(slot);
    };
    // Deep enough a green that white text on it reads.
    const Ramp green{kGrass, kLeaf, kMoss};
    const Ramp blue{kSky, kBlue, kNavy};
    const Ramp grey{kAsh, kStone, kSlate};
    add(art.panel, NineSlice("panel", Panel(), 6));
    add(art.panelDark, NineSlice("panel_dark", PanelDark(), 5));
    add(art.panelInset, NineSlice("panel_inset", PanelInset(), 3));
    // A raised button has its larger border of 6 at the bottom for the lip, a pressed one at the
    // top for the two empty rows, hence the 5, 6, 5, 5 here and 5, 5, 5, 6 below.
    add(art.buttonPrimary, NineSlice("button_primary", Button(green, kGold, false), 5, 6, 5, 5));
    add(art.buttonPrimaryPressed,
        NineSlice("button_primary_pressed", Button(green, kGold, true), 5, 5, 5, 6));
    add(art.buttonPrimaryDisabled,
        NineSlice("button_primary_disabled", Button(grey, kAsh, false), 5, 6, 5, 5));
    add(art.buttonSecondary,
        NineSlice("button_secondary", Button(blue, kSilver, false), 5, 6, 5, 5));
    add(art.buttonSecondaryPressed,
        NineSlice("button_secondary_pressed", Button(blue, kSilver, true), 5, 5, 5, 6));
    add(art.buttonSecondaryDisabled,
        NineSlice("button_secondary_disabled", Button(grey, kStone, false), 5, 6, 5, 5));
    add(art.tabOn, NineSlice("tab_on", Tab(true), 5, 3, 5, 5));
    add(art.tabOff, NineSlice("tab_off", Tab(false), 5, 3, 5, 5));
    add(art.card, NineSlice("card", Card(), 6, 11, 6, 6));
    add(art.cardCostBadge, Whole("card_cost_badge", CostBadge(), kUiPixelsPerUnit));
    add(art.hpFrame, NineSlice("hp_frame", HpFrame(), 2));
    add(art.hpFillFriend, NineSlice("hp_fill_friend", HpFill({kIce, kCyan, kTeal}), 1));
    add(art.hpFillFoe, NineSlice("hp_fill_foe", HpFill({kCoral, kRed, kCrimson}), 1));

    const float ui = kUiPixelsPerUnit;
    add(art.iconGold, Whole("icon_gold", CoinIcon(), ui));
    add(art.iconCrystal, Whole("icon_crystal", CrystalIcon(), ui));
    add(art.iconMana, Whole("icon_mana", ManaIcon(), ui));
    add(art.iconStar, Whole("icon_star", StarIcon(true), ui));
    add(art.iconStarEmpty, Whole("icon_star_empty", StarIcon(false), ui));
    add(art.iconLock, Whole("icon_lock", LockIcon(), ui));
    add(art.iconMusicOn, Whole("icon_music_on", NoteIcon(true), ui));
    add(art.iconMusicOff, Whole("icon_music_off", NoteIcon(false), ui));
    add(art.iconSoundOn, Whole("icon_sound_on", SpeakerIcon(true), ui));
    add(art.iconSoundOff, Whole("icon_sound_off", SpeakerIcon(false), ui));
    add(art.iconClose, Whole("icon_close", CloseIcon(), ui));
    add(art.iconBack, Whole("icon_back", BackIcon(), ui));
    add(art.iconPlus, Whole("icon_plus", PlusIcon(), ui));
    for (int i = 0; i < 8; ++i)
        add(art.edgeArrows[i], Whole("edge_arrow/" + std::to_string(i), EdgeArrow(i), ui));
    for (int i = 0; i < 3; ++i)
        add(art.goldPackages[i], Whole("gold_package/" + std::to_string(i), GoldPackage(i), ui));

    // Closed, a shake each way, the lid rising, open.
    const int stages[][2] = {{0, 0}, {0, -1}, {0, 1}, {1, 0}, {2, 0}, {3, 0}};
    // Each pair is stage and shake. The name takes the list's size before the push, so the frames
    // are box/0 to box/5 as long as boxFrames starts out empty.
    for (auto& s : stages) {
        art.boxFrames.push_back(
            Whole("box/" + std::to_string(art.boxFrames.size()), Box(s[0], s[1]), ui));
        art.Add(art.boxFrames.back());
    }
    add(art.fxRays, Whole("fx_rays", Rays(), ui));
    add(art.fxGlow, Whole("fx_glow", Glow(), ui));
    for (int f = 0; f < 4; ++f) {
        art.fxSparkles.push_back(Whole("fx_sparkle/" + std::to_string(f), Sparkle(f), ui));
        art.Add(art.fxSparkles.back());
    }
}

}  // namespace pk::game
