// pixelkeep-icon: the application icon, the keep as the battle draws it, written at the usual
// hicolor sizes (OUT/<N>x<N>/apps/NAME.png). Run at build time, so the icon always matches the
// game's own art.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/assets.h"
#include "game/content/art.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The sprite's opaque part, centred on a square with a pixel of air around it.
pk::PixelImage SquareAroundOpaque(const pk::Sprite& sprite) {
    const pk::PixelImage& image = *sprite.image;
    int left = sprite.width, top = sprite.height, right = -1, bottom = -1;
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x)
            if (image.at(sprite.x + x, sprite.y + y).a > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    int w = right - left + 1, h = bottom - top + 1;
    int side = std::max(w, h) + 2;
    pk::PixelImage out(side, side);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.at((side - w) / 2 + x, (side - h) / 2 + y) =
                image.at(sprite.x + left + x, sprite.y + top + y);
    return out;
}

// Larger: whole-pixel steps, centred, so the pixels stay crisp. Smaller: each pixel the
// average of the source pixels it covers (alpha-weighted).
pk::PixelImage Scaled(const pk::PixelImage& source, int size) {
    pk::PixelImage out(size, size);
    int side = source.width;
    if (size >= side) {
        int step = size / side, margin = (size - step * side) / 2;
        for (int y = 0; y < side * step; ++y)
            for (int x = 0; x < side * step; ++x)
                out.at(margin + x, margin + y) = source.at(x / step, y / step);
        return out;
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int x0 = x * side / size, x1 = (x + 1) * side / size;
            int y0 = y * side / size, y1 = (y + 1) * side / size;
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const pk::Rgba8& p = source.at(sx, sy);
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                }
            if (a > 0)
                out.at(x, y) = {uint8_t(r / a + 0.5), uint8_t(g / a + 0.5), uint8_t(b / a + 0.5),
                                uint8_t(a / n + 0.5)};
        }
    return out;
}

bool WritePng(const pk::PixelImage& image, const std::string& path) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, &image.at(0, y),
                    size_t(image.width) * sizeof(pk::Rgba8));
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pixelkeep-icon OUT_FOLDER ICON_NAME\n");
        return 2;
    }
    pk::PixelImage square = SquareAroundOpaque(*pk::game::Art().keep);
    for (int size : kSizes) {
        std::string n = std::to_string(size);
        std::filesystem::path folder = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
        std::filesystem::create_directories(folder);
        std::string path = (folder / (std::string(argv[2]) + ".png")).string();
        if (!WritePng(Scaled(square, size), path)) {
            std::fprintf(stderr, "pixelkeep-icon: cannot write %s: %s\n", path.c_str(),
                         SDL_GetError());
            return 1;
        }
    }
    return 0;
}
