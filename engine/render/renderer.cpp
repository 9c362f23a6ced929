#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/draw_context.h"
#include "engine/ui/text.h"

namespace pk {

namespace {

constexpr int kGlowSize = 128;

// White with an alpha that falls from 1 at the centre to 0 at the edge, smoothly.
SDL_Texture* MakeGlow(SDL_Renderer* sdl) {
    std::vector<uint32_t> pixels(size_t(kGlowSize) * kGlowSize);
    float half = kGlowSize / 2.0f;
    for (int y = 0; y < kGlowSize; ++y)
        for (int x = 0; x < kGlowSize; ++x) {
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            pixels[size_t(y) * kGlowSize + x] = uint32_t(std::lround(a * 255)) << 24 | 0xffffff;
        }
    SDL_Texture* glow = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          kGlowSize, kGlowSize);
    if (!glow) return nullptr;
    SDL_UpdateTexture(glow, nullptr, pixels.data(), kGlowSize * 4);
    SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(glow, SDL_ScaleModeLinear);
    return glow;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, std::string fontPath, std::string boldFontPath)
    : sdl_(sdl), textures_(sdl), text_(sdl, std::move(fontPath), std::move(boldFontPath)) {
    glow_ = MakeGlow(sdl);
    if (text_.ok())
        Text::SetMeasure([this](std::string_view utf8, int fontSize, float wrapWidth) {
            return text_.Measure(utf8, fontSize, wrapWidth);
        });
}

Renderer::~Renderer() {
    if (text_.ok()) Text::SetMeasure({});
    if (glow_) SDL_DestroyTexture(glow_);
}

int Renderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return w;
}

int Renderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    return h;
}

void Renderer::Draw(Engine& engine) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    Screen::SetSize(w, h);
    DrawContext ctx{sdl_, textures_, text_, glow_, w, h};
    DrawWorld(engine, ctx);
    DrawUi(engine, ctx);
    text_.EndFrame();
    if (++frame_ % 120 == 0) textures_.Prune();
}

bool Renderer::SavePng(const std::string& path, std::string* error) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        if (error) *error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace pk
