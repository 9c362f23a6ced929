/*
 * Draws a white falloff once into a square picture, then makes coloured copies of it on demand,
 * kept in a map keyed by the colour they hold.
 */
#include "engine/render/glows.h"

#include <cmath>

namespace pk {

namespace {

constexpr int kGlowSize = 128;
constexpr int kStrengthSteps = 32;
constexpr size_t kMaxBaked = 256;

uint8_t Byte(float v) {
    return uint8_t(std::lround(Clamp01(v) * 255));
}

}  // namespace

Glows::Glows() {
    // Smooth: (1 - d)^2 of the distance from the centre, 0 beyond the rim.
    auto glow = std::make_shared<PixelImage>(kGlowSize, kGlowSize);
    float half = kGlowSize / 2.0f;
    for (int y = 0; y < kGlowSize; ++y)
        for (int x = 0; x < kGlowSize; ++x) {
            // Measured from pixel centres: a corner pixel gives about 1.40 and so alpha 0.
            float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            glow->at(x, y) = {255, 255, 255, Byte(a)};
        }
    falloff_ = glow;
}

std::shared_ptr<const PixelImage> Glows::Baked(Color colour, float strength) {
    // Strength 0.51 becomes 16.32 steps, rounds to 16 and shares the picture of 0.5.
    float step = std::round(Clamp01(strength) * kStrengthSteps) / kStrengthSteps;
    Rgba8 c{Byte(colour.r * step), Byte(colour.g * step), Byte(colour.b * step), 255};
    uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    if (auto it = baked_.find(key); it != baked_.end()) return it->second;
    // Dropping the map's references leaves pictures that callers still hold alive.
    if (baked_.size() >= kMaxBaked) baked_.clear();
    auto baked = std::make_shared<PixelImage>(*falloff_);
    for (Rgba8& p : baked->pixels)
        p = {c.r, c.g, c.b, p.a};
    return baked_[key] = baked;
}

}  // namespace pk
