#pragma once
// What the world and UI drawing passes share while one frame is drawn.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/glows.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pk {

class Engine;

struct DrawContext {
    SDL_Renderer* sdl;
    TextureCache& textures;
    TextRenderer& text;
    Glows& glows;
    int width, height;  // the target in pixels
    bool prescale;      // copy pre-scaled textures (software rendering)
    // Set: nothing is drawn; every call folds what it would draw into this fingerprint, so
    // that a frame can be compared with the last one before it is drawn.
    uint64_t* fingerprint = nullptr;

    // When fingerprinting, folds the values in and answers true: the caller draws nothing.
    bool Fold(std::initializer_list<double> values, const void* thing = nullptr) const;

    // Pixels with a bottom-left origin to SDL's top-left origin.
    float Top(float yMaxBottomUp) const { return float(height) - yMaxBottomUp; }

    // Copies a region of an image (image pixels, y from the top) onto a whole-pixel
    // rectangle in SDL's coordinates, tinted, mirrored left to right if asked, blended or
    // (additive) added.
    void CopyImage(const std::shared_ptr<const PixelImage>& image, int x, int y, int w, int h,
                   float left, float top, float width, float height, Color tint, bool mirrored,
                   bool additive = false);
    // The same region as a nine-slice frame: the source borders (image pixels) keep the
    // target borders' size in pixels; edges and middle stretch. Pre-scaled as one texture
    // when prescaling, else drawn as nine copies.
    void CopySliced(const std::shared_ptr<const PixelImage>& image, int x, int y, int w, int h,
                    Slices source, float left, float top, float width, float height, Slices target,
                    Color tint);
};

// Clears to the main camera's background and draws sprites and lights.
void DrawWorld(Engine& engine, DrawContext& context);
// Draws every active canvas over the world.
void DrawUi(Engine& engine, DrawContext& context);

}  // namespace pk
