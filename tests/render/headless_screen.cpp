#include "tests/render/headless_screen.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"

namespace pk::test {

int Picture::Count(const std::function<bool(Rgba8)>& match) const {
    int n = 0;
    for (const Rgba8& p : pixels)
        n += match(p) ? 1 : 0;
    return n;
}

Picture LoadPng(const std::string& path) {
    Picture out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    // Read before the conversion below, after which the surface is always 32 bits per pixel.
    out.bitsPerPixel = loaded->format->BitsPerPixel;
    // RGBA32 names a byte order, so byte 0 of a pixel is red on big- and little-endian machines
    // alike, as the copy loop needs.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows are found by pitch, because SDL may pad a row beyond width * 4 bytes.
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        for (int x = 0; x < out.width; ++x)
            out.pixels[size_t(y) * out.width + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2],
                                                     row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
    return out;
}

bool Near(Rgba8 a, Rgba8 b, int tolerance) {
    // Alpha is left out of the comparison.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::shared_ptr<const PixelImage> SolidImage(int w, int h, Rgba8 colour) {
    return std::make_shared<PixelImage>(w, h, colour);
}

std::unique_ptr<App> OpenHeadlessApp(int width, int height, std::string* error) {
    AppOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    auto app = std::make_unique<App>(options);
    if (!app->Open(error)) return nullptr;
    return app;
}

void HeadlessScreen::SetUp() {
    log::SetStderr(false);
    std::string error;
    app = OpenHeadlessApp(kWidth, kHeight, &error);
    ASSERT_TRUE(app) << error;
    engine = std::make_unique<Engine>();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and both test names keep test programs running at the same time out of each
    // other's folders.
    dir = (std::filesystem::temp_directory_path() /
           (std::string("pk-render-") + std::to_string(getpid()) + "-" + info->test_suite_name() +
            "-" + info->name()))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
}

void HeadlessScreen::TearDown() {
    engine.reset();
    app.reset();
    std::filesystem::remove_all(dir);
    log::SetStderr(true);
}

std::string HeadlessScreen::TempPath(const std::string& name) const {
    return (std::filesystem::path(dir) / name).string();
}

Picture HeadlessScreen::Draw(int frames) {
    for (int i = 0; i < frames; ++i)
        app->Frame(*engine, 1.0f / 60);
    std::string path = TempPath("frame.png");
    std::string error;
    // A failed save is recorded but does not stop the test here, since gtest's ASSERT macros need
    // a function that returns void.
    EXPECT_TRUE(app->SaveScreenshot(path, &error)) << error;
    return LoadPng(path);
}

bool HeadlessScreen::FramesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        app->Frame(*engine, 1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

GameObject* HeadlessScreen::MakeCamera(Vec2 position, float orthographicSize, Color background) {
    GameObject* o = engine->CreateObject("Main Camera");
    o->SetPosition(position);
    auto* cam = o->AddComponent<Camera>();
    cam->orthographicSize = orthographicSize;
    cam->backgroundColor = background;
    return o;
}

GameObject* HeadlessScreen::MakeSpriteObject(const std::string& name, Vec2 position,
                                             std::shared_ptr<const PixelImage> image,
                                             float pixelsPerUnit, int sortingOrder) {
    GameObject* o = engine->CreateObject(name);
    o->SetPosition(position);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = pk::MakeSprite(name, std::move(image), pixelsPerUnit);
    sr->sortingOrder = sortingOrder;
    return o;
}

}  // namespace pk::test
