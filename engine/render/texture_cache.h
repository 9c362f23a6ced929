#pragma once
// SDL textures made from the engine's pixel images, one per image (and one more, mirrored,
// for sprites drawn flipped: the software renderer copies a plain texture far faster than it
// flips one). Entries are keyed by the image and checked against it, so an image freed and
// another made at the same address never shows the old pixels. Thread: main only.
#include <memory>
#include <unordered_map>

#include "engine/core/assets.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pk {

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the image is empty or the texture cannot be made.
    SDL_Texture* Get(const std::shared_ptr<const PixelImage>& image, bool mirrored = false);
    // Frees the textures of images nobody holds any more.
    void Prune();
    void Clear();
    int size() const { return int(entries_.size()); }

  private:
    struct Entry {
        std::weak_ptr<const PixelImage> image;
        SDL_Texture* plain = nullptr;
        SDL_Texture* mirrored = nullptr;
    };
    SDL_Texture* Make(const PixelImage& image, bool mirrored);
    static void Free(Entry& entry);

    SDL_Renderer* renderer_;
    std::unordered_map<const PixelImage*, Entry> entries_;
};

}  // namespace pk
