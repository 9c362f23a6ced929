/*
 * Turns requests to copy a piece of an image, whole or in nine slices, into SDL texture copies.
 * Each request can go two ways: with fingerprint set it is only folded into a hash, so that two
 * frames can be compared without drawing, otherwise it is drawn. With prescale on, textures
 * already scaled to the target size are tried first. CopySliced falls back on CopyImage for its
 * nine pieces.
 */
#include "engine/render/draw_context.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pk {

namespace {

// Clamping comes first, as a value above 1 would wrap round in eight bits. 0.5 gives 127.5 and
// rounds to 128.
Uint8 Byte(float v) {
    return Uint8(std::lround(Clamp01(v) * 255));
}

}  // namespace

// True means the request was recorded and the caller must not draw. Each step multiplies the
// running hash, so the order of requests counts as well as their values. The image enters by its
// address, not by its pixels.
bool DrawContext::Fold(std::initializer_list<double> values, const void* thing) const {
    if (!fingerprint) return false;
    uint64_t h = *fingerprint;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix(uint64_t(reinterpret_cast<uintptr_t>(thing)));
    for (double v : values) {
        uint64_t bits = 0;
        // Takes the exact bits, so even the smallest change of a position or colour shows; a
        // conversion to an integer would lose fractions.
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    *fingerprint = h;
    return true;
}

void DrawContext::CopyImage(const std::shared_ptr<const PixelImage>& image, int x, int y, int w,
                            int h, float left, float top, float dw, float dh, Color tint,
                            bool mirrored, bool additive) {
    // Stands before Fold, so that something invisible does not alter the fingerprint either.
    if (!image || w <= 0 || h <= 0 || dw < 1 || dh < 1 || tint.a <= 0) return;
    if (Fold({double(x), double(y), double(w), double(h), left, top, dw, dh, tint.r, tint.g, tint.b,
              tint.a, double(mirrored), double(additive)},
             image.get()))
        return;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{x, y, w, h};
    SDL_FRect dst{left, top, dw, dh};
    if (prescale && (dw > TextureCache::kMaxScaledSide || dh > TextureCache::kMaxScaledSide)) {
        // SDL's software scaling makes the whole scaled copy first (the field at full zoom is
        // thousands of pixels a side): pre-scale only the window of it on the target.
        int fullW = int(dw), fullH = int(dh);
        // The visible part, counted from the scaled image's own corner. With a target 540 wide,
        // left -1000 and dw 4000, x0 is 1000 and x1 is min(4000, 1540) = 1540: a window 540 wide,
        // drawn at -1000 + 1000 = 0.
        int x0 = std::max(0, int(std::floor(-left))), y0 = std::max(0, int(std::floor(-top)));
        int x1 = std::min(fullW, int(std::ceil(float(width) - left)));
        int y1 = std::min(fullH, int(std::ceil(float(height) - top)));
        if (x1 <= x0 || y1 <= y0) return;
        ScaledWindow window{x0, y0, x1 - x0, y1 - y0};
        texture = textures.Scaled(image, x, y, w, h, fullW, fullH, mirrored, {}, {}, window);
        src = {0, 0, window.width, window.height};
        dst = {left + float(x0), top + float(y0), float(window.width), float(window.height)};
    } else if (prescale) {
        texture = textures.Scaled(image, x, y, w, h, int(dw), int(dh), mirrored);
        src = {0, 0, int(dw), int(dh)};
    }
    if (!texture) {
        texture = textures.Get(image, mirrored);
        // The mirrored texture is flipped as a whole, so the piece is counted from the other side:
        // in an image 64 wide, x 0 and w 16 become 48.
        src = {mirrored ? image->width - x - w : x, y, w, h};
    }
    if (!texture) return;
    // Blend mode and tint stay with a texture, and a cached one may be used again, so they are set
    // before each copy.
    SDL_SetTextureBlendMode(texture, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(texture, Byte(tint.a));
    SDL_RenderCopyF(sdl, texture, &src, &dst);
}

void DrawContext::CopySliced(const std::shared_ptr<const PixelImage>& image, int x, int y, int w,
                             int h, Slices source, float left, float top, float dw, float dh,
                             Slices target, Color tint) {
    if (!image || w <= 0 || h <= 0 || dw < 1 || dh < 1 || tint.a <= 0) return;
    // Folded once for the whole picture; the return keeps the nine CopyImage calls from being
    // folded as well.
    if (Fold({double(x),
              double(y),
              double(w),
              double(h),
              double(source.left),
              double(source.bottom),
              double(source.right),
              double(source.top),
              left,
              top,
              dw,
              dh,
              double(target.left),
              double(target.bottom),
              double(target.right),
              double(target.top),
              tint.r,
              tint.g,
              tint.b,
              tint.a},
             image.get()))
        return;
    if (prescale) {
        if (SDL_Texture* texture =
                textures.Scaled(image, x, y, w, h, int(dw), int(dh), false, source, target)) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(texture, Byte(tint.r), Byte(tint.g), Byte(tint.b));
            SDL_SetTextureAlphaMod(texture, Byte(tint.a));
            SDL_Rect src{0, 0, int(dw), int(dh)};
            SDL_FRect dst{left, top, dw, dh};
            SDL_RenderCopyF(sdl, texture, &src, &dst);
            return;
        }
    }
    // Four edges bound three columns: left 10, dw 100 and target slices of 8 give 10, 18, 102,
    // 110. Corners thus keep their target size and the middle takes up the stretch. In ys the top
    // slice comes first, since y grows downwards.
    const float xs[4] = {left, left + target.left, left + dw - target.right, left + dw};
    const float ys[4] = {top, top + target.top, top + dh - target.bottom, top + dh};
    const int sx[4] = {x, x + source.left, x + w - source.right, x + w};
    const int sy[4] = {y, y + source.top, y + h - source.bottom, y + h};
    // Neighbouring pieces share an edge, so they meet without a gap. A slice of zero width or
    // height yields an empty piece, which CopyImage skips.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            CopyImage(image, sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row],
                      xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row], tint, false);
}

}  // namespace pk
