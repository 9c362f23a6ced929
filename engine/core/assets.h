#pragma once
// Pixel images, sprites and sound clips as plain data: made in code by game/content, drawn by
// engine/render, played by engine/audio. Shared through shared_ptr; immutable once made.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pk {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

// Rows from the top, left to right.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;

    PixelImage() = default;
    PixelImage(int w, int h, Rgba8 fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgba8& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgba8& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// A region of an image drawn as one picture. Borders (in image pixels) make it a nine-slice
// frame: the corners keep their size and the edges and middle stretch.
struct Sprite {
    std::string name;
    std::shared_ptr<const PixelImage> image;
    int x = 0, y = 0, width = 0, height = 0;  // region in image pixels, y from the top
    Vec2 pivot{0.5f, 0.5f};                   // 0..1 within the region, y up
    float pixelsPerUnit = 16;                 // world size = pixels / pixelsPerUnit
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

    bool IsNineSlice() const { return borderLeft || borderBottom || borderRight || borderTop; }
    Vec2 WorldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};
using SpriteRef = std::shared_ptr<const Sprite>;

// Makes a sprite covering a whole image.
SpriteRef MakeSprite(std::string name, std::shared_ptr<const PixelImage> image,
                     float pixelsPerUnit = 16, Vec2 pivot = {0.5f, 0.5f});

// Mono or interleaved stereo samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;

    int frames() const { return channels > 0 ? int(samples.size()) / channels : 0; }
    float length() const { return sampleRate > 0 ? float(frames()) / sampleRate : 0; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace pk
