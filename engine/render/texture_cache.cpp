#include "engine/render/texture_cache.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace pk {

namespace {

constexpr int kScaledKeepFrames = 90;  // a pre-scaled texture not drawn for this long goes
constexpr int kMaxScaledSide = 2048;   // larger copies are scaled by SDL while drawing

uint32_t Argb(Rgba8 p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

}  // namespace

size_t TextureCache::ScaledHash::operator()(const ScaledKey& k) const {
    size_t h = std::hash<const void*>()(k.image);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, int(k.mirrored)})
        h = h * 1000003u ^ size_t(v);
    return h;
}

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
    if (entry.image.lock() != image) {
        Free(entry);
        entry.image = image;
    }
    SDL_Texture*& slot = mirrored ? entry.mirrored : entry.plain;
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
                                  int w, int h, int width, int height, bool mirrored) {
    if (!image || w <= 0 || h <= 0 || width <= 0 || height <= 0) return nullptr;
    if (x < 0 || y < 0 || x + w > image->width || y + h > image->height) return nullptr;
    if (width > kMaxScaledSide || height > kMaxScaledSide) return nullptr;
    ScaledKey key{image.get(), x, y, w, h, width, height, mirrored};
    ScaledEntry& entry = scaled_[key];
    entry.lastUsed = frame_;
    if (entry.texture && entry.image.lock() == image) return entry.texture;
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.image = image;
    // Sample at pixel centres so that whole-number scales repeat every source pixel evenly.
    std::vector<uint32_t> argb(size_t(width) * height);
    for (int ty = 0; ty < height; ++ty) {
        int sy = y + std::min(h - 1, int((ty + 0.5) * h / height));
        for (int tx = 0; tx < width; ++tx) {
            int sx = std::min(w - 1, int((tx + 0.5) * w / width));
            if (mirrored) sx = w - 1 - sx;
            argb[size_t(ty) * width + tx] = Argb(image->at(x + sx, sy));
        }
    }
    entry.texture = Upload(argb, width, height);
    return entry.texture;
}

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
