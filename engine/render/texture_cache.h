#pragma once
// SDL textures made from the engine's pixel images, one per image (and one more, mirrored,
// for sprites drawn flipped: the software renderer copies a plain texture far faster than it
// flips one). Entries are keyed by the image and checked against it, so an image freed and
// another made at the same address never shows the old pixels.
//
// For the software renderer there are also pre-scaled textures: a region of an image already
// scaled to the size it is drawn at. SDL copies an unscaled texture with its fast blitters
// (which skip transparent pixels), several times faster than it scales one while blending.
// They are kept while they are drawn and freed some frames after their last use (a zoom
// makes new sizes). Thread: main only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pk {

// Nine-slice borders: left, bottom, right, top.
struct Slices {
    int left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left || bottom || right || top; }
    bool operator==(const Slices&) const = default;
};

// A part of a scaled copy, in its pixels from the top-left; width 0: the whole copy.
struct ScaledWindow {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScaledWindow&) const = default;
};

class TextureCache {
  public:
    // Pre-scaled copies are made up to this many pixels a side; larger ones are scaled by SDL
    // while drawing.
    static constexpr int kMaxScaledSide = 2048;

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the image is empty or the texture cannot be made.
    SDL_Texture* Get(const std::shared_ptr<const PixelImage>& image, bool mirrored = false);
    // A region (image pixels, y from the top) scaled with nearest-neighbour sampling to
    // width x height, mirrored left to right if asked. With borders it is a nine-slice
    // frame: the source borders (image pixels) become the target borders (pixels) and the
    // edges and the middle stretch between them. With a window, only that part of the scaled
    // copy is made (pixels from its top-left), for copies larger than kMaxScaledSide.
    SDL_Texture* Scaled(const std::shared_ptr<const PixelImage>& image, int x, int y, int w, int h,
                        int width, int height, bool mirrored, Slices source = {},
                        Slices target = {}, ScaledWindow window = {});

    // Once per drawn frame: frees textures of images nobody holds any more and pre-scaled
    // textures not drawn for a while.
    void EndFrame();
    void Clear();
    int size() const { return int(entries_.size()); }
    int scaledCount() const { return int(scaled_.size()); }

  private:
    struct Entry {
        std::weak_ptr<const PixelImage> image;
        SDL_Texture* plain = nullptr;
        SDL_Texture* mirrored = nullptr;
    };
    struct ScaledKey {
        const PixelImage* image;
        int x, y, w, h, width, height;
        bool mirrored;
        Slices source, target;
        ScaledWindow window;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledEntry {
        std::weak_ptr<const PixelImage> image;
        SDL_Texture* texture = nullptr;
        int lastUsed = 0;
    };
    SDL_Texture* Upload(const std::vector<uint32_t>& argb, int width, int height);
    static void Free(Entry& entry);

    SDL_Renderer* renderer_;
    std::unordered_map<const PixelImage*, Entry> entries_;
    std::unordered_map<ScaledKey, ScaledEntry, ScaledHash> scaled_;
    int frame_ = 0;
};

}  // namespace pk
