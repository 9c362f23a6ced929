#pragma once
// The pieces Art() is built from, one per file, and the sprite helpers they share.
#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "game/content/art.h"

namespace pk::game {

void BuildUnitArt(GameArt& art);
void BuildWorldArt(GameArt& art);
void BuildUiArt(GameArt& art);
void BuildSounds(GameArt& art);

// A sprite over a region of a shared image.
SpriteRef Region(std::string name, const std::shared_ptr<const PixelImage>& image, int x, int y,
                 int w, int h, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
// A sprite over a whole image.
SpriteRef Whole(std::string name, PixelImage image, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
// A nine-slice interface sprite with the same border on every side.
SpriteRef NineSlice(std::string name, PixelImage image, int border);
SpriteRef NineSlice(std::string name, PixelImage image, int left, int bottom, int right, int top);

}  // namespace pk::game
