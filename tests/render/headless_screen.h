#pragma once
// A headless screen for drawing tests: an App on an off-screen surface, a fresh engine, and
// pictures read back from the PNG files the screen writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/render/app.h"

namespace pk::test {

struct Picture {
    int width = 0, height = 0;
    int bitsPerPixel = 0;       // of the PNG as loaded
    std::vector<Rgba8> pixels;  // rows from the top

    // y counted from the bottom, as the engine counts pixels.
    Rgba8 at(int x, int y) const { return pixels[size_t(height - 1 - y) * width + x]; }
    int Count(const std::function<bool(Rgba8)>& match) const;
    int Count(Rgba8 colour) const {
        return Count([colour](Rgba8 p) { return p == colour; });
    }
};

// Loads a PNG; an empty picture when it cannot be read.
Picture LoadPng(const std::string& path);

// Colours as the screen writes them (opaque).
constexpr Rgba8 Opaque(uint32_t rgb) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}
// Both within tolerance per channel.
bool Near(Rgba8 a, Rgba8 b, int tolerance = 2);

std::shared_ptr<const PixelImage> SolidImage(int w, int h, Rgba8 colour);

// The screen shapes the game's look is judged at.
struct ScreenShape {
    int w, h;
};
inline constexpr ScreenShape kJudgedShapes[] = {{540, 960}, {720, 1600}, {1080, 1920}, {800, 1000}};

// An App drawing off-screen at width x height; null, with the reason in error, when it cannot
// open.
std::unique_ptr<App> OpenHeadlessApp(int width, int height, std::string* error);

class HeadlessScreen : public ::testing::Test {
  protected:
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // Runs frames of 1/60 s, writes the last one and reads it back.
    Picture Draw(int frames = 1);
    // Runs frames of 1/60 s until done() holds, giving a capture's worker time between them;
    // false if it never did within a generous bound.
    bool FramesUntil(const std::function<bool()>& done);
    std::string TempPath(const std::string& name) const;

    GameObject* MakeCamera(Vec2 position, float orthographicSize, Color background);
    GameObject* MakeSpriteObject(const std::string& name, Vec2 position,
                                 std::shared_ptr<const PixelImage> image, float pixelsPerUnit = 16,
                                 int sortingOrder = 0);

    std::unique_ptr<App> app;
    std::unique_ptr<Engine> engine;
    std::string dir;
};

}  // namespace pk::test
