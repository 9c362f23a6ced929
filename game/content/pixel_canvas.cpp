/*
 * Draws shapes, dithers, character maps and whole-image effects straight into a PixelImage. The
 * shape methods end in Plot, which clips to the image and blends through Over, while Put and Erase
 * overwrite. Nothing is queued, so the order of calls is the stacking order. Outline, Recolor,
 * Tint and Fade work on whatever the image holds at that moment, so they belong after the shapes
 * they should affect. The free functions at the end leave their source alone and return a new
 * image.
 */
#include "game/content/pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pk::game {

// The first matching entry wins when a character is listed twice. Null tells Stamp to leave that
// pixel alone.
const Rgba8* Legend::Find(char c) const {
    for (auto& e : entries)
        if (e.first == c) return &e.second;
    return nullptr;
}

uint32_t PixelHash(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine. The shifts fold
    // the high bits into the low ones, which SmoothNoise relies on because it keeps only the low
    // 16.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float SmoothNoise(float x, float y, int seed) {
    // Floor, not truncation, keeps the fractions in 0..1 left of zero too: x = -0.25 gives cell -1
    // and fraction 0.75.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto v = [&](int i, int j) { return (PixelHash(x0 + i, y0 + j, seed) & 0xffff) / 65535.0f; };
    // This curve is flat at 0 and 1, so neighbouring cells meet without a visible crease.
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float a = v(0, 0) + (v(1, 0) - v(0, 0)) * s(fx);
    float b = v(0, 1) + (v(1, 1) - v(0, 1)) * s(fx);
    return a + (b - a) * s(fy);
}

bool Bayer(int x, int y, int density) {
    static constexpr int kMatrix[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The matrix holds 0 to 15 once each, so density 0 sets nothing, 4 sets four pixels in each
    // 4x4 tile and 16 sets them all.
    return kMatrix[y & 3][x & 3] < density;
}

Rgba8 Over(Rgba8 a, Rgba8 b) {
    // These shortcuts also keep oa above zero for the division below. Example: red 200 at alpha 51
    // over opaque red 100 gives 200 * 0.2 + 100 * 0.8 = 120.
    if (a.a == 255 || b.a == 0) return a;
    if (a.a == 0) return b;
    float aa = a.a / 255.0f, ba = b.a / 255.0f;
    float oa = aa + ba * (1 - aa);
    auto ch = [&](uint8_t ac, uint8_t bc) {
        return uint8_t(std::lround((ac * aa + bc * ba * (1 - aa)) / oa));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), uint8_t(std::lround(oa * 255))};
}

// Alpha is mixed like the colours. Keep t in 0..1, because the result is cast to a byte without
// clamping.
Rgba8 Mix(Rgba8 a, Rgba8 b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

void Canvas::Plot(int x, int y, Rgba8 c) {
    if (!image_.Contains(x, y) || c.a == 0) return;
    Rgba8& p = image_.at(x, y);
    p = Over(c, p);
}

void Canvas::Put(int x, int y, Rgba8 c) {
    if (image_.Contains(x, y)) image_.at(x, y) = c;
}

Rgba8 Canvas::Get(int x, int y) const {
    return image_.Contains(x, y) ? image_.at(x, y) : Rgba8{};
}

bool Canvas::Opaque(int x, int y) const {
    return Get(x, y).a >= 200;
}

void Canvas::Fill(int x, int y, int w, int h, Rgba8 c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Plot(i, j, c);
}

void Canvas::Erase(int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Put(i, j, {});
}

void Canvas::ShadedBox(int x, int y, int w, int h, const Ramp& r) {
    if (w <= 0 || h <= 0) return;
    Fill(x, y, w, h, r.mid);
    // The light edges stop one pixel short, leaving the top-right and bottom-left corners to the
    // dark edges. A box two pixels or less in either direction gets no light edge.
    if (w > 2 && h > 2) {
        Fill(x, y, w - 1, 1, r.hi);
        Fill(x, y, 1, h - 1, r.hi);
    }
    Fill(x + w - 1, y, 1, h, r.lo);
    Fill(x, y + h - 1, w, 1, r.lo);
}

void Canvas::Frame(int x, int y, int w, int h, Rgba8 c) {
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    // The sides skip the top and bottom rows, so a translucent frame does not blend its corners
    // twice.
    Fill(x, y + 1, 1, h - 2, c);
    Fill(x + w - 1, y + 1, 1, h - 2, c);
}

void Canvas::Line(int x0, int y0, int x1, int y1, Rgba8 c) {
    ThickLine(x0, y0, x1, y1, 1, c);
}

void Canvas::ThickLine(int x0, int y0, int x1, int y1, int width, Rgba8 c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // Even widths put the extra pixel right and below: width 4 spans -1..2, width 3 spans -1..1.
    int lo = -(width - 1) / 2, hi = width / 2;
    // Blended colours would stack where the brush overlaps itself, so the brush is solid.
    Rgba8 solid = c;
    for (;;) {
        for (int j = lo; j <= hi; ++j)
            for (int i = lo; i <= hi; ++i)
                if (c.a == 255)
                    Put(x0 + i, y0 + j, solid);
                else
                    Plot(x0 + i, y0 + j, c);
        // Tested after drawing, so the end point is included and a line of zero length still
        // leaves one brush mark.
        if (x0 == x1 && y0 == y1) break;
        // Both tests use this saved value, so one pass can step on both axes and move diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Canvas::Disc(float cx, float cy, float r, Rgba8 c) {
    Ellipse(cx, cy, r, r, c);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Rgba8 c) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres are tested, so the centre's fraction changes the shape: radius 1 at
            // (4, 4) fills a 2x2 block, at (4.5, 4.5) a five-pixel plus.
            float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry;
            if (u * u + v * v <= 1.0f) Plot(x, y, c);
        }
}

void Canvas::Ring(float cx, float cy, float r, float thickness, Rgba8 c) {
    int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The band grows inwards from r and excludes its inner edge, so r = 5 with thickness 2
            // meets a ring of r = 3 without sharing pixels.
            if (d <= r && d > r - thickness) Plot(x, y, c);
        }
}

void Canvas::Ball(float cx, float cy, float r, const Ramp& ramp) {
    Disc(cx, cy, r, ramp.lo);
    Disc(cx - r * 0.15f, cy - r * 0.15f, r * 0.8f, ramp.mid);
    Disc(cx - r * 0.4f, cy - r * 0.4f, std::max(0.7f, r * 0.3f), ramp.hi);
}

void Canvas::Polygon(const std::vector<Vec2>& pts, Rgba8 c) {
    if (pts.size() < 3) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts)
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
        float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            // The half-open test counts a vertex shared by two edges once and skips horizontal
            // edges, so the division is never by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings pair up as enter and leave. Crossings at 2 and 5 fill pixels 2, 3 and 4, so
        // shapes sharing an edge do not overlap.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5f)); x < int(std::ceil(xs[i + 1] - 0.5f)); ++x)
                Plot(x, y, c);
    }
}

void Canvas::Dither(int x, int y, int w, int h, Rgba8 c, int density) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (Bayer(i, j, density)) Plot(i, j, c);
}

void Canvas::Stamp(int x, int y, const std::vector<std::string>& rows, const Legend& legend,
                   bool mirror) {
    for (size_t j = 0; j < rows.size(); ++j) {
        const std::string& row = rows[j];
        for (size_t i = 0; i < row.size(); ++i) {
            const Rgba8* c = legend.Find(row[i]);
            if (!c) continue;
            // Mirroring uses each row's own length, so rows must be equally long to stay aligned.
            int px = mirror ? x + int(row.size()) - 1 - int(i) : x + int(i);
            Plot(px, y + int(j), *c);
        }
    }
}

void Canvas::Blit(const PixelImage& src, int x, int y, bool mirror) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i)
            Plot(x + (mirror ? src.width - 1 - i : i), y + j, src.at(i, j));
}

void Canvas::Outline(Rgba8 c, int minAlpha) {
    // Tests read this copy; reading the live image would let fresh outline pixels count as solid
    // and spread.
    PixelImage copy = image_;
    auto solid = [&](int x, int y) { return copy.Contains(x, y) && copy.at(x, y).a >= minAlpha; };
    for (int y = 0; y < copy.height; ++y)
        for (int x = 0; x < copy.width; ++x) {
            if (solid(x, y)) continue;
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
                image_.at(x, y) = c;
        }
}

void Canvas::Recolor(Rgba8 from, Rgba8 to) {
    for (auto& p : image_.pixels)
        if (p == from) p = to;
}

void Canvas::Tint(Rgba8 to, float amount) {
    for (auto& p : image_.pixels)
        if (p.a) {
            // Mix would also pull alpha towards the target's, so the old alpha is put back.
            uint8_t a = p.a;
            p = Mix(p, to, amount);
            p.a = a;
        }
}

void Canvas::Fade(float alpha) {
    for (auto& p : image_.pixels)
        p.a = uint8_t(std::lround(p.a * std::clamp(alpha, 0.0f, 1.0f)));
}

PixelImage MirrorX(const PixelImage& src) {
    PixelImage out(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            out.at(src.width - 1 - x, y) = src.at(x, y);
    return out;
}

PixelImage Rotate(const PixelImage& src, float degrees, Vec2 pivot) {
    // The result keeps the source size, so parts turned past the edge are lost. Looking up a
    // source for each output pixel leaves no holes.
    PixelImage out(src.width, src.height);
    // On screen y points down, so a counter-clockwise turn is a clockwise one in image space.
    float r = -degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float dx = x + 0.5f - pivot.x, dy = y + 0.5f - pivot.y;
            // Inverse turn: where this pixel came from.
            float sx = dx * c + dy * s + pivot.x, sy = -dx * s + dy * c + pivot.y;
            int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            if (src.Contains(ix, iy)) out.at(x, y) = src.at(ix, iy);
        }
    return out;
}

PixelImage Upscale(const PixelImage& src, int factor) {
    PixelImage out(src.width * factor, src.height * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.at(x, y) = src.at(x / factor, y / factor);
    return out;
}

PixelImage Crop(const PixelImage& src, int x, int y, int w, int h) {
    PixelImage out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (src.Contains(x + i, y + j)) out.at(i, j) = src.at(x + i, y + j);
    return out;
}

int OpaqueCount(const PixelImage& image, int minAlpha) {
    int n = 0;
    for (auto& p : image.pixels)
        n += p.a >= minAlpha;
    return n;
}

}  // namespace pk::game
