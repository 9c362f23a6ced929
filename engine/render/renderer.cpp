#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/render/draw_context.h"
#include "engine/scene/camera.h"
#include "engine/ui/text.h"

namespace pk {

Renderer::Renderer(SDL_Renderer* sdl, std::string fontPath, std::string boldFontPath)
    : sdl_(sdl), textures_(sdl), text_(sdl, std::move(fontPath), std::move(boldFontPath)) {
    SDL_RendererInfo info{};
    prescale_ = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (text_.ok()) {
        Text::SetMeasure([this](std::string_view utf8, int fontSize, float wrapWidth, bool bold) {
            return text_.Measure(utf8, fontSize, wrapWidth, bold);
        });
        Text::SetGlyphCheck([this](char32_t c) { return text_.Provides(c); });
    }
}

Renderer::~Renderer() {
    if (!text_.ok()) return;
    Text::SetMeasure({});
    Text::SetGlyphCheck({});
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

uint64_t Renderer::Fingerprint(Engine& engine) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    // Set before the passes run; Draw does not set it itself and relies on this call having come
    // first.
    Screen::SetSize(w, h);
    uint64_t fingerprint = 0xcbf29ce484222325ull;
    DrawContext ctx{sdl_, textures_, text_, glows_, w, h, prescale_};
    ctx.fingerprint = &fingerprint;
    DrawWorld(engine, ctx);
    DrawUi(engine, ctx);
    return fingerprint;
}

bool Renderer::Changed(Engine& engine) {
    if (!drawnOnce_) return true;
    uint64_t now = Fingerprint(engine);
    if (now == lastDrawn_) return false;
    // The draw that follows need not walk the frame again for it.
    changed_ = now;
    haveChanged_ = true;
    return true;
}

void Renderer::Draw(Engine& engine) {
    // A fingerprint left by Changed is used once, then dropped, so a later Draw cannot record an
    // old one.
    lastDrawn_ = haveChanged_ ? changed_ : Fingerprint(engine);
    haveChanged_ = false;
    drawnOnce_ = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    DrawContext ctx{sdl_, textures_, text_, glows_, w, h, prescale_};
    DrawWorld(engine, ctx);
    DrawUi(engine, ctx);
    // The caches count frames really drawn; a fingerprint pass does not age their entries.
    text_.EndFrame();
    textures_.EndFrame();
}

bool Renderer::SavePng(const std::string& path, std::string* error) const {
    SDL_Surface* shot = ReadPixels(error);
    if (!shot) return false;
    bool ok = WritePng(shot, path, error);
    SDL_FreeSurface(shot);
    return ok;
}

SDL_Surface* Renderer::ReadPixels(std::string* error) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (shot &&
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0)
        return shot;
    if (error) *error = SDL_GetError();
    if (shot) SDL_FreeSurface(shot);
    return nullptr;
}

bool Renderer::WritePng(SDL_Surface* pixels, const std::string& path, std::string* error) {
    bool ok = IMG_SavePNG(pixels, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    return ok;
}

}  // namespace pk
