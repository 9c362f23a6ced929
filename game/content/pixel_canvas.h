#pragma once
// A small drawing kit over a PixelImage: the shapes every sprite of the game is drawn with.
// Coordinates are image pixels, x right and y down from the top-left; everything drawn
// outside the image is clipped. Colours with alpha below 255 are blended over what is there.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "game/content/palette.h"

namespace pk::game {

// A character map for small hand-drawn shapes: one string per row, one character per pixel.
struct Legend {
    std::vector<std::pair<char, Rgba8>> entries;  // ' ' and '.' are always transparent
    const Rgba8* Find(char c) const;
};

// A repeatable hash of a pixel position: the texture noise of grass, stone and wood.
uint32_t PixelHash(int x, int y, int seed);
// Smooth value noise in 0..1 with features about one lattice cell (1.0) wide.
float SmoothNoise(float x, float y, int seed);

// 4x4 ordered dither: true where a pixel belongs to a fill of this density (0..16).
bool Bayer(int x, int y, int density);

class Canvas {
  public:
    explicit Canvas(PixelImage& image) : image_(image) {}
    PixelImage& image() { return image_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    // Writes a pixel (blending when its alpha is below 255).
    void Plot(int x, int y, Rgba8 c);
    // Writes a pixel as it is, alpha included.
    void Put(int x, int y, Rgba8 c);
    Rgba8 Get(int x, int y) const;
    bool Opaque(int x, int y) const;

    void Fill(int x, int y, int w, int h, Rgba8 c);
    // Makes a rectangle transparent.
    void Erase(int x, int y, int w, int h);
    // A box lit from the upper left: light top row and left column, dark right and bottom.
    void ShadedBox(int x, int y, int w, int h, const Ramp& r);
    void Frame(int x, int y, int w, int h, Rgba8 c);
    void Line(int x0, int y0, int x1, int y1, Rgba8 c);
    // A line this many pixels wide (square brush).
    void ThickLine(int x0, int y0, int x1, int y1, int width, Rgba8 c);
    void Disc(float cx, float cy, float r, Rgba8 c);
    void Ring(float cx, float cy, float r, float thickness, Rgba8 c);
    void Ellipse(float cx, float cy, float rx, float ry, Rgba8 c);
    // A disc shaded as a ball lit from the upper left.
    void Ball(float cx, float cy, float r, const Ramp& ramp);
    // A filled polygon (even-odd rule) through points in pixel coordinates.
    void Polygon(const std::vector<Vec2>& points, Rgba8 c);
    // Ordered-dither fill of a rectangle at this density (0..16).
    void Dither(int x, int y, int w, int h, Rgba8 c, int density);
    // Draws a character map with its top-left at (x, y); mirrored left-right when asked.
    void Stamp(int x, int y, const std::vector<std::string>& rows, const Legend& legend,
               bool mirror = false);
    void Blit(const PixelImage& src, int x, int y, bool mirror = false);
    // Gives every transparent pixel next to an opaque one (four neighbours) this colour.
    // Pixels whose alpha is below minAlpha do not count as opaque.
    void Outline(Rgba8 c, int minAlpha = 200);
    // Replaces one exact colour with another.
    void Recolor(Rgba8 from, Rgba8 to);
    // Scales every opaque pixel's colour towards a colour (0 keeps, 1 replaces).
    void Tint(Rgba8 to, float amount);
    // Multiplies every pixel's alpha.
    void Fade(float alpha);

  private:
    PixelImage& image_;
};

// Image operations that make a new image.
PixelImage MirrorX(const PixelImage& src);
// Rotates by degrees (counter-clockwise on screen) about a pivot in pixels; nearest pixel.
PixelImage Rotate(const PixelImage& src, float degrees, Vec2 pivot);
// Each pixel becomes a factor x factor block.
PixelImage Upscale(const PixelImage& src, int factor);
// Copies a region.
PixelImage Crop(const PixelImage& src, int x, int y, int w, int h);
// Blends a over b, straight alpha.
Rgba8 Over(Rgba8 a, Rgba8 b);
// Mixes two colours (t = 0 gives a).
Rgba8 Mix(Rgba8 a, Rgba8 b, float t);
int OpaqueCount(const PixelImage& image, int minAlpha = 1);

}  // namespace pk::game
