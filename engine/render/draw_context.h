#pragma once
// What the world and UI drawing passes share while one frame is drawn.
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
    SDL_Texture* glow;
    int width, height;  // the target in pixels

    // Pixels with a bottom-left origin to SDL's top-left origin.
    float Top(float yMaxBottomUp) const { return float(height) - yMaxBottomUp; }
};

// Clears to the main camera's background and draws sprites and lights.
void DrawWorld(Engine& engine, DrawContext& context);
// Draws every active canvas over the world.
void DrawUi(Engine& engine, DrawContext& context);

}  // namespace pk
