/*
 * Fills one table with the game's sprites and sounds and answers lookups in it. Art() runs the
 * four builders over a single GameArt on its first call, and from then on hands out that same
 * constant object. Unit art is made here by painting a sheet per kind and side, cutting it into
 * frames and registering each frame by name.
 */
#include "game/content/art.h"

#include <cstdio>

#include "engine/core/log.h"
#include "game/content/art_parts.h"
#include "game/content/unit_painter.h"

namespace pk::game {

// Each region holds a share of the image, so a sheet lives as long as one of its frames is in use.
SpriteRef Region(std::string name, const std::shared_ptr<const PixelImage>& image, int x, int y,
                 int w, int h, float pixelsPerUnit, Vec2 pivot) {
    auto s = std::make_shared<pk::Sprite>();
    s->name = std::move(name);
    s->image = image;
    s->x = x, s->y = y, s->width = w, s->height = h;
    s->pixelsPerUnit = pixelsPerUnit;
    s->pivot = pivot;
    return s;
}

SpriteRef Whole(std::string name, PixelImage image, float pixelsPerUnit, Vec2 pivot) {
    return MakeSprite(std::move(name), std::make_shared<const PixelImage>(std::move(image)),
                      pixelsPerUnit, pivot);
}

// Copies the sprite that Whole made, so the borders can be filled in before the result is handed
// out.
SpriteRef NineSlice(std::string name, PixelImage image, int left, int bottom, int right, int top) {
    auto s =
        std::make_shared<pk::Sprite>(*Whole(std::move(name), std::move(image), kUiPixelsPerUnit));
    s->borderLeft = left, s->borderBottom = bottom, s->borderRight = right, s->borderTop = top;
    return s;
}

SpriteRef NineSlice(std::string name, PixelImage image, int border) {
    return NineSlice(std::move(name), std::move(image), border, border, border, border);
}

void BuildUnitArt(GameArt& art) {
    const int size = kUnitFrameSize;
    for (int n = 1; n <= kUnitKindCount; ++n) {
        UnitArt& u = art.units[n - 1];
        u.name = UnitDisplayName(n);
        // The side number is also the array index, so kSideFriend and kSideFoe must stay 0 and 1.
        for (int side = 0; side < 2; ++side) {
            auto sheet = std::make_shared<const PixelImage>(PaintUnitSheet(n, side));
            for (int s = 0; s < kAnimStateCount; ++s)
                for (int f = 0; f < kUnitFramesPerState; ++f) {
                    char name[64];
                    std::snprintf(name, sizeof name, "unit%02d%s/%s/%d", n,
                                  side == kSideFriend ? "" : "_foe", AnimStateName(AnimState(s)),
                                  f);
                    // Columns are frames and rows are states: with 32-pixel frames, state 1, frame
                    // 2 starts at x 64, y 32.
                    u.frames[side][s].push_back(Region(name, sheet, f * size, s * size, size, size,
                                                       kUnitPixelsPerUnit, kUnitPivot));
                    art.Add(u.frames[side][s].back());
                }
        }
        char name[32];
        std::snprintf(name, sizeof name, "portrait%02d", n);
        u.portrait = Whole(name, PaintUnitPortrait(n), kUiPixelsPerUnit);
        art.Add(u.portrait);
    }
}

// A second sprite of the same name replaces the first in the map, so names must be unique.
void GameArt::Add(const SpriteRef& sprite) {
    spritesByName[sprite->name] = sprite;
}

void GameArt::Add(const AudioClipRef& clip) {
    clipsByName[clip->name] = clip;
}

SpriteRef GameArt::Sprite(const std::string& name) const {
    auto it = spritesByName.find(name);
    if (it != spritesByName.end()) return it->second;
    log::Error("No sprite named \"" + name + "\"");
    return nullptr;
}

AudioClipRef GameArt::Clip(const std::string& name) const {
    auto it = clipsByName.find(name);
    if (it != clipsByName.end()) return it->second;
    log::Error("No sound clip named \"" + name + "\"");
    return nullptr;
}

// Returns a reference into the table, so a bad number falls back to unit 1 where UnitPortrait can
// give nullptr. A side other than kSideFoe reads as friend.
const std::vector<SpriteRef>& GameArt::UnitFrames(int unitNumber, AnimState state, int side) const {
    if (!IsUnitNumber(unitNumber)) {
        log::Error("No art for unit number " + std::to_string(unitNumber) + "; drawn as unit 1");
        unitNumber = 1;
    }
    return units[unitNumber - 1].frames[side == kSideFoe ? 1 : 0][int(state)];
}

SpriteRef GameArt::UnitPortrait(int unitNumber) const {
    if (!IsUnitNumber(unitNumber)) {
        log::Error("No portrait for unit number " + std::to_string(unitNumber));
        return nullptr;
    }
    return units[unitNumber - 1].portrait;
}

// Builders must work on the GameArt they are given and not call Art(), which would re-enter the
// initialisation of this static.
const GameArt& Art() {
    static const GameArt art = [] {
        GameArt a;
        BuildUnitArt(a);
        BuildWorldArt(a);
        BuildUiArt(a);
        BuildSounds(a);
        return a;
    }();
    return art;
}

std::vector<SpriteRef> UnitPortraitList() {
    std::vector<SpriteRef> out;
    for (auto& u : Art().units)
        out.push_back(u.portrait);
    return out;
}

std::vector<std::string> UnitNameList() {
    std::vector<std::string> out;
    for (auto& u : Art().units)
        out.push_back(u.name);
    return out;
}

}  // namespace pk::game
