// Software drawing copies pre-scaled textures; windows with a hardware renderer let SDL
// scale. Both paths must put the same pixels on the screen.
#include "engine/render/draw_context.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

namespace pk {
namespace {

struct Target {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          sdl(SDL_CreateSoftwareRenderer(surface)) {}
    ~Target() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> Pixels() {
        SDL_RenderFlush(sdl);
        auto* p = static_cast<uint32_t*>(surface->pixels);
        return {p, p + size_t(surface->w) * surface->h};
    }
};

// Draws the same calls with and without pre-scaling and returns both pictures.
template <class Draw>
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> BothWays(Draw draw) {
    std::vector<uint32_t> out[2];
    for (int prescale = 0; prescale < 2; ++prescale) {
        Target target(96, 64);
        TextureCache textures(target.sdl);
        TextRenderer text(nullptr);
        Glows glows;
        DrawContext ctx{target.sdl, textures, text, glows, 96, 64, prescale == 1};
        SDL_SetRenderDrawColor(target.sdl, 10, 20, 30, 255);
        SDL_RenderClear(target.sdl);
        draw(ctx);
        out[prescale] = target.Pixels();
    }
    return {out[0], out[1]};
}

// Pixels that differ; the first few are named.
int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i] && differ++ < 5) ADD_FAILURE() << "pixel " << i % 96 << ", " << i / 96;
    return differ + int(a.size() != b.size());
}

std::shared_ptr<PixelImage> Pattern(int w, int h) {
    auto image = std::make_shared<PixelImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->at(x, y) = {uint8_t(40 * x), uint8_t(30 * y), uint8_t(x * y % 256),
                               uint8_t((x + y) % 3 ? 255 : 0)};
    return image;
}

TEST(DrawContext, PrescaledCopiesMatchScaledOnes) {
    auto image = Pattern(6, 5);
    auto [scaled, prescaled] = BothWays([&](DrawContext& ctx) {
        ctx.CopyImage(image, 0, 0, 6, 5, 2, 3, 24, 20, Color::White(), false);  // 4x
        ctx.CopyImage(image, 1, 1, 4, 3, 40, 3, 12, 9, Color::White(), true);   // 3x, mirrored
        ctx.CopyImage(image, 0, 0, 6, 5, 60, 30, 30, 25, {1, 0.5f, 1, 0.8f}, false);  // tinted
    });
    EXPECT_EQ(Differences(scaled, prescaled), 0);
}

// Copies larger than the pre-scaling limit (the field at full zoom) are cut to the part that
// reaches the target: the same pixels as SDL scaling the whole copy.
TEST(DrawContext, CopiesBeyondThePrescaleLimitShowTheSamePixels) {
    auto image = Pattern(40, 30);
    const float side = TextureCache::kMaxScaledSide + 400;  // 60+ target pixels per texel
    const float k = side / 40;
    for (bool mirrored : {false, true}) {
        auto [scaled, prescaled] = BothWays([&](DrawContext& ctx) {
            ctx.CopyImage(image, 0, 0, 40, 30, -k * 17, -k * 12, side, k * 30, Color::White(),
                          mirrored);
            // A region of the image, mostly above the target.
            ctx.CopyImage(image, 5, 3, 30, 20, -k * 2, -k * 19, k * 30, k * 20, Color::White(),
                          mirrored);
        });
        EXPECT_EQ(Differences(scaled, prescaled), 0) << mirrored;
    }
}

TEST(DrawContext, PrescaledNineSliceMatchesNineCopies) {
    auto image = Pattern(6, 6);
    Slices source{2, 1, 2, 1};
    auto [copies, prescaled] = BothWays([&](DrawContext& ctx) {
        ctx.CopySliced(image, 0, 0, 6, 6, source, 4, 4, 60, 30, {8, 4, 8, 4}, Color::White());
        ctx.CopySliced(image, 0, 0, 6, 6, source, 70, 40, 20, 20, {4, 2, 4, 2}, {1, 1, 1, 0.5f});
    });
    EXPECT_EQ(Differences(copies, prescaled), 0);
}

}  // namespace
}  // namespace pk
