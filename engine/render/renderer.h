#pragma once
// Draws one finished frame of an engine into an SDL renderer (a window's, or a software
// renderer on an off-screen surface): the main camera's background, the world's sprites
// sorted by sortingOrder then height, the lights as additive glows, then every UI canvas in
// drawing order. Drawing reads the engine and never changes game state. It also installs
// the text measure the UI layer uses. Thread: main only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/glows.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace pk {

class Engine;

class Renderer {
  public:
    // Draws into sdl, which it does not own; fonts as TextRenderer takes them.
    explicit Renderer(SDL_Renderer* sdl, std::string fontPath = {}, std::string boldFontPath = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the target and draws the engine's world and UI. Does not present.
    void Draw(Engine& engine);
    // Whether the engine's frame would show anything other than the frame last drawn, by a
    // fingerprint of every drawing call it would make (a light's flicker alone does not
    // count). Draws nothing. A true answer is for a Draw that follows at once.
    bool Changed(Engine& engine);

    // Writes what was last drawn to a PNG file, 24-bit RGB. False (error says why) when
    // the pixels cannot be read or the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    // The two halves of SavePng: the pixels last drawn as a 24-bit surface (the caller frees
    // it; null, error says why, when they cannot be read), and the surface written as a PNG,
    // which needs no renderer and may run on any thread.
    SDL_Surface* ReadPixels(std::string* error = nullptr) const;
    static bool WritePng(SDL_Surface* pixels, const std::string& path,
                         std::string* error = nullptr);

    int width() const;  // the target's size in pixels
    int height() const;
    SDL_Renderer* sdl() const { return sdl_; }
    TextRenderer& text() { return text_; }
    TextureCache& textures() { return textures_; }

  private:
    uint64_t Fingerprint(Engine& engine);

    SDL_Renderer* sdl_;
    uint64_t lastDrawn_ = 0;
    uint64_t changed_ = 0;  // the fingerprint a true Changed found
    bool haveChanged_ = false;
    bool drawnOnce_ = false;
    TextureCache textures_;
    TextRenderer text_;
    Glows glows_;
    bool prescale_ = false;
};

}  // namespace pk
