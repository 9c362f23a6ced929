/*
 * Turns pixel images into SDL textures and hands out raw pointers that the cache keeps owning, so
 * callers must not destroy them or hold them past EndFrame or Clear. Get copies a whole image,
 * while Scaled samples a region through one index table per axis. Both check a weak reference
 * before reusing a texture, build an ARGB buffer on a miss and finish in Upload. EndFrame advances
 * the frame count that Scaled stamps on its entries, so without those calls no entry ages out.
 */
#include "engine/render/texture_cache.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace pk {

namespace {

constexpr int kScaledKeepFrames = 90;  // a pre-scaled texture not drawn for this long goes

// The casts come before the shifts, so an alpha of 128 or more is not shifted into the sign bit of
// an int.
uint32_t Argb(Rgba8 p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// For every target pixel along one axis, the source pixel it shows: the first border, the
// stretched middle and the second border each scale on their own. Sampling follows SDL's own
// scaling blitters (16.16 fixed point from half a step), so a pre-scaled texture shows the
// very pixels SDL would have drawn.
std::vector<int> AxisMap(int target, int source, int srcA, int srcB, int dstA, int dstB) {
    std::vector<int> map(size_t(std::max(target, 0)));
    auto piece = [&](int from, int to, int srcFrom, int srcLen) {
        if (to <= from) return;
        // 64 bits, because a length of 32768 or more shifted by 16 would overflow an int.
        int64_t step = (int64_t(srcLen) << 16) / (to - from);
        int64_t pos = step / 2;
        for (int t = from; t < to; ++t, pos += step)
            map[size_t(t)] = srcFrom + std::min(srcLen - 1, int(pos >> 16));
    };
    // For example, target 10, source 6 and borders of 2 throughout give 0 1, then 2 2 2 3 3 3,
    // then 4 5: the borders stay 1:1 and the middle stretches threefold.
    int middle = source - srcA - srcB;
    if (srcA > 0) piece(0, dstA, 0, srcA);
    piece(dstA, target - dstB, srcA, std::max(middle, 1));
    if (srcB > 0) piece(target - dstB, target, source - srcB, srcB);
    return map;
}
}  // namespace

size_t TextureCache::ScaledHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<const void*>()(k.image);
    for (int v :
         {k.x, k.y, k.w, k.h, k.width, k.height, int(k.mirrored), k.source.left, k.source.bottom,
          k.source.right, k.source.top, k.target.left, k.target.bottom, k.target.right,
          k.target.top, k.window.x, k.window.y, k.window.width, k.window.height})
        h = h * 1000003u ^ size_t(v);
    return h;
}

// Must run while the renderer still exists, since SDL destroys a renderer's textures along with
// it.
TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Free(Entry& entry) {
    if (entry.plain) SDL_DestroyTexture(entry.plain);
    if (entry.mirrored) SDL_DestroyTexture(entry.mirrored);
    entry.plain = entry.mirrored = nullptr;
}

void TextureCache::Clear() {
    for (auto& [key, entry] : entries_)
        Free(entry);
    entries_.clear();
    for (auto& [key, entry] : scaled_)
        SDL_DestroyTexture(entry.texture);
    scaled_.clear();
}

void TextureCache::EndFrame() {
    ++frame_;
    // Sweeping only every 30th frame means an unused scaled copy lives 91 to 120 frames: one last
    // used at frame 60 survives the sweep at 150 and goes at 180.
    if (frame_ % 30 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.image.expired() || frame_ - it->second.lastUsed > kScaledKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<const PixelImage>& image, bool mirrored) {
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    Entry& entry = entries_[image.get()];
    // A new entry holds an empty reference, so it takes this branch too. Both variants are dropped
    // together because both came from the former image.
    if (entry.image.lock() != image) {
        Free(entry);
        entry.image = image;
    }
    SDL_Texture*& slot = mirrored ? entry.mirrored : entry.plain;
    // A failed upload leaves the slot null, so the next call tries again.
    if (!slot) {
        const int w = image->width, h = image->height;
        std::vector<uint32_t> argb(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                argb[size_t(y) * w + x] = Argb(image->at(mirrored ? w - 1 - x : x, y));
        slot = Upload(argb, w, h);
    }
    return slot;
}

SDL_Texture* TextureCache::Scaled(const std::shared_ptr<const PixelImage>& image, int x, int y,
                                  int w, int h, int width, int height, bool mirrored, Slices source,
                                  Slices target, ScaledWindow window) {
    if (!image || w <= 0 || h <= 0 || width <= 0 || height <= 0) return nullptr;
    if (x < 0 || y < 0 || x + w > image->width || y + h > image->height) return nullptr;
    // Filled in before the key is built, so a default window and an explicit full one share an
    // entry.
    if (window.width <= 0) window = {0, 0, width, height};
    if (window.x < 0 || window.y < 0 || window.height <= 0 || window.x + window.width > width ||
        window.y + window.height > height)
        return nullptr;
    // The limit applies to the window, not the whole copy: a 1000-pixel window of a
    // 5000-pixel-wide copy is allowed.
    if (window.width > kMaxScaledSide || window.height > kMaxScaledSide) return nullptr;
    // Wider borders would overlap in AxisMap and could give it negative indices.
    if (target.left + target.right > width || target.bottom + target.top > height) return nullptr;
    ScaledKey key{image.get(), x, y, w, h, width, height, mirrored, source, target, window};
    ScaledEntry& entry = scaled_[key];
    // Stamped on hits as well, which keeps a copy in use from ageing out.
    entry.lastUsed = frame_;
    if (entry.texture && entry.image.lock() == image) return entry.texture;
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.image = image;
    std::vector<int> columns =
        AxisMap(width, w, source.left, source.right, target.left, target.right);
    // Rows count from the top, so the top border is the first piece.
    std::vector<int> rows =
        AxisMap(height, h, source.top, source.bottom, target.top, target.bottom);
    std::vector<uint32_t> argb(size_t(window.width) * window.height);
    for (int ty = 0; ty < window.height; ++ty)
        for (int tx = 0; tx < window.width; ++tx) {
            int sx = columns[size_t(window.x + tx)];
            if (mirrored) sx = w - 1 - sx;
            argb[size_t(ty) * window.width + tx] =
                Argb(image->at(x + sx, y + rows[size_t(window.y + ty)]));
        }
    entry.texture = Upload(argb, window.width, window.height);
    return entry.texture;
}

// Expects tightly packed rows, hence the pitch of four bytes per pixel.
SDL_Texture* TextureCache::Upload(const std::vector<uint32_t>& argb, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        log::Error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

}  // namespace pk
