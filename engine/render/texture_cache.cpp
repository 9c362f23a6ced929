#include "engine/render/texture_cache.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace pk {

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
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            Free(it->second);
            it = entries_.erase(it);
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
    if (!slot) slot = Make(*image, mirrored);
    return slot;
}

SDL_Texture* TextureCache::Make(const PixelImage& image, bool mirrored) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) {
        log::Error(std::string("cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    std::vector<uint32_t> argb(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgba8& p = image.at(mirrored ? image.width - 1 - x : x, y);
            argb[size_t(y) * image.width + x] =
                uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
    SDL_UpdateTexture(texture, nullptr, argb.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

}  // namespace pk
